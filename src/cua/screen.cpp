/*
 * Holds the toolkit's global state and its lowest drawing and keyboard calls. init_tcua must run
 * first: it reserves memory for the error screen, picks the colour or monochrome palette and
 * points screen at the video buffer. Until then, every drawing call returns without effect. All
 * drawing goes through put_char or put_area, which clip to screen_rows by screen_columns cells,
 * and boxes, marked text and scroll bars build on them. The key helpers split a key code into its
 * low byte, taken as a character, and its high byte.
 */
#include "cua/screen.h"

#include <new>

#include "cua/dialog.h"
#include "platform/memory.h"

namespace eep {

// Points at video_buffer once init_tcua has run.
screen_element* screen = nullptr;
_color_data color_data{};

// Indexed by adapter number; set_color_palette copies a record's palette into color_data as a
// whole, in the field order of _color_data.
const std::array<video_data_record, 2> video_data{{
    {0xB800, 0x0607, 0x0007,
     {0x70, 0x1F, 0x71, 0x78, 0x70, 0x20, 0x2F, 0x70, 0x3F, 0x30, 0x31, 0x17, 0x70,
      0x1F, 0x17, 0x1E, 0x70, 0x1B, 0x1C, 0x7F, 0x7F, 0x70, 0x4F, 0x40, 0x08}},
    {0xB000, 0x0B0C, 0x000C,
     {0x07, 0x70, 0x0F, 0x07, 0x07, 0x07, 0x0F, 0x00, 0x0F, 0x07, 0x0F, 0x07, 0x0F,
      0x07, 0x07, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x70, 0x07}},
}};
int video_adapter = 0;

const std::array<std::array<std::uint8_t, 8>, 4> box_data{{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},
    {0xDA, 0xC4, 0xB7, 0xB3, 0xBA, 0xD4, 0xCD, 0xBC},
}};

int default_insert_mode = 1;
int insert_status = 1;
int exploding_boxes = 1;
int beep_errors = 1;
int immediate_dirs = 1;
int is_help_line = 1;

namespace {

enum box_part { top_left, top, top_right, left_side, right_side, bottom_left, bottom, bottom_right };

bool on_screen(int y, int x) { return y >= 0 && y < screen_rows && x >= 0 && x < screen_columns; }

const std::array<std::uint8_t, 8>& box_style(int style) {
    // The unsigned cast also sends negative styles to style 0: -1 becomes a huge value that fails
    // the size test.
    return box_data[static_cast<unsigned>(style) < box_data.size() ? style : 0];
}

// Large enough for the records the unrecoverable-error screen needs.
constexpr std::size_t reserve_size = sizeof(dialog_handle) + sizeof(window_handle);

}  // namespace

// ---- Start-up and adapter ----

void init_tcua(int adapter, int help_line) {
    // A second start-up (the tests start the toolkit many times) keeps the
    // reserve it already holds.
    if (tcua_assertfail_heapspace == nullptr) {
        // nothrow new gives null on failure, which goes straight to tcua_assertfail.
        tcua_assertfail_heapspace = ::operator new(reserve_size, std::nothrow);
        if (tcua_assertfail_heapspace == nullptr) tcua_assertfail(library_banner, "INIT", __LINE__);
    }
    // Any adapter value other than 0 or 1 means the display is asked.
    video_adapter = (adapter == 0 || adapter == 1) ? adapter : is_monochrome_adapter();
    screen = video_buffer.data();
    set_color_palette(video_adapter);
    is_help_line = help_line;
}

void set_color_palette(int adapter) {
    // Any other value leaves the current palette in place.
    if (adapter == 0 || adapter == 1) color_data = video_data[adapter].palette;
}

int is_monochrome_adapter() { return display_is_monochrome() ? 1 : 0; }

// ---- Cursor and keyboard ----

unsigned my_getcursor() { return video_cursor.shape; }

void my_setcursor(unsigned shape) { video_cursor.shape = static_cast<std::uint16_t>(shape); }

int my_wherey() { return video_cursor.row; }

int my_wherex() { return video_cursor.column; }

void my_gotoyx(int y, int x) {
    video_cursor.row = y;
    video_cursor.column = x;
}

key_code my_getch() { return read_key(); }

// The cursor is placed before the wait, so it shows at (y, x) while the key is read.
key_code my_getch_at(int y, int x) {
    my_gotoyx(y, x);
    return my_getch();
}

// The keyboard cannot show a waiting key without taking it, so a waiting
// key is reported as 0xFFFF; nothing in the program needs its code.
key_code my_poll_keyboard() { return key_waiting() ? 0xFFFF : 0; }

// The low byte as a signed char, so bytes 0x80 and up come out negative and fail both my_isprint
// and my_isalpha.
signed char toasc(key_code key) { return static_cast<signed char>(key & 0xFF); }

// The high byte stays in place: 0x1E61 gives 0x1E00.
unsigned toalt(key_code key) { return key & 0xFF00u; }

int my_isprint(key_code key) {
    const signed char ch = toasc(key);
    return ch >= 0x20 && ch <= 0x7E ? 1 : 0;
}

int my_isalpha(key_code key) {
    const signed char ch = toasc(key);
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ? 1 : 0;
}

// There is no heap of our own to walk: the free memory of the system is
// what the program could still take.
unsigned long my_coreleft() { return free_memory_bytes(); }

std::uint8_t reverse_attribute(std::uint8_t attr) {
    // Swaps the two three-bit colour fields: 0x1F gives 0x71, with bits 3 and 7 dropped.
    return static_cast<std::uint8_t>(((attr & 0x07) << 4) | ((attr & 0x70) >> 4));
}

// ---- Drawing ----

void put_char(int y, int x, std::uint8_t ch, std::uint8_t attr) {
    // Cells off the screen are dropped one by one, so text running past an edge is cut.
    if (screen == nullptr || !on_screen(y, x)) return;
    screen[y * screen_columns + x] = screen_element{ch, attr};
}

void put_area(int y, int x, int height, int width, int flags, std::uint8_t ch, std::uint8_t attr) {
    // Only the origin is tested: an area starting off the screen draws nothing even if part of it
    // would be visible, while one starting on it is cut at the bottom and right edges.
    if (screen == nullptr || !on_screen(y, x) || height < 1 || width < 1) return;
    if (y + height > screen_rows) height = screen_rows - y;
    if (x + width > screen_columns) width = screen_columns - x;
    for (int row = y; row < y + height; ++row) {
        screen_element* cell = screen + row * screen_columns + x;
        for (int column = 0; column < width; ++column, ++cell) {
            if (flags & 1) cell->ch = ch;
            if (flags & 2) cell->attr = attr;
        }
    }
}

void put_sides(int y, int x, int height, int width, int style, std::uint8_t attr) {
    const auto& box = box_style(style);
    // Only the rows between the top and bottom lines are drawn: height 3 draws one row of sides.
    for (int row = y + 1; row <= y + height - 2; ++row) {
        put_char(row, x, box[left_side], attr);
        put_char(row, x + width - 1, box[right_side], attr);
    }
}

void put_box(int y, int x, int height, int width, int style, std::uint8_t attr) {
    // A box needs at least two rows and two columns; anything smaller draws nothing.
    if (height <= 1 || width <= 1) return;
    const auto& box = box_style(style);
    const int bottom_row = y + height - 1;
    const int right_column = x + width - 1;
    put_char(y, x, box[top_left], attr);
    put_char(y, right_column, box[top_right], attr);
    put_sides(y, x, height, width, style, attr);
    put_char(bottom_row, x, box[bottom_left], attr);
    put_char(bottom_row, right_column, box[bottom_right], attr);
    for (int column = x + 1; column < right_column; ++column) {
        put_char(y, column, box[top], attr);
        put_char(bottom_row, column, box[bottom], attr);
    }
}

void put_text(int y, int x, std::string_view text, std::uint8_t attr, std::uint8_t key_attr) {
    bool marked = false;
    for (char ch : text) {
        if (ch == '|') {
            // Each '|' flips between attr and key_attr and takes no cell, so x moves only on
            // visible characters.
            marked = !marked;
            continue;
        }
        put_char(y, x++, static_cast<std::uint8_t>(ch), marked ? key_attr : attr);
    }
}

int text_length(std::string_view text) {
    int length = 0;
    for (char ch : text)
        if (ch != '|') ++length;
    // "|O|pen" has length 4.
    return length;
}

void put_text_justified(int y, int x, std::string_view text, std::uint8_t attr, std::uint8_t key_attr, int width,
                        int left, std::uint8_t fill_ch, std::uint8_t fill_attr) {
    const int length = text_length(text);
    // Text longer than width is not cut, and no fill is drawn.
    const int fill = width > length ? width - length : 0;
    // Nonzero left puts the fill after the text; zero puts it first and right-aligns the text:
    // width 6 and text length 4 give 2 fill cells, then the text at x + 2.
    const int fill_x = left ? x + length : x;
    const int text_x = left ? x : x + fill;
    for (int i = 0; i < fill; ++i) put_char(y, fill_x + i, fill_ch, fill_attr);
    put_text(y, text_x, text, attr, key_attr);
}

void center_text(int y, int x, int width, std::string_view text, std::uint8_t attr, std::uint8_t key_attr) {
    // Width 10 and text length 4 start at x + 3; an odd leftover cell goes to the right side.
    put_text(y, x + (width - text_length(text)) / 2, text, attr, key_attr);
}

void put_part_text(int y, int x, std::string_view text, int count, std::uint8_t attr, std::uint8_t fill_ch) {
    for (int i = 0; i < count; ++i) {
        // Exactly count cells are written: longer text is cut, and shorter text is padded with
        // fill_ch.
        const std::uint8_t ch = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : fill_ch;
        put_char(y, x + i, ch, attr);
    }
}

void put_fkeys(std::uint8_t number_attr, std::uint8_t label_attr, const std::array<const char*, 10>& labels) {
    constexpr int row = 24;
    put_char(row, 0, '1', number_attr);
    for (int k = 1; k <= 10; ++k) {
        // Labels start every 8 columns, six cells wide: key 1 at column 1 and key 10 at 73. Each
        // is preceded by a space and the key's last digit, so key 10 shows 0 at column 72.
        const int label_x = 8 * k - 7;
        if (k > 1) {
            put_char(row, label_x - 2, ' ', number_attr);
            put_char(row, label_x - 1, static_cast<std::uint8_t>('0' + k % 10), number_attr);
        }
        const char* label = labels[k - 1] != nullptr ? labels[k - 1] : "";
        put_text_justified(row, label_x, label, label_attr, 0, 6, 1, ' ', label_attr);
    }
    // Column 79 follows key 10's label, which ends at column 78.
    put_char(row, 79, ' ', number_attr);
}

void put_scroll_bar(int y, int x, int height, std::uint8_t attr, int position, int total) {
    // There must be room for both arrows and at least one track row.
    if (height <= 2) return;
    put_char(y, x, 0x18, reverse_attribute(attr));
    put_char(y + height - 1, x, 0x19, reverse_attribute(attr));
    put_area(y + 1, x, height - 2, 1, 3, 0xB0, attr);
    update_scroll_bar(y, x, height, position, total);
}

void update_scroll_bar(int y, int x, int height, int position, int total) {
    if (height <= 2) return;
    // Flags 1 rewrites characters only, so the old thumb is erased and the track keeps the
    // attribute put_scroll_bar gave it.
    put_area(y + 1, x, height - 2, 1, 1, 0xB0, 0);
    // The last element would put the thumb on the arrow: stop it on the
    // last track row.
    double ratio = total > 0 ? static_cast<double>(position) / total : 0.0;
    if (ratio >= 1.0) ratio = 0.99;
    if (ratio < 0.0) ratio = 0.0;
    // Height 12 gives 10 track rows. Position 5 of 10 puts the thumb at y + 6, and position 10 of
    // 10, capped at 0.99, puts it at y + 10, the last track row.
    const int thumb_row = static_cast<int>(y + 1 + (height - 2) * ratio);
    put_area(thumb_row, x, 1, 1, 1, 0xB2, 0);
}

// Flags 3 overwrites every cell's character and attribute.
void clear_screen(std::uint8_t ch, std::uint8_t attr) { put_area(0, 0, screen_rows, screen_columns, 3, ch, attr); }

}  // namespace eep
