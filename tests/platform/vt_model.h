// A small model of a VT terminal that reads back what the terminal writer
// sends. It understands exactly the sequences the program may emit; any
// other sequence, any raw control byte, any glyph written past the last
// column and any move past the terminal's edge is recorded as an error, so a
// test can assert there are none.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace eep::test {

// Holds SGR codes as select_graphic_rendition stores them: the colours are the codes themselves,
// with 39 and 49 as the defaults.
struct vt_pen {
    int foreground = 39;
    int background = 49;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const vt_pen&) const = default;
};

struct vt_cell {
    // One character's complete UTF-8 byte sequence, so a multi-byte glyph still fills one cell.
    std::string glyph = " ";
    vt_pen pen;
    bool operator==(const vt_cell&) const = default;
};

class vt_model {
public:
    // Cells are stored row-major at index row * columns + column. fill lets a test start from a
    // marked screen and see which cells were written or erased.
    explicit vt_model(int rows = 25, int columns = 80, std::string fill = " ")
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), vt_cell{fill, {}}) {}

    // A sequence split across two feed calls is reported as unfinished, because each call parses
    // its bytes alone.
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0x1B) {
                i = sequence(bytes, i);
            } else if (byte < 0x20 || byte == 0x7F) {
                error("raw control byte " + std::to_string(byte));
                ++i;
            } else {
                i = glyph(bytes, i);
            }
        }
    }

    // Does no bounds check: row and column must lie within the screen.
    const vt_cell& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }

    // A count of -1 means up to the row's end. Multi-byte glyphs add several bytes each to the
    // returned text.
    std::string row_text(int row, int from = 0, int count = -1) const {
        if (count < 0) count = columns_ - from;
        std::string text;
        for (int column = from; column < from + count; ++column) text += at(row, column).glyph;
        return text;
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    std::vector<std::string> errors;
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
    // The parameter of the last "ESC [ n SP q", or 0 if it had none.
    int cursor_style = 0;
    bool alternate_screen = false;
    bool autowrap = true;
    bool bracketed_paste = false;

private:
    void error(std::string what) { errors.push_back(std::move(what)); }

    vt_cell& cell(int row, int column) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }

    std::size_t glyph(std::string_view bytes, std::size_t i) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        // The length comes from the UTF-8 lead byte; for example, lead byte 0xC3 gives 2.
        // Continuation bytes are not checked, and substr shortens a glyph cut off at the end of
        // the input.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string text(bytes.substr(i, length));
        // C2 followed by 80 to 9F is a C1 control character in UTF-8.
        if (lead == 0xC2 && text.size() == 2 && static_cast<unsigned char>(text[1]) < 0xA0)
            error("C1 control character");
        // After a glyph lands in the last column, the cursor stays put and at_margin_ is set. A
        // second glyph before any sequence is an error and overwrites that same cell; the model
        // never wraps.
        if (at_margin_) error("glyph written past the last column");
        cell(cursor_row, cursor_column) = vt_cell{text, pen_};
        if (cursor_column + 1 < columns_) {
            ++cursor_column;
        } else {
            at_margin_ = true;
        }
        return i + length;
    }

    // ESC [ ? params SP final
    std::size_t sequence(std::string_view bytes, std::size_t i) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            error("ESC not followed by [");
            // Only the ESC byte is skipped, so the byte after it is parsed as ordinary input.
            return i + 1;
        }
        std::size_t j = i + 2;
        bool private_mode = j < bytes.size() && bytes[j] == '?';
        if (private_mode) ++j;
        std::vector<int> parameters{0};
        bool any = false;
        // Parameters are decimal fields split by ';', and an empty field stays 0. For example,
        // "ESC[5;12H" gives {5,12} and "ESC[;3H" gives {0,3}.
        for (; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j) {
            any = true;
            if (bytes[j] == ';') {
                parameters.push_back(0);
            } else {
                parameters.back() = parameters.back() * 10 + (bytes[j] - '0');
            }
        }
        // With no digits and no ';', the list is empty, which SGR treats as a reset.
        if (!any) parameters.clear();
        bool space = j < bytes.size() && bytes[j] == ' ';
        if (space) ++j;
        if (j >= bytes.size()) {
            error("unfinished sequence");
            return j;
        }
        apply(bytes[j], private_mode, space, parameters);
        return j + 1;
    }

    // A missing parameter and a parameter of 0 both take the fallback.
    static int parameter(const std::vector<int>& parameters, std::size_t n, int fallback) {
        return n < parameters.size() && parameters[n] != 0 ? parameters[n] : fallback;
    }

    void apply(char final, bool private_mode, bool space, const std::vector<int>& parameters) {
        // Any sequence clears the pending margin state, so a glyph written after a cursor move is
        // allowed.
        at_margin_ = false;
        if (space && final == 'q') {
            cursor_style = parameter(parameters, 0, 0);
        } else if (private_mode && (final == 'h' || final == 'l')) {
            set_mode(parameter(parameters, 0, 0), final == 'h');
        } else if (private_mode || space) {
            error(std::string("unknown sequence ending ") + final);
        } else if (final == 'H') {
            // A terminal would stop the cursor at its edge, and the writer
            // would overwrite what it shows there.
            if (parameter(parameters, 0, 1) > rows_ || parameter(parameters, 1, 1) > columns_)
                error("cursor moved past the terminal's edge");
            // Positions are converted from 1-based to 0-based and clamped to the screen.
            // "ESC[25;80H" gives row 24, column 79, while "ESC[30;1H" records an error and still
            // lands on row 24.
            cursor_row = std::min(parameter(parameters, 0, 1), rows_) - 1;
            cursor_column = std::min(parameter(parameters, 1, 1), columns_) - 1;
        } else if (final == 'C') {
            // Unlike H, a move right past the edge is clamped silently with no error.
            cursor_column = std::min(cursor_column + parameter(parameters, 0, 1), columns_ - 1);
        } else if (final == 'm') {
            select_graphic_rendition(parameters);
        } else if (final == 'K' && parameter(parameters, 0, 0) == 0) {
            // Only mode 0 is modelled, erasing from the cursor to the end of the row; K with any
            // other parameter is reported as unknown.
            erase(cursor_row * columns_ + cursor_column, (cursor_row + 1) * columns_);
        } else if (final == 'J' && parameter(parameters, 0, 0) == 0) {
            erase(cursor_row * columns_ + cursor_column, rows_ * columns_);
        } else if (final == 'J' && parameter(parameters, 0, 0) == 2) {
            erase(0, rows_ * columns_);
        } else {
            error(std::string("unknown sequence ending ") + final);
        }
    }

    void set_mode(int mode, bool on) {
        switch (mode) {
        case 25: cursor_visible = on; break;
        case 7: autowrap = on; break;
        case 2004: bracketed_paste = on; break;
        case 1049: alternate_screen = on; break;
        default: error("unknown private mode " + std::to_string(mode));
        }
    }

    void select_graphic_rendition(const std::vector<int>& parameters) {
        // An empty list resets the pen, and so does any 0 within a list, so "ESC[0;1m" leaves only
        // bold set.
        if (parameters.empty()) pen_ = vt_pen{};
        for (int p : parameters) {
            if (p == 0) pen_ = vt_pen{};
            else if (p == 1) pen_.bold = true;
            else if (p == 4) pen_.underline = true;
            else if (p == 5) pen_.blink = true;
            else if (p == 7) pen_.reverse = true;
            else if (p == 22) pen_.bold = false;
            else if (p == 24) pen_.underline = false;
            else if (p == 25) pen_.blink = false;
            else if (p == 27) pen_.reverse = false;
            else if ((p >= 30 && p <= 37) || p == 39 || (p >= 90 && p <= 97)) pen_.foreground = p;
            else if ((p >= 40 && p <= 47) || p == 49) pen_.background = p;
            else error("unknown SGR " + std::to_string(p));
        }
    }

    void erase(int from, int to) {
        // Erased cells get the default foreground, no attributes and the current background
        // colour.
        vt_pen blank{39, pen_.background};
        for (int i = from; i < to; ++i) cells_[static_cast<std::size_t>(i)] = vt_cell{" ", blank};
    }

    int rows_;
    int columns_;
    std::vector<vt_cell> cells_;
    vt_pen pen_;
    bool at_margin_ = false;
};

}  // namespace eep::test
