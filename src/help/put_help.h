// PUTHELP: draws one page of a help chapter into the viewer's frame (rows
// 2-22, columns 1-78), interpreting the markup of the help text, and
// rebuilds the chain of the links the page shows.
//
// Markup: tab; "^0".."^3" numbered attributes; "^A" hh attribute byte;
// "^B"/"^b" intensity, "^K"/"^k" blink, "^R"/"^r" reverse; "^C" hh one
// character; "^^" a "^"; "^G" [-] [width] "name" a global definition;
// "@" target "[" [!] text "]" a link; "@@" an "@". Markup never swallows a
// line end, so every line of the chapter stays one row of the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "help/misc_help.h"

namespace eep {

// The renderer's state while a page is drawn.
extern help_stream help_fp;
extern int help_ch;    // the character read last, -1 at the end
extern int help_row;   // row being written, 2 at the top of the page
extern int help_col;   // next column; nothing is drawn past 78
extern std::uint8_t help_attr;

// Draws the chapter that starts at offset in file and has lines lines,
// from its line top on row 2. Rows after the chapter's last line are left
// as they were.
void put_help(std::string_view file, long offset, int lines, int top);

int get_help_char(int& ch);
void unget_help_char(int ch);
// Reads into buffer up to terminator; 1 when the terminator was found. A
// line end or the end of the file stops it first (and returns 0); the line
// end is given back for the page loop.
int get_help_char_until(int terminator, std::string& buffer);

void put_help_char(int ch, std::uint8_t attribute);
void put_help_newline();
void put_help_tab();
void put_help_attribute();
void put_help_link();
void put_help_global();
void put_help_justified(std::string_view text, std::uint8_t attribute, int width, int pad_after, int pad_char,
                        std::uint8_t pad_attribute);

int hexval(int ch);

// Marks the first occurrence of text (case ignored) within columns 1-77 of
// the screen row: its cells take the reverse of help_text_color, blinking.
void highlight_search_text(int row, std::string_view text);

}  // namespace eep
