// Cells to terminal bytes. Pure: the writer remembers what it last sent and
// answers each frame with only the bytes that change the terminal into the
// new picture, so tests drive it without a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace eep {

enum class colour_mode : std::uint8_t {
    colours16,   // bright foregrounds as SGR 90-97
    colours8,    // bright foregrounds as bold
    monochrome,  // plain, bold, underline, reverse
};

struct terminal_capabilities {
    bool utf8 = true;                  // else an ASCII approximation of the glyphs
    colour_mode colours = colour_mode::colours16;
    bool cursor_styles = true;         // understands DECSCUSR (CSI Ps SP q)
    bool alternate_screen = true;      // without one, giving the terminal back clears it
};

// What the environment tells about the terminal; empty strings for unset
// variables.
struct terminal_environment {
    std::string term;       // TERM
    std::string colorterm;  // COLORTERM
    std::string no_color;   // NO_COLOR: any non-empty value turns colours off
    std::string locale;     // the first non-empty of LC_ALL, LC_CTYPE, LANG
    bool in_tmux = false;   // TMUX is set, so TERM=screen is tmux
};

terminal_environment environment_of_process();
terminal_capabilities capabilities_for(const terminal_environment& environment);

// Bytes that put the terminal into the program's modes (alternate screen,
// autowrap off, bracketed paste on, cursor hidden) and that give it back.
std::string enter_sequence(const terminal_capabilities& capabilities);
std::string restore_sequence(const terminal_capabilities& capabilities);

// The smallest terminal that shows the screen. With one row fewer than the
// screen, the last terminal row shows screen row 24 (the key-hint line)
// while row 23 is bare desktop, else row 23.
inline constexpr int least_rows = screen_rows - 1;
inline constexpr int least_columns = screen_columns;

// What a terminal too small for the screen shows: the request to enlarge it
// and what the quit keys do there, as lines that fit the terminal (stopping
// short of its last column, where some terminals wrap). `note` says what
// the quit keys would do to unsaved work; empty when nothing is unsaved.
std::vector<std::string> enlarge_request(int rows, int columns, std::string_view note);

class terminal_writer {
public:
    explicit terminal_writer(terminal_capabilities capabilities, int rows = screen_rows,
                             int columns = screen_columns);

    // The bytes that turn what the terminal shows into these cells and this
    // cursor; empty when nothing changed. The first frame, and the first one
    // after resize or invalidate, paints everything. On a terminal too small
    // for the screen, the request to enlarge it, with `note` as in
    // enlarge_request.
    std::string frame(const screen_cells& cells, const cursor_state& cursor, std::string_view note = {});

    // The terminal has a new size; the next frame paints everything (or asks
    // for a larger terminal).
    void resize(int rows, int columns);

    // The terminal's contents and modes are unknown (after a suspend).
    void invalidate();

    // False while the terminal is too small to show the screen.
    bool shows_screen() const;

    const terminal_capabilities& capabilities() const { return capabilities_; }

private:
    // The SGR state of one cell as the terminal sees it.
    struct pen {
        int foreground = 39;  // SGR colour parameter
        int background = 49;
        bool bold = false;
        bool underline = false;
        bool blink = false;
        bool reverse = false;
        bool operator==(const pen&) const = default;
    };

    std::string ask_to_enlarge(std::string_view note);
    int visible_rows() const;
    const screen_cells& picture_of(const screen_cells& cells);
    int terminal_row_of(const screen_cells& cells, int row) const;
    void start_full_paint(std::string& out);
    void paint_changes(std::string& out, const screen_cells& cells, bool full);
    void put_cell(std::string& out, const screen_cells& cells, int row, int column);
    void go_to(std::string& out, const screen_cells& cells, int row, int column);
    void move_cursor(std::string& out, int row, int column);
    void place_cursor(std::string& out, const cursor_state& cursor);
    void append_sgr(std::string& out, const pen& wanted);
    std::string_view glyph(const screen_element& cell) const;
    pen pen_of(std::uint8_t attr) const;

    terminal_capabilities capabilities_;
    int rows_;
    int columns_;
    bool painted_ = false;          // the terminal shows shown_
    std::optional<std::vector<std::string>> request_;  // the request to enlarge shown
    screen_cells shown_{};          // by terminal row
    screen_cells picture_{};        // the rows a short terminal shows
    std::optional<pen> pen_;        // the terminal's current SGR state, if known
    int cursor_row_ = -1;           // where the terminal's cursor is; -1 unknown
    int cursor_column_ = -1;
    std::optional<bool> cursor_visible_;
    int cursor_style_ = 0;          // DECSCUSR value last sent; 0 unknown
};

}  // namespace eep
