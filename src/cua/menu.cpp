/*
 * Draws pull-down menus and runs their selector. create_menu opens the frame and draws every item
 * from the caller's table. dialog_selector then loops over the same table: it highlights the
 * current item, shows its status line and reads one key. It returns an item's return_value or one
 * of menu_escape, menu_left and menu_right. Items with empty or null text are separators, drawn as
 * a line and skipped by the cursor keys. put_menu_item and select_menu_item repaint a single row
 * and are declared for other callers too.
 */
#include "cua/menu.h"

#include <string>

#include "cua/dialog.h"
#include "cua/help_hook.h"

namespace eep {

namespace {

constexpr std::string_view status_prefix = " |F1| Help \xB3 ";
// The status line is built in 128 characters, the terminating NUL included.
constexpr std::size_t status_line_limit = 127;
// Chapter names longer than this are cut to this many characters by help_chapter.
constexpr std::size_t chapter_limit = 79;

constexpr std::uint8_t separator_left = 0xC3;
constexpr std::uint8_t separator_line = 0xC4;
constexpr std::uint8_t separator_right = 0xB4;

// A null text is treated as empty, so an item with a null label also counts as a separator.
std::string_view text_of(const char* text) { return text != nullptr ? text : ""; }

bool is_separator(const menu_handle& item) { return text_of(item.text).empty(); }

// Left frame at column x, the line over the w + 2 inside columns, right
// frame after them; the line itself keeps the inside attribute.
void put_separator(int y, int x, int width) {
    put_char(y, x, separator_left, color_data.menu_border_color);
    put_area(y, x + 1, 1, width + 2, 1, separator_line, 0);
    put_char(y, x + width + 3, separator_right, color_data.menu_border_color);
}

// Steps once through the items, wrapping at both ends, and once more when it
// lands on a separator: tables never hold two in a row.
int step_item(Menu menu, int count, int current, int delta) {
    // Adding count before the modulo keeps a step back from item 0 non-negative: with 5 items, (0
    // - 1 + 5) % 5 = 4.
    auto step = [count](int i, int d) { return (i + d + count) % count; };
    int next = step(current, delta);
    if (is_separator(menu[next])) next = step(next, delta);
    return next;
}

// "FILE_MENU" and "|O|pen..." give "FILE_MENU%Open...".
std::string help_chapter(std::string_view help_prefix, std::string_view label) {
    std::string chapter(help_prefix);
    chapter += '%';
    for (char c : label)
        if (c != '|') chapter += c;
    if (chapter.size() > chapter_limit) chapter.resize(chapter_limit);
    return chapter;
}

// Index of the first item that the key chooses directly, or -1.
int find_direct_key(Menu menu, int count, key_code key) {
    // toalt keeps only the high byte, so a key can reduce to 0; without this guard it would match
    // any item whose key1 or key2 is 0, which marks no key at all.
    if (key == 0) return -1;
    for (int i = 0; i < count; ++i)
        if (menu[i].key1 == key || menu[i].key2 == key) return i;
    return -1;
}

}  // namespace

void select_menu_item(int y, int x, int width) {
    // Only the attribute is written (flags 2), so the label's characters stay and just change
    // colour.
    put_area(y, x - 1, 1, width + 2, 2, 0, color_data.menu_highlight_color);
}

void put_menu_item(int y, int x, int width, std::string_view label, const char* shortcut) {
    // Resetting the whole row's attribute first also clears a highlight left there by
    // select_menu_item.
    put_area(y, x - 1, 1, width + 2, 2, 0, color_data.menu_text_color);
    put_text(y, x, label, color_data.menu_text_color, color_data.menu_bold_color);
    const std::string_view hint = text_of(shortcut);
    // The shortcut ends at column x + width - 1: width 20 and "<F3>" start it at x + 16.
    const int start = x + width - static_cast<int>(hint.size());
    put_text(y, start, hint, color_data.menu_bold_color, color_data.menu_bold_color);
}

void put_menu_status_line(std::string_view text) {
    std::string line(status_prefix);
    // The item text is cut so that prefix and text together stay within status_line_limit; a short
    // text is taken whole.
    line += text.substr(0, status_line_limit - status_prefix.size());
    // The whole row is blanked first so that a shorter text leaves nothing of the previous one.
    put_area(24, 0, 1, 80, 3, ' ', color_data.menu_text_color);
    put_text(24, 0, line, color_data.menu_text_color, color_data.menu_bold_color);
}

Window create_menu(int y, int x, int height, int width, Menu menu, int count) {
    // The window is four columns wider than the labels, matching the separator, which runs from
    // column x to x + width + 3.
    Window window = create_window(y, x, height, width + 4, color_data.menu_border_color, color_data.menu_border_color,
                                  color_data.menu_text_color, "", 0, 1, 1, 0, 1);
    for (int i = 0; i < count; ++i) {
        const menu_handle& item = menu[i];
        if (is_separator(item))
            put_separator(item.y, x, width);
        else
            put_menu_item(item.y, item.x, width, item.text, item.hot_key);
    }
    return window;
}

int dialog_selector(Menu menu, int count, int width, std::string_view help_prefix) {
    // An empty table returns as if Esc were pressed, without reading a key.
    if (count < 1) return menu_escape;
    int current = 0;
    for (;;) {
        const menu_handle& item = menu[current];
        select_menu_item(item.y, item.x, width);
        put_menu_status_line(text_of(item.status_line));
        key_code key = my_getch_at(item.y, item.x);
        // The item gets its normal look back before the key is acted on, so no highlight is left
        // behind whether the loop moves on or returns.
        put_menu_item(item.y, item.x, width, text_of(item.text), item.hot_key);

        switch (key) {
        case key::esc: return menu_escape;
        case key::enter: return item.return_value;
        // After help, the next pass highlights the same item again.
        case key::f1: call_help(help_chapter(help_prefix, text_of(item.text))); break;
        case key::up: case key::grey_up: current = step_item(menu, count, current, -1); break;
        case key::down: case key::grey_down: current = step_item(menu, count, current, +1); break;
        case key::left: case key::grey_left: return menu_left;
        case key::right: case key::grey_right: return menu_right;
        default: {
            // A letter is reduced to its high byte so that it can match key1 values, which the
            // tables normally hold as Alt-letters; a key that matches no item is ignored and the
            // loop goes on.
            if (my_isalpha(key)) key = static_cast<key_code>(toalt(key));
            const int chosen = find_direct_key(menu, count, key);
            if (chosen >= 0) return menu[chosen].return_value;
        }
        }
    }
}

}  // namespace eep
