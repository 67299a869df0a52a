#include "platform/terminal_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace eep {

namespace {

// ---- capabilities ----------------------------------------------------------

struct quirk {
    std::string_view name;
    colour_mode colours;
    bool cursor_styles;
    bool alternate_screen;
};

// Terminals that differ from an xterm. The Linux console shows bright
// colours only through bold, reads "CSI 2 SP q" as a request to set the
// keyboard LEDs and has no alternate screen; GNU screen drops cursor styles
// (tmux, which also calls itself screen, passes them on).
constexpr std::array<quirk, 11> quirks = {{
    {"linux", colour_mode::colours8, false, false},
    {"screen", colour_mode::colours16, false, true},
    {"tmux", colour_mode::colours16, true, true},
    {"rxvt-unicode", colour_mode::colours16, true, true},
    {"rxvt", colour_mode::colours16, false, true},
    {"vt52", colour_mode::monochrome, false, false},
    {"vt100", colour_mode::monochrome, false, true},
    {"vt102", colour_mode::monochrome, false, true},
    {"vt220", colour_mode::monochrome, false, true},
    {"vt320", colour_mode::monochrome, false, true},
    {"dumb", colour_mode::monochrome, false, false},
}};

// "rxvt" names rxvt, rxvt-256color and rxvt.something, not rxvtfoo.
bool names(std::string_view term, std::string_view name) {
    if (!term.starts_with(name)) return false;
    return term.size() == name.size() || term[name.size()] == '-' || term[name.size()] == '.';
}

const quirk* quirk_of(std::string_view term) {
    const quirk* best = nullptr;
    for (const quirk& q : quirks)
        if (names(term, q.name) && (best == nullptr || q.name.size() > best->name.size())) best = &q;
    return best;
}

bool is_utf8_locale(std::string_view locale) {
    std::string name = lower_case(locale);
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// ---- attributes ------------------------------------------------------------

// PC colour numbers put blue in bit 0 and red in bit 2; ANSI the reverse.
constexpr int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

// Perceived brightness of the sixteen PC colours, for choosing between plain
// and reverse video on a monochrome terminal.
constexpr std::array<int, 16> brightness = {0,  19,  100, 119, 51,  70,  101, 170,
                                            85, 104, 185, 204, 135, 154, 235, 255};

bool invisible_in_monochrome(std::uint8_t attr) { return (attr & 0x0F) == ((attr >> 4) & 0x07); }

const std::array<char, 256>& ascii_glyphs() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> glyphs{};
        for (int code = 0; code < 256; ++code) glyphs[code] = cp437_to_ascii(static_cast<std::uint8_t>(code));
        return glyphs;
    }();
    return table;
}

void append_number(std::string& out, int number) { out += std::to_string(number); }

int digits(int number) { return number >= 100 ? 3 : number >= 10 ? 2 : 1; }

// ---- a short or small terminal ---------------------------------------------

// The desktop character. A screen row made of nothing else has nothing to
// read, whatever its colours (shadows change only those).
constexpr std::uint8_t desktop_char = 0xB0;

// The last screen row a short terminal shows in its own rows, and the one
// it shows in its last row instead when that row is bare desktop.
constexpr int row_above_hint = screen_rows - 2;
constexpr int hint_row = screen_rows - 1;

bool is_bare_desktop(const screen_cells& cells, int row) {
    auto first = cells.begin() + row * screen_columns;
    return std::all_of(first, first + screen_columns,
                       [](const screen_element& cell) { return cell.ch == desktop_char; });
}

// Adds the words of text as lines of at most width characters; a word
// longer than a line is cut over several. Anything but printable ASCII
// shows as '?', so no text can drive the terminal.
void wrap(std::vector<std::string>& lines, std::string_view text, std::size_t width) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string word(text.substr(at, end - at));
        at = end + 1;
        for (char& c : word)
            if (c < ' ' || c > '~') c = '?';
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        while (line.size() > width) {
            lines.push_back(line.substr(0, width));
            line.erase(0, width);
        }
    }
    if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::string> enlarge_request(int rows, int columns, std::string_view note) {
    std::vector<std::string> lines;
    if (rows <= 0 || columns <= 1) return lines;
    const auto width = static_cast<std::size_t>(columns - 1);
    wrap(lines,
         "Please enlarge the terminal to " + std::to_string(least_columns) + "x" + std::to_string(least_rows) +
             " (it is " + std::to_string(columns) + "x" + std::to_string(rows) + ").",
         width);
    wrap(lines, note.empty() ? "Alt-X or Ctrl-C: Exit" : note, width);
    if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
    return lines;
}

// ---- environment -----------------------------------------------------------

terminal_environment environment_of_process() {
    terminal_environment environment;
    environment.term = environment_value("TERM");
    environment.colorterm = environment_value("COLORTERM");
    environment.no_color = environment_value("NO_COLOR");
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        environment.locale = environment_value(name);
        if (!environment.locale.empty()) break;
    }
    environment.in_tmux = std::getenv("TMUX") != nullptr;
    return environment;
}

terminal_capabilities capabilities_for(const terminal_environment& environment) {
    terminal_capabilities capabilities;
    capabilities.utf8 = is_utf8_locale(environment.locale);
    std::string_view term = environment.term;
    if (term.empty()) term = "dumb";  // nothing known: assume the least
    if (const quirk* q = quirk_of(term)) {
        capabilities.colours = q->colours;
        capabilities.cursor_styles = q->cursor_styles;
        capabilities.alternate_screen = q->alternate_screen;
    }
    if (names(term, "screen") && environment.in_tmux) capabilities.cursor_styles = true;
    bool says_more_colours = term.find("256color") != std::string_view::npos ||
                             term.find("16color") != std::string_view::npos ||
                             term.ends_with("-direct") || !environment.colorterm.empty();
    if (capabilities.colours == colour_mode::colours8 && says_more_colours)
        capabilities.colours = colour_mode::colours16;
    if (term.ends_with("-mono") || term.ends_with("-m") || !environment.no_color.empty())
        capabilities.colours = colour_mode::monochrome;
    return capabilities;
}

std::string enter_sequence(const terminal_capabilities& capabilities) {
    std::string out = capabilities.alternate_screen ? "\x1b[?1049h" : "";
    return out + "\x1b[?7l\x1b[?2004h\x1b[?25l";
}

std::string restore_sequence(const terminal_capabilities& capabilities) {
    std::string out = "\x1b[0m\x1b[?2004l\x1b[?7h";
    if (capabilities.cursor_styles) out += "\x1b[0 q";
    out += "\x1b[?25h";
    // Without an alternate screen the program's picture would stay behind.
    out += capabilities.alternate_screen ? "\x1b[?1049l" : "\x1b[H\x1b[2J";
    return out;
}

// ---- writer ----------------------------------------------------------------

terminal_writer::terminal_writer(terminal_capabilities capabilities, int rows, int columns)
    : capabilities_(capabilities), rows_(rows), columns_(columns) {}

bool terminal_writer::shows_screen() const { return rows_ >= least_rows && columns_ >= least_columns; }

void terminal_writer::resize(int rows, int columns) {
    bool known = rows > 0 && columns > 0;
    rows_ = known ? rows : screen_rows;
    columns_ = known ? columns : screen_columns;
    invalidate();
}

void terminal_writer::invalidate() {
    painted_ = false;
    request_.reset();
    pen_.reset();
    cursor_row_ = cursor_column_ = -1;
    cursor_visible_.reset();
    cursor_style_ = 0;
}

std::string terminal_writer::frame(const screen_cells& cells, const cursor_state& cursor, std::string_view note) {
    if (!shows_screen()) return ask_to_enlarge(note);
    std::string out;
    const screen_cells& picture = picture_of(cells);
    int row = terminal_row_of(cells, cursor.row);
    bool visible = (cursor.shape & cursor_hidden) == 0 && row >= 0 && cursor.column >= 0 &&
                   cursor.column < screen_columns;
    // Hide first so a cursor going away does not flash across the new cells.
    if (!visible && cursor_visible_ != false) {
        out += "\x1b[?25l";
        cursor_visible_ = false;
    }
    bool full = !painted_;
    if (full) start_full_paint(out);
    paint_changes(out, picture, full);
    shown_ = picture;
    painted_ = true;
    if (visible) place_cursor(out, {row, cursor.column, cursor.shape});
    return out;
}

// Painted again only when its text changes: the note can, as a transfer
// goes on while the terminal is small.
std::string terminal_writer::ask_to_enlarge(std::string_view note) {
    std::vector<std::string> lines = enlarge_request(rows_, columns_, note);
    if (request_ == lines) return "";
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    pen_ = pen{};
    if (cursor_visible_ != false) out += "\x1b[?25l";
    cursor_visible_ = false;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        move_cursor(out, static_cast<int>(row), 0);
        out += lines[row];
    }
    cursor_row_ = cursor_column_ = -1;
    painted_ = false;
    request_ = std::move(lines);
    return out;
}

int terminal_writer::visible_rows() const { return std::min(rows_, screen_rows); }

// The screen as the terminal's rows show it: itself, or on a short terminal
// its first rows and in the last one row 23 or the key-hint line.
const screen_cells& terminal_writer::picture_of(const screen_cells& cells) {
    if (rows_ >= screen_rows) return cells;
    int last = is_bare_desktop(cells, row_above_hint) ? hint_row : row_above_hint;
    auto row_start = [&cells](int row) { return cells.begin() + row * screen_columns; };
    auto end = std::copy(row_start(0), row_start(row_above_hint), picture_.begin());
    std::copy(row_start(last), row_start(last + 1), end);
    return picture_;
}

// The terminal row that shows a screen row; -1 when none does.
int terminal_writer::terminal_row_of(const screen_cells& cells, int row) const {
    if (row < 0 || row >= screen_rows) return -1;
    if (rows_ >= screen_rows || row < row_above_hint) return row;
    bool hint_shown = is_bare_desktop(cells, row_above_hint);
    if (row == hint_row) return hint_shown ? row_above_hint : -1;
    return hint_shown ? -1 : row_above_hint;
}

// Starts from a known pen and clears whatever lies outside the screen's
// area of a larger terminal.
void terminal_writer::start_full_paint(std::string& out) {
    out += "\x1b[0m";
    pen_ = pen{};
    if (columns_ > screen_columns) {
        for (int row = 0; row < visible_rows(); ++row) {
            move_cursor(out, row, screen_columns);
            out += "\x1b[K";
        }
    }
    if (rows_ > screen_rows) {
        move_cursor(out, screen_rows, 0);
        out += "\x1b[J";
    }
}

void terminal_writer::paint_changes(std::string& out, const screen_cells& cells, bool full) {
    for (int row = 0; row < visible_rows(); ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            const screen_element& cell = cells[row * screen_columns + column];
            const screen_element& old = shown_[row * screen_columns + column];
            if (full || cell.ch != old.ch || cell.attr != old.attr) put_cell(out, cells, row, column);
        }
    }
}

void terminal_writer::put_cell(std::string& out, const screen_cells& cells, int row, int column) {
    const screen_element& cell = cells[row * screen_columns + column];
    go_to(out, cells, row, column);
    pen wanted = pen_of(cell.attr);
    if (pen_ != wanted) append_sgr(out, wanted);
    out += glyph(cell);
    // After the last column the terminal's cursor position is its own
    // business (margin or wrap state), so the next cell moves explicitly.
    if (column + 1 < screen_columns) {
        cursor_column_ = column + 1;
    } else {
        cursor_row_ = cursor_column_ = -1;
    }
}

// Moves to a cell on the same row by rewriting the unchanged cells between
// when that is shorter than a cursor-forward sequence; else CUF or CUP.
void terminal_writer::go_to(std::string& out, const screen_cells& cells, int row, int column) {
    if (cursor_row_ != row || cursor_column_ < 0 || cursor_column_ > column) {
        move_cursor(out, row, column);
        return;
    }
    int gap = column - cursor_column_;
    if (gap == 0) return;
    std::size_t jump_cost = gap == 1 ? 3 : 3 + static_cast<std::size_t>(digits(gap));
    std::string filler;
    for (int c = cursor_column_; c < column && filler.size() <= jump_cost; ++c) {
        const screen_element& between = cells[row * screen_columns + c];
        if (pen_ != pen_of(between.attr)) {
            filler.assign(jump_cost + 1, ' ');
            break;
        }
        filler += glyph(between);
    }
    if (filler.size() <= jump_cost) {
        out += filler;
    } else {
        out += "\x1b[";
        if (gap > 1) append_number(out, gap);
        out += 'C';
    }
    cursor_column_ = column;
}

void terminal_writer::move_cursor(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row != 0 || column != 0) append_number(out, row + 1);
    if (column != 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
    cursor_row_ = row;
    cursor_column_ = column;
}

// Insert mode's thin cursor (first scan line below the top) shows as an
// underline, overwrite mode's full block as a block.
void terminal_writer::place_cursor(std::string& out, const cursor_state& cursor) {
    if (capabilities_.cursor_styles) {
        int style = ((cursor.shape >> 8) & 0x1F) > 0 ? 4 : 2;
        if (style != cursor_style_) {
            out += "\x1b[";
            append_number(out, style);
            out += " q";
            cursor_style_ = style;
        }
    }
    if (cursor_row_ != cursor.row || cursor_column_ != cursor.column) move_cursor(out, cursor.row, cursor.column);
    if (cursor_visible_ != true) {
        out += "\x1b[?25h";
        cursor_visible_ = true;
    }
}

// Sends only what changed; switching an attribute off starts from SGR 0,
// which every terminal knows, rather than relying on 22/24/25/27.
void terminal_writer::append_sgr(std::string& out, const pen& wanted) {
    static const pen default_pen{};
    std::string parameters;
    auto add = [&](int value) {
        if (!parameters.empty()) parameters += ';';
        append_number(parameters, value);
    };
    const pen* from = pen_ ? &*pen_ : nullptr;
    bool switches_off = from != nullptr && ((from->bold && !wanted.bold) || (from->underline && !wanted.underline) ||
                                            (from->blink && !wanted.blink) || (from->reverse && !wanted.reverse));
    if (from == nullptr || switches_off) {
        add(0);
        from = &default_pen;
    }
    if (wanted.bold && !from->bold) add(1);
    if (wanted.underline && !from->underline) add(4);
    if (wanted.blink && !from->blink) add(5);
    if (wanted.reverse && !from->reverse) add(7);
    if (wanted.foreground != from->foreground) add(wanted.foreground);
    if (wanted.background != from->background) add(wanted.background);
    out += "\x1b[";
    out += parameters;
    out += 'm';
    pen_ = wanted;
}

terminal_writer::pen terminal_writer::pen_of(std::uint8_t attr) const {
    int foreground = attr & 0x0F;
    int background = (attr >> 4) & 0x07;
    pen result;
    result.blink = (attr & 0x80) != 0;
    switch (capabilities_.colours) {
    case colour_mode::colours16:
        result.foreground = (foreground < 8 ? 30 : 90) + ansi_colour(foreground & 7);
        result.background = 40 + ansi_colour(background);
        break;
    case colour_mode::colours8:
        result.foreground = 30 + ansi_colour(foreground & 7);
        result.background = 40 + ansi_colour(background);
        result.bold = foreground >= 8;
        break;
    case colour_mode::monochrome:
        if (invisible_in_monochrome(attr)) break;
        if (brightness[background] > brightness[foreground]) {
            result.reverse = true;
        } else if ((foreground & 7) == 1 && background == 0) {
            result.underline = true;  // blue on black underlined, as on a monochrome adapter
        }
        result.bold = foreground > 8;  // bright colours, but not dark grey
        break;
    }
    return result;
}

std::string_view terminal_writer::glyph(const screen_element& cell) const {
    if (capabilities_.colours == colour_mode::monochrome && invisible_in_monochrome(cell.attr)) return " ";
    if (capabilities_.utf8) return cp437_to_utf8(cell.ch);
    return {&ascii_glyphs()[cell.ch], 1};
}

}  // namespace eep
