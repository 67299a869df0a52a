/*
 * Draws one help chapter page into rows 2 to 22 of the screen, reading the chapter text through
 * the shared stream help_fp and interpreting its markup as it goes. put_help opens the file at the
 * chapter offset and skips top lines. It then hands each character to the tab, attribute ("^") and
 * link ("@") handlers, which read any further characters they need from the same stream and may
 * give one back. Drawing state lives in help_row, help_col and help_attr, and each link drawn is
 * appended to the link chain, which put_help rebuilds from empty on each call.
 */
#include "help/put_help.h"

#include <algorithm>
#include <optional>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "platform/text.h"

namespace eep {

// Holds the chapter text only while put_help runs; afterwards it is an empty stream and
// get_help_char returns -1.
help_stream help_fp;
int help_ch = -1;
// Screen position of the next cell; help_col may pass last_col, and put_help_char then drops the
// character.
int help_row = 2;
int help_col = 1;
// Attribute of plain text, changed by "^" codes and put back after each link.
std::uint8_t help_attr = 0;

namespace {

constexpr const char* module_name = "PUTHELP";
constexpr int first_row = 2;
constexpr int last_row = 22;
constexpr int last_col = 78;
// Wider than any row; keeps a silly width from padding for ever.
constexpr int widest_global = 999;

bool is_hex(int ch) { return is_digit(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'); }

// The character after a markup code. A line end is not part of the code:
// it is given back so that the row and line count of the page stay true.
int get_markup_char() {
    int ch = -1;
    get_help_char(ch);
    if (ch == '\n') {
        unget_help_char(ch);
        return -1;
    }
    return ch;
}

// Two hex digits after "^A" or "^C"; what was read is lost when they are not.
std::optional<std::uint8_t> get_hex_pair() {
    // For example "^A1F" gives 1 * 16 + 15 = 0x1F.
    const int high = get_markup_char();
    if (!is_hex(high)) return std::nullopt;
    const int low = get_markup_char();
    if (!is_hex(low)) return std::nullopt;
    return static_cast<std::uint8_t>(hexval(high) * 16 + hexval(low));
}

// The text of a link: only literal characters and global references.
void put_link_text_code(int code) {
    // Inside link text only "^^", "^G" and "^C" draw anything; any other code, and any character
    // after "@" but "@", is read and dropped.
    if (code == '^') {
        const int ch = get_markup_char();
        if (ch == '^') {
            put_help_char('^', help_attr);
        } else if (ch == 'G') {
            put_help_global();
        } else if (ch == 'C') {
            if (const auto value = get_hex_pair()) put_help_char(*value, help_attr);
        }
    } else if (get_markup_char() == '@') {
        put_help_char('@', help_attr);
    }
}

// The line numbers are part of the help system's messages, not lines of this
// file.
void open_page(std::string_view file, long offset, int top) {
    if (!open_help_file(file, help_fp)) tcua_assertfail(help_banner, module_name, 247);
    if (!seek_help_stream(help_fp, offset)) tcua_assertfail(help_banner, module_name, 248);
    // Skipping through read_help_line counts the same line pieces the renderer sees, so chapter
    // line top lands on row 2.
    for (int i = 0; i < top; ++i)
        if (!read_help_line(help_fp)) tcua_assertfail(help_banner, module_name, 251);
}

// The page loop; false once the page is full or the chapter drawn.
bool put_help_element(int ch, int lines, int top) {
    switch (ch) {
        case '\n':
            put_help_newline();
            return help_row <= last_row && top + help_row - first_row < lines;
        case '\t': put_help_tab(); break;
        case '^': put_help_attribute(); break;
        case '@': put_help_link(); break;
        default: put_help_char(ch, help_attr); break;
    }
    return true;
}

}  // namespace

void put_help(std::string_view file, long offset, int lines, int top) {
    open_page(file, offset, top);
    // Link positions depend on top, so the chain is rebuilt on every draw; destroy_link_chain
    // leaves resetting start_link and end_link to the caller.
    destroy_link_chain(start_link);
    start_link = nullptr;
    end_link = nullptr;
    help_attr = color_data.help_text_color;
    help_row = first_row;
    help_col = 1;

    // An empty chapter draws nothing rather than the heading after it.
    if (top < lines) {
        while (get_help_char(help_ch) != -1)
            if (!put_help_element(help_ch, lines, top)) break;
        // A last line without a line end still gets its row blanked.
        if (help_col > 1) put_help_newline();
    }
    // Dropping the stream releases the file text.
    help_fp = help_stream{};
}

int get_help_char(int& ch) {
    ch = help_stream_get(help_fp);
    return ch;
}

void unget_help_char(int ch) { help_stream_unget(help_fp, ch); }

// Returns 1 when terminator was read, without storing it. Returns 0 at a line end or file end,
// which is given back so the page loop still sees the newline.
int get_help_char_until(int terminator, std::string& buffer) {
    buffer.clear();
    for (;;) {
        int ch = -1;
        get_help_char(ch);
        if (ch == terminator) return 1;
        if (ch == '\n' || ch == -1) {
            unget_help_char(ch);
            return 0;
        }
        buffer.push_back(static_cast<char>(ch));
    }
}

void put_help_char(int ch, std::uint8_t attribute) {
    if (help_col > last_col) return;
    put_char(help_row, help_col, static_cast<std::uint8_t>(ch), attribute);
    ++help_col;
}

void put_help_newline() {
    // Blanks the rest of the row so that the text of a previous page does not show through.
    if (help_col <= last_col)
        put_area(help_row, help_col, 1, last_col - help_col + 1, 3, ' ', color_data.help_text_color);
    ++help_row;
    help_col = 1;
}

void put_help_tab() {
    // Moves to the next tab stop at column 9, 17 and so on: from column 5, 8 - 4 = 4 spaces reach
    // column 9, and from column 1 it takes a full 8.
    const int spaces = 8 - (help_col - 1) % 8;
    for (int i = 0; i < spaces; ++i) put_help_char(' ', help_attr);
}

void put_help_attribute() {
    const int code = get_markup_char();
    switch (code) {
        case '0': help_attr = color_data.help_text_color; break;
        case '1': help_attr = color_data.help_attr_1_color; break;
        case '2': help_attr = color_data.help_attr_2_color; break;
        case '3': help_attr = color_data.help_attr_3_color; break;
        case 'A':
            if (const auto value = get_hex_pair()) help_attr = *value;
            break;
        case 'B': help_attr |= 0x08; break;
        case 'b': help_attr &= 0xF7; break;
        case 'K': help_attr |= 0x80; break;
        case 'k': help_attr &= 0x7F; break;
        case 'R':
        case 'r': help_attr = reverse_attribute(help_attr); break;
        case 'C':
            if (const auto value = get_hex_pair()) put_help_char(*value, help_attr);
            break;
        case 'G': put_help_global(); break;
        case '^': put_help_char('^', help_attr); break;
        default: break;
    }
}

void put_help_global() {
    int ch = -1;
    get_help_char(ch);
    // A "-" means the padding goes before the value, which right-justifies it in the width.
    const int pad_after = ch != '-';
    if (pad_after) unget_help_char(ch);

    int width = 0;
    // The width is capped at widest_global. For example ^G-5"X" with value "ab" draws three spaces
    // and then "ab".
    for (get_help_char(ch); is_digit(ch); get_help_char(ch)) width = std::min(width * 10 + (ch - '0'), widest_global);
    if (ch != '"') {
        unget_help_char(ch);
        return;
    }
    std::string name;
    // An unclosed name shows nothing; the line end is left for the page loop.
    if (!get_help_char_until('"', name)) return;
    const std::string value = get_global(name).value_or("");
    put_help_justified(value, help_attr, width, pad_after, ' ', help_attr);
}

void put_help_link() {
    int ch = -1;
    get_help_char(ch);
    if (ch == '@') {
        put_help_char('@', help_attr);
        return;
    }
    if (ch == -1) return;
    unget_help_char(ch);

    std::string target;
    // Without a "[" on the line, the target is dropped and nothing is drawn.
    if (!get_help_char_until('[', target)) return;

    int quick_key = 0;
    get_help_char(ch);
    if (ch == '!') {
        get_help_char(ch);
        // The quick key is only peeked, so the character stays in the link text and is shown.
        unget_help_char(ch);
        if (ch > 0 && ch != '\n') quick_key = upper(ch);
    } else {
        unget_help_char(ch);
    }

    // The node starts at width 1 and is widened once its text is drawn, so a link with empty text
    // still covers one column.
    link_node* node = create_link_node(target, help_row, help_col, 1, quick_key);
    const std::uint8_t saved_attr = help_attr;
    help_attr = color_data.help_link_color;
    for (get_help_char(ch); ch != ']' && ch != '\n' && ch != -1; get_help_char(ch)) {
        if (ch == '^' || ch == '@')
            put_link_text_code(ch);
        else
            put_help_char(ch, help_attr);
    }
    help_attr = saved_attr;
    if (help_col > node->col) node->width = help_col - node->col;
    // A line end or the file end also closes the link, and it is given back for the page loop.
    if (ch != ']') unget_help_char(ch);
}

void put_help_justified(std::string_view text, std::uint8_t attribute, int width, int pad_after, int pad_char,
                        std::uint8_t pad_attribute) {
    // A text longer than width is drawn whole, with no padding.
    const int missing = std::max(0, width - static_cast<int>(text.size()));
    if (!pad_after)
        for (int i = 0; i < missing; ++i) put_help_char(pad_char, pad_attribute);
    for (const char c : text) put_help_char(static_cast<unsigned char>(c), attribute);
    if (pad_after)
        for (int i = 0; i < missing; ++i) put_help_char(pad_char, pad_attribute);
}

// Letters map by their upper-case code: 'A' gives 65 - 55 = 10, and 'f' gives 'F', 70 - 55 = 15.
int hexval(int ch) { return is_digit(ch) ? ch - '0' : upper(ch) - 55; }

void highlight_search_text(int row, std::string_view text) {
    if (screen == nullptr || text.empty() || row < 0 || row >= screen_rows) return;
    const screen_element* cells = screen + row * screen_columns;
    const int length = static_cast<int>(text.size());
    // Compares the row's cells, case ignored, only for matches that end by column 77; only the
    // first match is highlighted.
    for (int col = 1; col + length - 1 <= last_col - 1; ++col) {
        bool match = true;
        for (int i = 0; i < length && match; ++i)
            match = upper(cells[col + i].ch) == upper(static_cast<unsigned char>(text[i]));
        if (match) {
            // Reverses the help text color and sets the 0x80 bit, the same bit "^K" sets.
            put_area(row, col, 1, length, 2, 0, reverse_attribute(color_data.help_text_color) | 0x80);
            return;
        }
    }
}

}  // namespace eep
