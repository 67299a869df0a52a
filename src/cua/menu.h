// Pull-down menus: a framed column of items, and the selector that moves a
// highlight bar over them and reports the chosen item. The menu bar drives
// these and uses the item drawing for its own entries too.
#pragma once

#include <string_view>

#include "cua/window.h"

namespace eep {

// One item; a menu is the caller's array of them.
struct menu_handle {
    int y;                    // screen row
    int x;                    // screen column of the label: the menu's column + 2
    const char* text;         // label with hot-key markup; empty = separator line
    const char* hot_key;      // shortcut label shown right-aligned, e.g. "<F3>"; may be empty
    key_code key1;            // chooses the item directly, normally the Alt-letter; 0 = none
    key_code key2;            // a second such key, normally a function key; 0 = none
    int return_value;         // positive in the application's tables
    const char* status_line;  // shown on row 24 while the item is current
};
using Menu = menu_handle*;

// What the selector returns besides an item's return_value.
inline constexpr int menu_escape = -1;
inline constexpr int menu_left = -2;
inline constexpr int menu_right = -3;

// The menu's window, drawn with all items; width is the labels' width. The
// caller removes it with remove_window once the selector has returned.
Window create_menu(int y, int x, int height, int width, Menu menu, int count);
// Runs the highlight bar from the first item. F1 asks for help on the
// chapter help_prefix%label.
int dialog_selector(Menu menu, int count, int width, std::string_view help_prefix);

// The highlight bar over width + 2 cells from column x - 1.
void select_menu_item(int y, int x, int width);
// The normal look; shortcut may be null or empty.
void put_menu_item(int y, int x, int width, std::string_view label, const char* shortcut);
// " F1 Help | text" on row 24.
void put_menu_status_line(std::string_view text);

}  // namespace eep
