// The undo history of the channel list and of the send-range list: every
// change made there (an edit, a blank, a cut, a paste, a move, an insert, a
// closed gap) can be taken back, step by step, back to the last New, Open or
// Read. Each list has a history of its own; the call channel has none.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace eep {

enum class table_id { channels, bands };

// A copy of a table's rows, taken before a change.
using table_copy = std::vector<std::string>;

// Each list keeps its last 100 changes; the oldest goes when another comes.
// A step holds only the rows the change replaced, so a history holds at most
// 100 whole tables (about 1 MB for the channels) and most steps one or two
// rows.
inline constexpr std::size_t undo_steps_kept = 100;

table_copy rows_of(table_id table);

// Called after a change with the rows as they were before it. When the table
// differs from them, keeps them as an undo step that will select slot, marks
// the tables unsaved and returns true; a table left as it was is no change.
bool note_change(table_id table, int slot, const table_copy& before);

// Puts back the rows of the last step, marks the tables unsaved and gives
// the slot to select; nothing when there is no step left.
std::optional<int> undo_last_change(table_id table);

std::size_t undo_steps(table_id table);

// The tables were replaced: New, Open, Read.
void forget_changes(table_id table);
void forget_changes();

}  // namespace eep
