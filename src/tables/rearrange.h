// Rearranging the rows of the channel list and of the send-range list:
// copy, cut and paste with a clipboard for each list, moving a row, opening
// and closing a gap, and undo. Rows are never moved as text: a row that
// lands in another slot is rebuilt for it, so it carries that slot's number.
// Every change marks the tables unsaved and is an undo step; keys that leave
// the table as it was change nothing.
//
// Each operation takes the slot of the selected row; the moves and undo give
// the slot to select afterwards.
#pragma once

#include "tables/undo.h"

namespace eep {

// Texts of the questions and messages.
inline constexpr const char* overwrite_channel_question = "Channel In Use.  Overwrite?";
inline constexpr const char* remove_channel_question = "Remove Channel?";
inline constexpr const char* nothing_to_paste = "Nothing To Paste";
inline constexpr const char* nothing_to_undo = "Nothing To Undo";

// Keeps the row for a later paste; the clipboard survives New and Open, so
// rows can be carried from one table file to another.
void copy_row(table_id table, int slot);

// Puts the copied row into slot. A row that is not blank is replaced only
// after "Channel In Use.  Overwrite?", or, when the copied row is blank,
// after "Blank Channel?". Nothing copied yet: "Nothing To Paste".
void paste_row(table_id table, int slot);

// Copies the row, then blanks it as Del does, asking "Blank Channel?".
void cut_row(table_id table, int slot);

// Exchanges the row with its neighbour above (by -1) or below (by 1); gives
// the slot the row went to. At the first or last row nothing moves.
int move_row(table_id table, int slot, int by);

// Opens a blank row at slot, moving the rows below it down one place. When
// the last row is in use nothing moves: the error panel says which row that
// is ("Channel 099 In Use.  Cannot Insert").
void insert_row(table_id table, int slot);

// Takes the row at slot out, moving the rows below it up one place; the last
// row becomes blank. A row that is not blank goes only after
// "Remove Channel?".
void close_gap(table_id table, int slot);

// Undoes the last change of the list; gives the slot of the row it changed,
// or slot itself, with "Nothing To Undo" shown, when there is none.
int undo_change(table_id table, int slot);

// Empties both clipboards.
void clear_clipboards();

}  // namespace eep
