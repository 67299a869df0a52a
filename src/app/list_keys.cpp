/*
 * Looks a key up in rearranging_keys, runs the matching table operation on the selected row
 * (list.select minus one), and for moves and undo puts the selection on the slot the operation
 * returns, scrolling just enough to keep it visible.
 */
#include "app/list_keys.h"

#include "tables/rearrange.h"

namespace eep {

namespace {

// Selects the row in slot, scrolling the list as little as shows it.
void select_slot(int slot, const list_place& list) {
    list.select = slot + 1;
    if (list.select < list.start) list.start = list.select;
    // Example: start 1, height 9, slot 9 gives select 10, past the last visible row 9, so start
    // becomes 2.
    if (list.select > list.start + list.height - 1) list.start = list.select - list.height + 1;
}

}  // namespace

bool rearrange(key_code key, const list_place& list) {
    // The scan does not stop at a match, so a key listed twice takes its later entry.
    const list_key* found = nullptr;
    for (const list_key& k : rearranging_keys)
        if (k.key == key) found = &k;
    if (found == nullptr) return false;

    const int slot = list.select - 1;
    switch (found->action) {
    case list_action::copy: copy_row(list.table, slot); break;
    case list_action::paste: paste_row(list.table, slot); break;
    case list_action::cut: cut_row(list.table, slot); break;
    case list_action::move_up: select_slot(move_row(list.table, slot, -1), list); break;
    case list_action::move_down: select_slot(move_row(list.table, slot, 1), list); break;
    case list_action::open_gap: insert_row(list.table, slot); break;
    case list_action::close_gap: close_gap(list.table, slot); break;
    case list_action::undo: select_slot(undo_change(list.table, slot), list); break;
    }
    return true;
}

}  // namespace eep
