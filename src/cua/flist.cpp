#include "cua/flist.h"

#include <algorithm>
#include <new>

namespace eep {

namespace {

constexpr int frame_width = 31;
constexpr int name_width = 12;
constexpr int info_width = 44;
// The selected name with one cell on each side.
constexpr int highlight_width = name_width + 2;
// Second column of names, and its highlight, from the first interior cell.
constexpr int second_name_column = 16;
constexpr int second_cell_column = 15;
constexpr int scroll_bar_column = 29;
// The summary stays between the frame's corners.
constexpr int summary_width = frame_width - 2;
constexpr std::size_t type_ahead_limit = 12;

constexpr std::string_view no_files = "No Files Found...";
constexpr std::string_view flist_help_line =
    "|DIR LIST:| Next field<TAB>, Previous<ShftTAB>, Parent dir<CtrlBS>, Select<ENTER>";

// Where the control is on screen: the first interior cell (r, c) and the
// number of visible rows h, each showing two entries.
struct geometry {
    int r, c, h;
    int cells() const { return 2 * h; }
    int page() const { return 2 * (h - 1); }
};

geometry geometry_of(const Flist flist) {
    const Window win = flist->win;
    return {win->y + 1, win->x + 1, win->height - 2};
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find(' ')); }

int lowered_to_odd(int n) { return n % 2 == 0 ? n - 1 : n; }

void put_entries(const Flist flist, int start, int selected) {
    const geometry g = geometry_of(flist);
    const std::uint8_t plain = color_data.not_select_color;
    for (int i = 0; i < g.cells(); ++i) {
        const int y = g.r + i / 2;
        const int x = g.c + (i % 2 == 0 ? 1 : second_name_column);
        const int number = start + i;
        if (number < 1 || number > flist->count) {
            put_part_text(y, x, "", name_width, plain, ' ');
        } else {
            const std::uint8_t attr = number == selected ? color_data.checkbox_bold_color : plain;
            put_part_text(y, x, std::string_view(flist->list[number - 1]).substr(0, name_width), name_width, attr,
                          ' ');
        }
    }
    if (flist->count > g.cells()) update_scroll_bar(g.r, g.c + scroll_bar_column, g.h, selected, flist->count);
    if (flist->count > 0 && selected >= 1 && selected <= flist->count) {
        const std::string* lines = flist->descriptions != nullptr ? flist->descriptions : flist->list;
        put_part_text(flist->info_y, flist->info_x, lines[selected - 1], info_width, color_data.menu_text_color, ' ');
    }
    else
        put_area(flist->info_y, flist->info_x, 1, info_width, 1, ' ', 0);
}

void put_no_files(const geometry& g, std::uint8_t attr) {
    put_part_text(g.r, g.c, no_files, static_cast<int>(no_files.size()), attr, ' ');
}

// Top line, both sides and bottom line, and the scroll bar over the right
// side when there is one.
void put_outline(const Flist flist, int selected, std::uint8_t attr) {
    const Window win = flist->win;
    put_area(win->y, win->x, 1, win->width, 2, 0, attr);
    put_area(win->y + win->height - 1, win->x, 1, win->width, 2, 0, attr);
    put_area(win->y, win->x, win->height, 1, 2, 0, attr);
    put_area(win->y, win->x + win->width - 1, win->height, 1, 2, 0, attr);
    const geometry g = geometry_of(flist);
    if (flist->count > g.cells()) put_scroll_bar(g.r, g.c + scroll_bar_column, g.h, attr, selected, flist->count);
}

void put_flist_help_line() {
    put_area(24, 0, 1, screen_columns, 3, ' ', color_data.fkey_labels_color);
    put_text(24, 0, flist_help_line, color_data.fkey_labels_color, color_data.fkey_numbers_color);
}

bool is_printable(key_code key) {
    const int ch = key & 0xFF;
    return ch >= 0x20 && ch <= 0x7E;
}

// One run of the key loop: the positions being moved and the characters
// typed ahead (n of them accepted).
struct flist_loop {
    Flist flist;
    geometry g;
    int s, e;
    std::string typed;
    std::size_t n = 0;

    int count() const { return flist->count; }
};

// Up and Left: the selection may leave the top, taking the view up one row.
void move_back(flist_loop& loop, int by) {
    loop.e = std::max(loop.e - by, 1);
    if (loop.e < loop.s) loop.s -= 2;
}

// Right and Down: the view follows the selection down one row.
void move_on(flist_loop& loop, int by) {
    loop.e = std::min(loop.e + by, loop.count());
    if (loop.e - loop.s > loop.g.cells() - 1) loop.s += 2;
}

void move_to_end(flist_loop& loop) {
    loop.e = loop.count();
    loop.s = std::max(lowered_to_odd(loop.count() - loop.g.page()), 1);
}

void page_up(flist_loop& loop) {
    loop.s = std::max(loop.s - loop.g.page(), 1);
    loop.e = std::max(loop.e - loop.g.page(), 1);
}

void page_down(flist_loop& loop) {
    const int p = loop.g.page();
    loop.s = std::max(lowered_to_odd(std::min(loop.s + p, loop.count() - p)), 1);
    loop.e = std::min(loop.e + p, loop.count());
}

// A character that matches nothing is dropped, so the next one takes its
// place.
void type_ahead(flist_loop& loop, char ch) {
    loop.typed.resize(loop.n);
    loop.typed.push_back(ch);
    const int found = find_prefix(loop.typed, loop.flist->list, loop.count());
    if (found == 0) return;
    loop.n = std::min(loop.n + 1, type_ahead_limit - 1);
    loop.e = found;
    if (loop.e < loop.s || loop.e - loop.s > loop.g.page())
        loop.s = std::max(lowered_to_odd(loop.e - loop.g.page()), 1);
}

// Keys that move the selection, each in both of its forms. Moves toward the
// end need entries to move to.
void act_on_key(flist_loop& loop, key_code key) {
    const bool any = loop.count() > 0;
    switch (key) {
    case key::home: case key::grey_home: loop.s = loop.e = 1; break;
    case key::up: case key::grey_up: move_back(loop, 2); break;
    case key::left: case key::grey_left: move_back(loop, 1); break;
    case key::pgup: case key::grey_pgup: page_up(loop); break;
    case key::right: case key::grey_right: if (any) move_on(loop, 1); break;
    case key::down: case key::grey_down: if (any) move_on(loop, 2); break;
    case key::end: case key::grey_end: if (any) move_to_end(loop); break;
    case key::pgdn: case key::grey_pgdn: if (any) page_down(loop); break;
    default:
        if (any && is_printable(key)) type_ahead(loop, static_cast<char>(key & 0xFF));
        return;
    }
    loop.n = 0;
}

// The field names the selected file, within the field's limit.
void name_selection(const flist_loop& loop) {
    const Flist flist = loop.flist;
    memory_guarded(library_banner, "FLIST", __LINE__, [&] {
        std::string text = flist->path;
        text += name_of(flist->list[loop.e - 1]);
        if (static_cast<int>(text.size()) > flist->string->field_size)
            text.resize(static_cast<std::size_t>(std::max(flist->string->field_size, 0)));
        *flist->string->field = std::move(text);
    });
    put_string(flist->string);
}

// Shows where the selection is and waits for a key there.
key_code read_key_at_selection(const flist_loop& loop) {
    const int offset = loop.e - loop.s;
    const int y = loop.g.r + offset / 2;
    const int c = loop.g.c + (offset % 2 == 0 ? 0 : second_cell_column);
    const int cursor_x = c + static_cast<int>(loop.n) + 1;
    if (loop.count() == 0) return my_getch_at(y, cursor_x);

    name_selection(loop);
    put_area(y, c, 1, highlight_width, 2, 0, color_data.menu_highlight_color);
    const key_code key = my_getch_at(y, cursor_x);
    put_area(y, c, 1, 1, 2, 0, color_data.not_select_color);
    put_area(y, c + highlight_width - 1, 1, 1, 2, 0, color_data.not_select_color);
    return key;
}

// Numbers that are not sensible could put the highlight outside the frame
// or read outside the entries; these keep them inside.
void keep_in_bounds(int& s, int& e, int cells, int count) {
    if (count < 1) return;
    e = std::clamp(e, 1, count);
    if (s >= 1 && s <= e && e - s <= cells - 1) return;
    s = e - cells + 1;
    if (s % 2 == 0) s += 1;
    s = std::max(s, 1);
}

}  // namespace

Flist create_flist(Dialog dialog, int y, int x, int height, std::string_view title, std::string_view summary,
                   const std::string* list, int count, int* start, int* element_selected, int info_y, int info_x,
                   std::string_view path, String string, const std::string* descriptions) {
    Flist flist = new (std::nothrow) flist_handle{};
    if (flist == nullptr) tcua_assertfail(library_banner, "FLIST", __LINE__);
    memory_guarded(library_banner, "FLIST", __LINE__, [&] { flist->path.assign(path); });
    const std::uint8_t plain = color_data.not_select_color;
    flist->win = create_window(dialog->win->y + y, dialog->win->x + x, height, frame_width, plain,
                               color_data.checkbox_bold_color, plain, title, 1, 2, 1, 1, 0);
    flist->list = list;
    flist->count = std::max(count, 0);
    flist->start = start;
    flist->element_selected = element_selected;
    flist->info_y = dialog->win->y + info_y;
    flist->info_x = dialog->win->x + info_x;
    flist->string = string;
    flist->descriptions = descriptions;

    const geometry g = geometry_of(flist);
    int s = *start, e = *element_selected;
    keep_in_bounds(s, e, g.cells(), flist->count);
    put_part_text(g.r + g.h, g.c, summary.substr(0, summary_width), std::min<int>(summary.size(), summary_width),
                  plain, ' ');
    if (flist->count > g.cells()) put_scroll_bar(g.r, g.c + scroll_bar_column, g.h, plain, e, flist->count);
    put_entries(flist, s, e);
    if (flist->count == 0) put_no_files(g, plain);
    return flist;
}

key_code dialog_flist(Flist flist) {
    if (is_help_line != 0) put_flist_help_line();
    flist_loop loop{flist, geometry_of(flist), *flist->start, *flist->element_selected, {}};
    memory_guarded(library_banner, "FLIST", __LINE__, [&] { loop.typed.reserve(type_ahead_limit); });
    keep_in_bounds(loop.s, loop.e, loop.g.cells(), loop.count());

    put_outline(flist, loop.e, color_data.checkbox_bold_color);
    if (loop.count() > 0)
        put_entries(flist, loop.s, loop.e);
    else
        put_no_files(loop.g, color_data.checkbox_bold_color);

    key_code key;
    do {
        key = read_key_at_selection(loop);
        act_on_key(loop, key);
        if (loop.count() > 0) put_entries(flist, loop.s, loop.e);
    } while (is_member(key, critical_key_list, critical_key_count) == 0);

    put_outline(flist, loop.e, color_data.not_select_color);
    if (loop.count() > 0) {
        put_entries(flist, loop.s, loop.e);
        *flist->start = loop.s;
        *flist->element_selected = loop.e;
    } else {
        put_no_files(loop.g, color_data.not_select_color);
    }
    return key;
}

void remove_flist(Flist flist) {
    if (flist == nullptr) return;
    remove_window(flist->win);
    delete flist;
}

}  // namespace eep
