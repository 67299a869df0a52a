#include "cua/list.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace eep {

namespace {

constexpr std::uint8_t marker_char = 0x10;  // ► on the selected row's left edge
constexpr std::uint8_t edge_char = 0xB3;    // │
constexpr std::string_view none_available = "(none available)";
constexpr std::string_view list_help_line = "|LIST BOX:| Next field<TAB>, Previous<ShftTAB>, \x18\x19<PgUp><PgDn><Home><End>";

enum class move { none, home, up, page_up, down, page_down, end };

// Each cursor key in both of its forms: the grey keys carry 0xE0 in the low byte.
move move_for(key_code key) {
    switch (key) {
    case key::home: case key::grey_home: return move::home;
    case key::up: case key::grey_up: return move::up;
    case key::pgup: case key::grey_pgup: return move::page_up;
    case key::down: case key::grey_down: return move::down;
    case key::pgdn: case key::grey_pgdn: return move::page_down;
    case key::end: case key::grey_end: return move::end;
    default: return move::none;
    }
}

// A page moves by h - 1 rows, so one row of the old page stays in view.
void move_selection(move m, int& s, int& e, int h, int count) {
    switch (m) {
    case move::home:
        e = 1;
        s = 1;
        break;
    case move::up:
        e = std::max(e - 1, 1);
        if (e < s) s = s - 1;
        break;
    case move::page_up:
        s = std::max(s - (h - 1), 1);
        e = std::max(e - (h - 1), 1);
        break;
    case move::down:
        e = std::min(e + 1, count);
        if (e - s > h - 1) s = s + 1;
        break;
    case move::page_down:
        s = std::max(std::min(s + (h - 1), count - h + 1), 1);
        e = std::min(e + (h - 1), count);
        break;
    case move::end:
        e = count;
        s = std::max(count - h + 1, 1);
        break;
    case move::none:
        break;
    }
}

// A row found by typing ahead goes on the last visible row when it was out
// of view.
void reveal(int& s, int e, int h) {
    if (e < s || e > s + h - 1) s = std::max(e - h + 1, 1);
}

// The caller's numbers are trusted to be sensible; this only makes sure that
// numbers which are not can never put the highlight outside the list or
// read outside the array.
void keep_in_bounds(int& s, int& e, int h, int count) {
    if (count < 1) return;
    e = std::clamp(e, 1, count);
    s = std::clamp(s, std::max(e - h + 1, 1), e);
}

// The prefix may grow to one less than the text width, keeping the cursor
// inside the row.
std::size_t prefix_limit(int text_width) { return static_cast<std::size_t>(std::max(text_width - 1, 1)); }

// Room for the whole prefix up front, so typing never allocates.
std::string prefix_buffer(int text_width) {
    std::string prefix;
    memory_guarded(library_banner, "LIST", __LINE__, [&] { prefix.reserve(prefix_limit(text_width) + 1); });
    return prefix;
}

// Tries the prefix with c added, or with its last character replaced by c
// once it is at the limit. On a match the prefix keeps the change and the
// row's number is returned; otherwise the prefix is put back and 0 returned.
int extend_prefix(std::string& prefix, std::size_t limit, char c, const std::string* rows, int count) {
    const bool full = !prefix.empty() && prefix.size() >= limit;
    const char replaced = full ? prefix.back() : '\0';
    if (full)
        prefix.back() = c;
    else
        prefix.push_back(c);
    const int match = find_prefix(prefix, rows, count);
    if (match == 0) {
        if (full)
            prefix.back() = replaced;
        else
            prefix.pop_back();
    }
    return match;
}

void set_attributes(int y, int x, int height, int width, std::uint8_t attr) { put_area(y, x, height, width, 2, 0, attr); }

// Cut to the text width so that a narrow list keeps its right edge.
void put_none_available(int y, int x, int width, std::uint8_t attr) {
    put_part_text(y, x, none_available, std::min(width, static_cast<int>(none_available.size())), attr, ' ');
}

unsigned insert_state_cursor() {
    const video_data_record& adapter = video_data[video_adapter];
    return insert_status != 0 ? adapter.insert_cursor : adapter.overwrite_cursor;
}

void put_list_help_line() {
    put_area(24, 0, 1, screen_columns, 3, ' ', color_data.fkey_labels_color);
    put_text(24, 0, list_help_line, color_data.fkey_labels_color, color_data.fkey_numbers_color);
}

// The state of one key loop: where the list is, what it shows and the
// selection being moved.
struct list_loop {
    int y, x, h, w;
    const std::string* rows;
    int count;
    int s, e;
    std::string prefix;
};

void redraw(const list_loop& loop) { put_list(loop.y, loop.x, loop.h, loop.w, loop.rows, loop.count, loop.s, loop.e); }

// Edges and scroll bar in the focus colour, or back in the resting colour.
void show_focus(const list_loop& loop, std::uint8_t attr) {
    set_attributes(loop.y, loop.x - 1, loop.h, 1, attr);
    set_attributes(loop.y, loop.x + loop.w, loop.h, 1, attr);
    if (loop.count > loop.h) put_scroll_bar(loop.y, loop.x + loop.w, loop.h, attr, loop.e, loop.count);
    redraw(loop);
}

void show_current_row(const list_loop& loop) {
    if (loop.count > 0)
        set_attributes(loop.y + loop.e - loop.s, loop.x - 1, 1, loop.w + 1, color_data.menu_highlight_color);
    else if (loop.count == -1)
        my_setcursor(cursor_hidden);
    else
        put_none_available(loop.y, loop.x, loop.w, color_data.menu_highlight_color);
}

void type_ahead(list_loop& loop, char c) {
    const int match = extend_prefix(loop.prefix, prefix_limit(loop.w), c, loop.rows, loop.count);
    if (match == 0) return;
    loop.e = match;
    reveal(loop.s, loop.e, loop.h);
}

void act_on_key(list_loop& loop, key_code key) {
    const move m = move_for(key);
    if (m != move::none) {
        move_selection(m, loop.s, loop.e, loop.h, loop.count);
        loop.prefix.clear();
    } else if (my_isprint(key)) {
        type_ahead(loop, static_cast<char>(toasc(key)));
    }
}

// The first n characters of the selected row, as far as the row reaches.
void seed_prefix(list_loop& loop, int n) {
    if (n <= 0 || loop.count < 1) return;
    const std::string& row = loop.rows[loop.e - 1];
    const std::size_t length = std::min({static_cast<std::size_t>(n), prefix_limit(loop.w), row.size()});
    loop.prefix.assign(row, 0, length);
}

}  // namespace

List create_list(Dialog dialog, int y, int x, int height, int width, const std::string* list, int count, int* start,
                 int* element_selected, std::string_view initial) {
    List handle = new (std::nothrow) list_handle{};
    if (handle == nullptr) tcua_assertfail(library_banner, "LIST", __LINE__);

    const std::uint8_t body = color_data.not_select_color;
    const int top = dialog->win->y + y;
    const int left = dialog->win->x + x;
    // Side edges only: the window's top and bottom lines belong to the dialog.
    handle->win = create_window(top - 1, left, height + 2, width, body, body, body, "", 0, 1, 0, 1, 0);

    std::string prefix = prefix_buffer(width - 2);
    for (char c : initial) {
        const int match = extend_prefix(prefix, prefix_limit(width - 2), c, list, count);
        if (match == 0) break;
        *element_selected = match;
        reveal(*start, match, height);
    }

    handle->list = list;
    handle->count = count;
    handle->start = start;
    handle->element_selected = element_selected;
    handle->view_x = static_cast<int>(prefix.size());

    if (count > height) put_scroll_bar(top, left + width - 1, height, body, *element_selected, count);
    put_list(top, left + 1, height, width - 2, list, count, *start, *element_selected);
    return handle;
}

key_code dialog_list(List list) {
    if (is_help_line != 0) put_list_help_line();
    const Window win = list->win;
    const key_code key = dialog_list_help(win->y + 1, win->x + 1, win->height - 2, win->width - 2, list->list,
                                          list->count, list->start, list->element_selected, list->view_x);
    list->view_x = 0;
    return key;
}

void remove_list(List list) {
    if (list == nullptr) return;
    remove_window(list->win);
    delete list;
}

void put_list(int y, int x, int height, int width, const std::string* list, int count, int start, int selected) {
    const std::uint8_t bold = color_data.checkbox_bold_color;
    for (int i = 0; i < height; ++i) {
        put_area(y + i, x - 1, 1, 1, 1, edge_char, 0);
        const int row = start + i;
        if (row < 1 || row > count) continue;
        if (row == selected) {
            put_char(y + i, x - 1, marker_char, bold);
            put_part_text(y + i, x, list[row - 1], width, bold, ' ');
        } else {
            put_part_text(y + i, x, list[row - 1], width, color_data.not_select_color, ' ');
        }
    }
    if (count > height) update_scroll_bar(y, x + width, height, selected, count);
    if (count == 0) put_none_available(y, x, width, bold);
}

// With nothing to show (count 0 or -1) no key moves anything, so the
// positions a caller reads back are the ones it gave.
key_code dialog_list_help(int y, int x, int height, int width, const std::string* list, int count, int* start,
                          int* element_selected, int n) {
    list_loop loop{y, x, height, width, list, count, *start, *element_selected, prefix_buffer(width)};
    keep_in_bounds(loop.s, loop.e, height, count);
    seed_prefix(loop, n);

    show_focus(loop, color_data.checkbox_bold_color);
    key_code key;
    do {
        show_current_row(loop);
        key = my_getch_at(loop.y + loop.e - loop.s, loop.x + static_cast<int>(loop.prefix.size()));
        if (count > 0) {
            set_attributes(loop.y + loop.e - loop.s, loop.x - 1, 1, 1, color_data.checkbox_bold_color);
            act_on_key(loop, key);
        }
        redraw(loop);
    } while (is_member(key, critical_key_list, critical_key_count) == 0);

    if (count == -1) my_setcursor(insert_state_cursor());
    show_focus(loop, color_data.not_select_color);
    *start = loop.s;
    *element_selected = loop.e;
    return key;
}

}  // namespace eep
