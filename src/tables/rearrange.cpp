/*
 * Cut, copy, paste, swap, insert, close-gap and undo for the channel and band tables, each working
 * through a table_access that supplies one table's rows and row helpers. Every change that alters
 * rows goes through change_rows, which snapshots the whole table first, lets the change read from
 * that snapshot and records it as an undo step. A row taken into another slot is rebuilt by
 * row_for_slot so it carries that slot's number. Each table has its own clipboard, which is empty
 * until a first copy.
 */
#include "tables/rearrange.h"

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cua/dialog.h"
#include "stdpanel/confirm.h"
#include "stdpanel/error.h"
#include "tables/channel_table.h"
#include "tables/edit_panels.h"

namespace eep {

namespace {

constexpr const char* module_name = "CHANNEL";
constexpr int question_row = 8;

// What the operations need to know of a table.
struct table_access {
    std::span<std::string> rows;
    bool (*is_blank)(std::string_view);
    std::string (*blank_row)(int);
    std::string (*row_for_slot)(std::string_view, int);
    void (*blank)(int);       // as Del does it: asks first
    const char* row_name;     // in the refusal to insert: "Channel 099"
};

// Any table other than channels gets the band table.
table_access access(table_id table) {
    if (table == table_id::channels)
        return {channel_list, is_blank_channel, blank_channel_row, channel_row_for_slot, blank_channel, "Channel"};
    return {band_list, is_blank_band, blank_band_row, band_row_for_slot, blank_band, "Band"};
}

// Index 0 holds the channel table's clipboard, index 1 the band table's; an empty optional means
// nothing was copied.
std::array<std::optional<std::string>, 2> clipboards;

std::optional<std::string>& clipboard_of(table_id table) { return clipboards[table == table_id::channels ? 0 : 1]; }

bool in_table(const table_access& a, int slot) { return slot >= 0 && static_cast<std::size_t>(slot) < a.rows.size(); }

std::size_t index(int slot) { return static_cast<std::size_t>(slot); }

// Runs a change of the rows and keeps it as an undo step. Heap exhaustion
// while building rows is the one failure, and unrecoverable.
template <typename Change>
void change_rows(table_id table, int slot, Change change) {
    // The change reads old rows from before, not from the rows it is writing, so a swap or shift
    // needs no temporary and never reads a row it already overwrote.
    memory_guarded(library_banner, module_name, __LINE__, [&] {
        const table_copy before = rows_of(table);
        change(access(table).rows, before);
        note_change(table, slot, before);
    });
}

}  // namespace

void copy_row(table_id table, int slot) {
    const table_access a = access(table);
    if (!in_table(a, slot)) return;
    // Kept with its old number; paste renumbers it.
    clipboard_of(table) = a.rows[index(slot)];
}

void paste_row(table_id table, int slot) {
    const table_access a = access(table);
    if (!in_table(a, slot)) return;
    const std::optional<std::string>& copied = clipboard_of(table);
    if (!copied) {
        error_panel(nothing_to_paste);
        return;
    }
    std::string built = a.row_for_slot(*copied, slot);
    // When the target already holds a row, the question depends on what is pasted: a blank row
    // asks to blank the target, any other asks to overwrite it. A blank target takes a filled row
    // without asking.
    const bool blanking = a.is_blank(built);
    if (a.is_blank(a.rows[index(slot)])) {
        if (blanking) return;  // blank onto blank: nothing to do, as Del on a blank row
    } else if (!confirmation_panel(question_row, blanking ? blank_channel_question : overwrite_channel_question)) {
        return;
    }
    change_rows(table, slot, [&](std::span<std::string> rows, const table_copy&) { rows[index(slot)] = built; });
}

void cut_row(table_id table, int slot) {
    const table_access a = access(table);
    if (!in_table(a, slot)) return;
    copy_row(table, slot);
    // This asks first; if the user declines, the row stays but the clipboard still holds the copy.
    a.blank(slot);
}

int move_row(table_id table, int slot, int by) {
    const table_access a = access(table);
    const int other = slot + by;
    if (!in_table(a, slot) || !in_table(a, other)) return slot;
    change_rows(table, slot, [&](std::span<std::string> rows, const table_copy& before) {
        // Example: slot 5 with by -1 swaps rows 5 and 4, and the cursor moves to 4.
        rows[index(other)] = a.row_for_slot(before[index(slot)], other);
        rows[index(slot)] = a.row_for_slot(before[index(other)], slot);
    });
    return other;
}

void insert_row(table_id table, int slot) {
    const table_access a = access(table);
    if (!in_table(a, slot)) return;
    const int last = static_cast<int>(a.rows.size()) - 1;
    // The last row is dropped by the shift, so it must be blank; with 100 channels the refusal
    // reads "Channel 099 In Use.  Cannot Insert".
    if (!a.is_blank(a.rows[index(last)])) {
        char message[48];
        std::snprintf(message, sizeof message, "%s %3.3d In Use.  Cannot Insert", a.row_name, last);
        error_panel(message);
        return;
    }
    change_rows(table, slot, [&](std::span<std::string> rows, const table_copy& before) {
        // Example, 10 bands, slot 3: rows 9 to 4 take old rows 8 to 3, each renumbered, and row 3
        // becomes blank.
        for (int i = last; i > slot; --i) rows[index(i)] = a.row_for_slot(before[index(i - 1)], i);
        rows[index(slot)] = a.blank_row(slot);
    });
}

void close_gap(table_id table, int slot) {
    const table_access a = access(table);
    if (!in_table(a, slot)) return;
    // Only a filled row asks before it is removed; the rows below it move up one place and the
    // last row becomes blank.
    if (!a.is_blank(a.rows[index(slot)]) && !confirmation_panel(question_row, remove_channel_question)) return;
    const int last = static_cast<int>(a.rows.size()) - 1;
    change_rows(table, slot, [&](std::span<std::string> rows, const table_copy& before) {
        for (int i = slot; i < last; ++i) rows[index(i)] = a.row_for_slot(before[index(i + 1)], i);
        rows[index(last)] = a.blank_row(last);
    });
}

int undo_change(table_id table, int slot) {
    const std::optional<int> changed = undo_last_change(table);
    if (!changed) {
        error_panel(nothing_to_undo);
        return slot;
    }
    // The slot the undone change touched, so the caller can move the cursor there.
    return *changed;
}

void clear_clipboards() {
    for (std::optional<std::string>& clipboard : clipboards) clipboard.reset();
}

}  // namespace eep
