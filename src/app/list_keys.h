// The keys that rearrange the rows of the channel list and of the Send Frq.
// Range list: copy, cut, paste, move, insert, close a gap, undo. Only these
// two lists have them; elsewhere (the file panel's Ctrl-letters choose
// drives) the same keys keep their own meaning.
#pragma once

#include <array>
#include <cstddef>

#include "platform/keyboard.h"
#include "tables/undo.h"

namespace eep {

// The grey cursor-block form of a key: its scan code with 0xE0.
constexpr key_code grey_form(key_code key) { return static_cast<key_code>((key & 0xFF00) | 0x00E0); }

enum class list_action { copy, paste, cut, move_up, move_down, open_gap, close_gap, undo };

struct list_key {
    key_code key;
    list_action action;
};

// Ctrl-letters for every terminal (the Linux console sends nothing distinct
// for Ctrl-arrows, and some terminals keep Ctrl-V or Shift-Ins for their own
// paste), the CUA keys where the terminal sends them. Alt-Backspace arrives
// as Ctrl-Backspace.
inline constexpr std::array<list_key, 18> rearranging_keys = {{
    {key::ctrl_c, list_action::copy},
    {key::ctrl_insert, list_action::copy},
    {grey_form(key::ctrl_insert), list_action::copy},
    {key::ctrl_v, list_action::paste},
    {key::shift_insert, list_action::paste},
    {key::ctrl_x, list_action::cut},
    {key::shift_del, list_action::cut},
    {key::ctrl_up, list_action::move_up},
    {key::grey_ctrl_up, list_action::move_up},
    {key::ctrl_u, list_action::move_up},
    {key::ctrl_down, list_action::move_down},
    {key::grey_ctrl_down, list_action::move_down},
    {key::ctrl_d, list_action::move_down},
    {key::insert, list_action::open_gap},
    {grey_form(key::insert), list_action::open_gap},
    {key::keypad_insert, list_action::open_gap},
    {key::ctrl_y, list_action::close_gap},
    {key::ctrl_backspace, list_action::undo},
}};

// A list's own keys followed by the rearranging keys: its critical key list.
template <std::size_t N>
constexpr std::array<key_code, N + rearranging_keys.size()> with_rearranging_keys(const key_code (&own)[N]) {
    std::array<key_code, N + rearranging_keys.size()> keys{};
    std::size_t i = 0;
    for (key_code key : own) keys[i++] = key;
    for (const list_key& k : rearranging_keys) keys[i++] = k.key;
    return keys;
}

// A list on screen over one table: its first visible and selected rows
// (1-based, the caller's) and how many rows it shows.
struct list_place {
    table_id table;
    int& start;
    int& select;
    int height;
};

// Carries out key when it is a rearranging key; the selection follows the
// row that moved or was changed back, and stays in view. False for any
// other key.
bool rearrange(key_code key, const list_place& list);

}  // namespace eep
