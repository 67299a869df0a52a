/*
 * The hypertext help viewer. help_system saves the cursor, screen row 24 and any outer viewer's
 * link chains, opens a full-screen window and calls help. help locates the chapter with
 * get_help_info, scrolls so a search hit shows, then loops: it draws the frame and runs
 * dialog_help. dialog_help draws the page, picks the focused link and dispatches keys through
 * page_keys until a step redraws, leaves or follows a link. A followed link recurses into help one
 * level deeper, and an Esc coming back from an inner level closes every level. open_levels and the
 * free-memory query decide whether another level may open. hsearch_panel is the F6 dialog that
 * reads a search string.
 */
#include "help/help.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/screen.h"
#include "cua/string_field.h"
#include "cua/window.h"
#include "help/misc_help.h"
#include "help/put_help.h"
#include "platform/dos_fs.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "stdpanel/error.h"
#include "stdpanel/file_panel.h"

namespace eep {

// load_file starts its file panel in the directory of this name, with the file name part removed.
std::string help_file = "TAVERIN.HLP";

namespace {
history_handle hfile_history_data;
}  // namespace
// The history of names typed in the help file selection panel opened by F7.
History hfile_history = &hfile_history_data;

namespace {

// A page shows 21 chapter lines, the first on screen row 2, below the file name on row 0 and the
// title on row 1.
constexpr int page_rows = 21;
constexpr int first_row = 2;
// Bytes of free memory a new level needs; room_for_a_level compares the query's answer with it.
constexpr unsigned long memory_needed = 4096;
constexpr std::size_t message_size = 256;
constexpr int search_text_size = 80;

constexpr key_code alt_s = 0x1F00;

// Labels for F1 to F10 on row 24; the actions F1, F2, F3, F6 and F7 are bound to in page_keys.
const std::array<const char*, 10> help_fkeys = {"Help", "Contns", "Index", "", "", "Search", "LdFile", "", "", ""};

// Replaceable through set_help_free_memory_query.
free_memory_query free_memory = free_memory_bytes;

// Levels open now, in this viewer and the viewers under it.
int open_levels = 0;

// Counts a level for as long as it lives; it is not copyable, so each level adds exactly one and
// takes it away on every return path.
struct open_level {
    open_level() { ++open_levels; }
    ~open_level() { --open_levels; }
    open_level(const open_level&) = delete;
    open_level& operator=(const open_level&) = delete;
};

// Whether a new level may open: free memory as the system reports it, none
// once the budget of levels is used up.
bool room_for_a_level() { return open_levels < help_level_budget && free_memory() >= memory_needed; }

// ---- Small helpers ----

unsigned insert_state_cursor() {
    // The cursor shape of the current adapter that matches the insert or overwrite mode.
    const video_data_record& adapter = video_data[video_adapter];
    return insert_status ? adapter.insert_cursor : adapter.overwrite_cursor;
}

// Saved screen cells go back through free_screen when their holder ends, also on early returns.
struct screen_deleter {
    void operator()(screen_element* cells) const { free_screen(cells); }
};
using saved_cells = std::unique_ptr<screen_element, screen_deleter>;

// Text from a help file or a path, shown as it is: a '|' in it is a
// character, not the toolkit's hot-key switch.
void put_plain_centered(int y, int x, int width, std::string_view text, std::uint8_t attr) {
    if (static_cast<int>(text.size()) > width) text = text.substr(0, width);
    // Example: width 78 and a 10-character text give start = x + 34.
    const int start = x + (width - static_cast<int>(text.size())) / 2;
    put_part_text(y, start, text, static_cast<int>(text.size()), attr, ' ');
}

template <typename... Args>
void show_error(const char* format, Args... args) {
    // Messages longer than 255 characters are cut by snprintf.
    char message[message_size];
    std::snprintf(message, sizeof message, format, args...);
    error_panel(message);
}

// ---- Frame of a level ----

void draw_help_frame(const std::string& file, const std::string& title, int lines, int top) {
    remove_window(create_window(0, 0, 24, 80, color_data.help_border_color, color_data.help_border_color,
                                color_data.help_text_color, "", 0, 3, 1, 1, 0));
    put_plain_centered(0, 1, 78, file, color_data.help_border_color);
    // The scroll bar appears only for chapters longer than a page; its range is lines - 21, so 30
    // lines give positions 0 to 9.
    if (lines > page_rows) put_scroll_bar(1, 79, 22, color_data.help_border_color, top, lines - page_rows);
    // Centred over the whole row, but never onto the frame or the scroll bar:
    // inside columns 1-78 every title up to 78 characters lands in the same place.
    put_plain_centered(1, 1, 78, title, color_data.help_chapter_color);
    put_text(23, 24, "Done|<ESC>|", color_data.button_color, color_data.button_key_color);
    put_text(23, 36, "Back-track|<BackSpace>|", color_data.button_color, color_data.button_key_color);
}

// ---- Page dialog ----

enum class scroll { none, down, up };
// stay keeps reading keys over the same drawing, redraw redraws the page and chooses the focus
// again, leave returns to the level below, follow opens page.link.
enum class page_step { stay, redraw, leave, follow };

// top refers to the caller's variable, so scrolling outlives each call of dialog_help; the
// remembered position carries the focus across a redraw.
struct page_state {
    page_state(int chapter_lines, int& chapter_top) : lines(chapter_lines), top(chapter_top) {}
    int lines;
    int& top;
    link_node* focus = nullptr;
    int remembered_row = 0;
    int remembered_col = 0;
    scroll scrolled = scroll::none;
    std::string link;  // what to follow when the loop ends on page_step::follow
};

void remember_focus(page_state& page) {
    page.remembered_row = page.focus != nullptr ? page.focus->row : 0;
    page.remembered_col = page.focus != nullptr ? page.focus->col : 0;
}

// After a scroll down the focus goes to the first link below the remembered spot, after a scroll
// up to the one above; without a scroll, or when none is found, to the link at that spot.
link_node* choose_focus(const page_state& page) {
    link_node* node = nullptr;
    if (page.scrolled == scroll::down) node = find_link_node_below(page.remembered_row, page.remembered_col);
    if (page.scrolled == scroll::up) node = find_link_node_above(page.remembered_row, page.remembered_col);
    return node != nullptr ? node : position_link_node(page.remembered_row, page.remembered_col);
}

page_step leave(page_state& page) {
    remember_focus(page);
    return page_step::leave;
}

// Wraps from the last link to start_link; with no focus it starts at start_link.
page_step next_link(page_state& page) {
    if (page.focus != nullptr) page.focus = page.focus->next != nullptr ? page.focus->next : start_link;
    else page.focus = start_link;
    return page_step::stay;
}

page_step previous_link(page_state& page) {
    if (page.focus != nullptr) page.focus = page.focus->prev != nullptr ? page.focus->prev : end_link;
    else page.focus = end_link;
    return page_step::stay;
}

page_step link_below(page_state& page) {
    link_node* below = page.focus != nullptr ? find_link_node_below(page.focus->row, page.focus->col) : nullptr;
    if (below != nullptr) {
        page.focus = below;
        return page_step::stay;
    }
    // Example with 30 lines: at top 9 the sum is 31, past the end, so nothing moves; at top 8 it
    // is 30, and the page scrolls to top 9, the last full page.
    if (page.top + page_rows + 1 > page.lines) return page_step::stay;
    ++page.top;
    remember_focus(page);
    // After scrolling down the focused link sits one row higher, so the search for the next link
    // starts from its new row.
    if (page.focus != nullptr) --page.remembered_row;
    page.scrolled = scroll::down;
    return page_step::redraw;
}

page_step link_above(page_state& page) {
    link_node* above = page.focus != nullptr ? find_link_node_above(page.focus->row, page.focus->col) : nullptr;
    if (above != nullptr) {
        page.focus = above;
        return page_step::stay;
    }
    if (page.top <= 0) return page_step::stay;
    --page.top;
    remember_focus(page);
    if (page.focus != nullptr) ++page.remembered_row;
    page.scrolled = scroll::up;
    return page_step::redraw;
}

// Page keys move whole pages only in a chapter longer than one page.
page_step scroll_to(page_state& page, int top) {
    if (page.lines <= page_rows) return page_step::stay;
    // Example: 50 lines and top 40 + 21 = 61 clamp to 29, the top of the last page.
    page.top = std::clamp(top, 0, page.lines - page_rows);
    return page_step::redraw;
}

page_step page_down(page_state& page) { return scroll_to(page, page.top + page_rows); }
page_step page_up(page_state& page) { return scroll_to(page, page.top - page_rows); }
page_step first_page(page_state& page) { return scroll_to(page, 0); }
page_step last_page(page_state& page) { return scroll_to(page, page.lines - page_rows); }

// The focus position is kept so that, back on this level, the same link is focused again.
page_step follow(page_state& page, std::string link) {
    remember_focus(page);
    page.link = std::move(link);
    return page_step::follow;
}

page_step follow_focused(page_state& page) {
    if (page.focus == nullptr) return page_step::stay;
    return follow(page, page.focus->target);
}

// F1, F2 and F3 follow fixed links, which split_hypertext_link resolves against the current file
// and chapter.
page_step help_on_help(page_state& page) { return follow(page, "HYPE^*"); }
page_step show_contents(page_state& page) { return follow(page, "*"); }
page_step show_index(page_state& page) { return follow(page, "INDEX"); }

page_step search_chapter(page_state& page) {
    remember_focus(page);
    std::string text;
    // Esc in the panel keeps the page; otherwise the text, behind a '%', becomes the link.
    if (hsearch_panel(text) == key::esc) return page_step::stay;
    return follow(page, "%" + text);
}

page_step load_file(page_state& page) {
    remember_focus(page);
    dos_path_parts parts = dos_fnsplit(help_file);
    parts.name.clear();
    std::string filename = dos_fnmerge(parts);
    std::string filespec = "*.*";
    // The chosen name followed by "^*" is opened as a new level; Esc keeps the page.
    if (file_panel("SELECT HELP FILE", 2, filename, filespec, hfile_history, 0, nullptr) == key::esc)
        return page_step::stay;
    return follow(page, filename + "^*");
}

using page_action = page_step (*)(page_state&);

struct page_key {
    key_code key;
    page_action action;
};

// act_on_key takes the first entry whose key matches; a key missing here is tried as a quick key.
constexpr page_key page_keys[] = {
    {key::esc, leave},
    {key::backspace, leave},
    {key::tab, next_link},
    {key::right, next_link},
    {key::grey_right, next_link},
    {key::shift_tab, previous_link},
    {key::left, previous_link},
    {key::grey_left, previous_link},
    {key::down, link_below},
    {key::grey_down, link_below},
    {key::up, link_above},
    {key::grey_up, link_above},
    {key::pgdn, page_down},
    {key::grey_pgdn, page_down},
    {key::pgup, page_up},
    {key::grey_pgup, page_up},
    {key::home, first_page},
    {key::grey_home, first_page},
    {key::end, last_page},
    {key::grey_end, last_page},
    {key::enter, follow_focused},
    {key::keypad_enter, follow_focused},
    {key::f1, help_on_help},
    {key::f2, show_contents},
    {key::f3, show_index},
    {key::f6, search_chapter},
    {key::f7, load_file},
};

// A typed character focuses the link it is the quick key of.
page_step quick_key(page_state& page, key_code key) {
    const int ch = toasc(key);
    // Only printable characters 32 to 126 count, and they are looked up in upper case.
    if (ch < 32 || ch > 126) return page_step::stay;
    if (link_node* node = quick_key_link_node(upper(ch))) page.focus = node;
    return page_step::stay;
}

page_step act_on_key(page_state& page, key_code key) {
    for (const page_key& entry : page_keys)
        if (entry.key == key) return entry.action(page);
    return quick_key(page, key);
}

// Reads a key with the focused link highlighted and the cursor on it.
key_code read_page_key(const link_node* focus) {
    // Without a focused link the key is read plainly; otherwise the cells under the link are
    // saved, highlighted while the key is read with the cursor on the link, and put back.
    if (focus == nullptr) return my_getch();
    saved_cells cells(get_screen(focus->row, focus->col, 1, focus->width));
    put_area(focus->row, focus->col, 1, focus->width, 2, 0, color_data.help_highlight_color);
    my_setcursor(insert_state_cursor());
    const key_code key = my_getch_at(focus->row, focus->col);
    my_setcursor(cursor_hidden);
    put_screen(cells.get(), focus->row, focus->col, 1, focus->width);
    return key;
}

void draw_page(std::string_view file, long offset, const page_state& page, bool mark_hit,
               std::optional<int> search_line, std::string_view search) {
    put_help(file, offset, page.lines, page.top);
    if (mark_hit && search_line && *search_line >= page.top && *search_line < page.top + page_rows)
        highlight_search_text(*search_line - page.top + first_row, search);
}

// ---- Search panel ----

bool holds_prohibited(std::string_view text) { return text.find_first_of("%^!@") != std::string_view::npos; }

// Focus positions in the search panel; the field is position 0, so buttons[0] stays null.
enum : int { search_field = 0, ok_button = 1, cancel_button = 2, help_button = 3 };
constexpr int search_items = 4;

// What Space on each button stands for.
constexpr std::array<key_code, search_items> search_button_keys = {0, key::enter, key::esc, key::f1};

// The keys handed to create_dialog for the panel; Alt+S brings the focus back to the field.
constexpr std::array<key_code, 7> search_keys = {key::enter, key::keypad_enter, key::esc,  key::f1,
                                                 key::tab,   key::shift_tab,    alt_s};

bool is_next_button_key(key_code key) {
    return key == key::down || key == key::grey_down || key == key::right || key == key::grey_right;
}

bool is_previous_button_key(key_code key) {
    return key == key::up || key == key::grey_up || key == key::left || key == key::grey_left;
}

// The field keeps the focus until its text is allowed.
key_code run_search_field(String field, const std::string& text) {
    for (;;) {
        const key_code key = dialog_string(field);
        // Esc and F1 leave the field even when the text holds a prohibited character; every other
        // key is refused with a message.
        if (key == key::esc || key == key::f1 || !holds_prohibited(text)) return key;
        error_panel("Special characters %,^,! and @ are prohibited in search strings");
    }
}

}  // namespace

// ---- Entry point ----

free_memory_query set_help_free_memory_query(free_memory_query query) {
    const free_memory_query previous = free_memory;
    // Null restores the system query; the previous one is returned so a caller can put it back.
    free_memory = query != nullptr ? query : free_memory_bytes;
    return previous;
}

void help_system(std::string_view link) {
    // Help asked for from a panel of an open viewer is one level more.
    if (open_levels > 0 && !room_for_a_level()) {
        error_panel("not enough free memory");
        return;
    }
    // A viewer opened from inside another keeps the outer one's chains aside.
    struct chains {
        // The destructor runs on every return: it unloads this viewer's globals and links and
        // reinstates the outer viewer's chains.
        global_entry* globals = global_list;
        link_node* start = start_link;
        link_node* end = end_link;
        ~chains() {
            unload_help_global_file();
            destroy_link_chain(start_link);
            global_list = globals;
            start_link = start;
            end_link = end;
        }
    } outer;
    // Cleared so this viewer builds chains of its own without touching the outer ones.
    global_list = nullptr;
    start_link = nullptr;
    end_link = nullptr;
    load_help_global_file();

    const int cursor_y = my_wherey();
    const int cursor_x = my_wherex();
    const unsigned cursor_shape = my_getcursor();
    my_setcursor(cursor_hidden);

    Window window = create_window(0, 0, 24, 80, color_data.help_border_color, color_data.help_border_color,
                                  color_data.help_text_color, "", 0, 3, exploding_boxes ? 2 : 1, 0, 0);
    // Row 24 is saved before the F-key labels cover it and restored once the viewer closes.
    saved_cells row_24(get_screen(24, 0, 1, 80));
    put_fkeys(color_data.fkey_numbers_color, color_data.help_f_keys_color, help_fkeys);

    // Relative links are resolved against the program's help file and the chapter "*".
    help(0, link, help_file, "*");

    remove_window(window);
    put_screen(row_24.get(), 24, 0, 1, 80);
    my_gotoyx(cursor_y, cursor_x);
    // Back inside a dialog with a visible cursor, the shape follows the insert mode, which may
    // have changed while help was open.
    const bool in_dialog = dialog_level != 0 && cursor_shape != cursor_hidden;
    my_setcursor(in_dialog ? insert_state_cursor() : cursor_shape);
}

// Returns -1 when the file, chapter or search hit is missing, else the key that ended this level.
int help(int depth, std::string_view link, std::string_view current_file, std::string_view current_chapter) {
    const open_level level;
    std::string file, chapter, search_text;
    split_hypertext_link(link, file, chapter, search_text, current_file, current_chapter);
    // The frame and the messages name the file as DOS would, also when it
    // came as a host path (the program's own help file).
    const std::string shown_file = dos_path_name(file);
    file = upper_case(file);

    std::string title;
    long offset = 0;
    int lines = 0;
    std::optional<int> search_line;
    const int found = get_help_info(file, chapter, search_text, title, offset, lines, search_line);
    if (found < 0) {
        show_error("cannot open help file \"%s\"", shown_file.c_str());
        return -1;
    }
    if (found == 0) {
        show_error("chapter \"%s\" not found in file \"%s\"", chapter.c_str(), shown_file.c_str());
        return -1;
    }
    if (!search_text.empty() && !search_line) {
        show_error("search string \"%s\" not found", search_text.c_str());
        return -1;
    }

    int top = 0;
    // The hit comes out on row 12, or lower on the chapter's last page.
    if (search_line && *search_line > 10) {
        if (*search_line + 11 <= lines)
            top = *search_line - 10;
        else if (lines - page_rows > 0)
            top = lines - page_rows;
    }

    int link_row = 0;
    int link_col = 0;
    int key = 0;
    for (;;) {
        draw_help_frame(shown_file, title, lines, top);
        std::optional<std::string> next;
        do {
            next = dialog_help(file, offset, lines, top, link_row, link_col, search_line, search_text, key);
        } while (!next && key == key::backspace && depth == 0);
        if (!next) return key;
        // The next level resolves relative links against this file and chapter; an Esc from it
        // closes this level too, while Backspace or a failed open redraws this one.
        key = help(depth + 1, *next, file, chapter);
        if (key == key::esc) return key;
    }
}

std::optional<std::string> dialog_help(std::string_view file, long offset, int lines, int& top, int& link_row,
                                       int& link_col, std::optional<int> search_line, std::string_view search,
                                       int& key) {
    // key is 0 only on a level's first drawing, so the search hit is marked just once.
    page_state page{lines, top};
    page.remembered_row = link_row;
    page.remembered_col = link_col;
    bool mark_hit = key == 0;
    for (;;) {
        draw_page(file, offset, page, mark_hit, search_line, search);
        mark_hit = false;
        page.focus = choose_focus(page);
        page.remembered_row = page.remembered_col = 0;
        page.scrolled = scroll::none;

        page_step step = page_step::stay;
        key_code pressed = 0;
        while (step == page_step::stay) {
            // The scroll bar is brought up to date before each key.
            if (lines > page_rows) update_scroll_bar(1, 79, 22, top, lines - page_rows);
            pressed = read_page_key(page.focus);
            step = act_on_key(page, pressed);
        }
        if (step == page_step::redraw) continue;
        // A link that cannot open for lack of memory leaves the page as it was, redrawn.
        if (step == page_step::follow && !room_for_a_level()) {
            error_panel("not enough free memory");
            continue;
        }
        // The ending key and the focus position go back to help, so this level reopens on the same
        // link.
        key = pressed;
        link_row = page.remembered_row;
        link_col = page.remembered_col;
        if (step == page_step::leave) return std::nullopt;
        return page.link;
    }
}

// ---- Search panel ----

key_code hsearch_panel(std::string& text) {
    Dialog dialog = create_dialog(8, 12, 7, 54, "SEARCH", search_keys.data(), static_cast<int>(search_keys.size()));
    put_dialog(dialog, 1, 1, "|S|earch For:");
    // The field starts with at most 80 characters of the old text.
    std::string entered = text.substr(0, search_text_size);
    String field = create_string(dialog, 1, 13, 40, entered, search_text_size, nullptr, nullptr);
    const std::array<Button, search_items> buttons = {nullptr, create_button(dialog, 4, 11, "OK|<ENTER>|"),
                                                      create_button(dialog, 4, 22, "Cancel|<ESC>|"),
                                                      create_button(dialog, 4, 35, "Help|<F1>|")};
    int focus = search_field;
    key_code key = 0;
    for (;;) {
        if (focus == search_field) {
            key = run_search_field(field, entered);
        } else {
            key = dialog_button(buttons[focus]);
            if (key == key::space) key = search_button_keys[focus];
        }
        // Enter and Esc close the panel; every other key only moves the focus or, for F1, opens
        // help one level deeper.
        if (key == key::enter || key == key::keypad_enter || key == key::esc) break;
        if (key == key::tab) {
            // Tab and Shift+Tab cycle through the field and the three buttons.
            focus = (focus + 1) % search_items;
        } else if (key == key::shift_tab) {
            focus = (focus + search_items - 1) % search_items;
        } else if (key == alt_s) {
            focus = search_field;
        } else if (is_next_button_key(key)) {
            // Arrow keys cycle among the buttons only: from the field or Help they reach OK, and
            // back from the field or OK they reach Help.
            focus = focus == help_button || focus == search_field ? ok_button : focus + 1;
        } else if (is_previous_button_key(key)) {
            focus = focus == ok_button || focus == search_field ? help_button : focus - 1;
        } else if (key == key::f1) {
            push_button(buttons[help_button]);
            help_system("");
            pull_button(buttons[help_button]);
        }
    }
    remove_string(field);
    for (Button button : buttons)
        if (button != nullptr) remove_button(button);
    remove_dialog(dialog);
    // Any ending but Esc hands the typed text back.
    if (key != key::esc) text = entered;
    return key;
}

}  // namespace eep
