#include "tables/undo.h"

#include <array>
#include <deque>
#include <span>
#include <utility>

#include "cua/dialog.h"
#include "tables/channel_table.h"

namespace eep {

namespace {

constexpr const char* module_name = "CHANNEL";

// The rows a change replaced, each with its slot, and the slot the change
// was made at: undoing it selects that row again.
struct undo_step {
    int slot;
    std::vector<std::pair<std::size_t, std::string>> rows;
};

std::array<std::deque<undo_step>, 2> histories;

std::deque<undo_step>& history_of(table_id table) {
    return histories[table == table_id::channels ? 0 : 1];
}

std::span<std::string> table_span(table_id table) {
    if (table == table_id::channels) return channel_list;
    return band_list;
}

}  // namespace

table_copy rows_of(table_id table) {
    const std::span<std::string> rows = table_span(table);
    return memory_guarded(library_banner, module_name, __LINE__,
                          [rows] { return table_copy(rows.begin(), rows.end()); });
}

bool note_change(table_id table, int slot, const table_copy& before) {
    const std::span<std::string> rows = table_span(table);
    const bool changed = memory_guarded(library_banner, module_name, __LINE__, [&] {
        undo_step step{slot, {}};
        for (std::size_t i = 0; i < rows.size() && i < before.size(); ++i)
            if (rows[i] != before[i]) step.rows.emplace_back(i, before[i]);
        if (step.rows.empty()) return false;
        std::deque<undo_step>& history = history_of(table);
        history.push_back(std::move(step));
        if (history.size() > undo_steps_kept) history.pop_front();
        return true;
    });
    if (!changed) return false;
    is_saved = 0;
    return true;
}

// Undoing is a change like any other: the tables may now differ from the
// file even where they match an earlier state of it.
std::optional<int> undo_last_change(table_id table) {
    std::deque<undo_step>& history = history_of(table);
    if (history.empty()) return std::nullopt;
    undo_step step = std::move(history.back());
    history.pop_back();
    const std::span<std::string> rows = table_span(table);
    for (auto& [slot, row] : step.rows) rows[slot] = std::move(row);
    is_saved = 0;
    return step.slot;
}

std::size_t undo_steps(table_id table) { return history_of(table).size(); }

void forget_changes(table_id table) { history_of(table).clear(); }

void forget_changes() {
    forget_changes(table_id::channels);
    forget_changes(table_id::bands);
}

}  // namespace eep
