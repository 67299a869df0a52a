// Shared by the help tests: a temporary directory for help files, a
// headless screen whose help colours are all different, and a scripted
// keyboard that photographs the screen each time the viewer waits.
//
// Attributes read back as one letter per cell:
//   T help text   H highlight  C chapter   B border   L link   F f-key labels
//   1 2 3 numbered attributes  N f-key numbers  n button  k button key
//   E error       W working    . untouched  ? other
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "help/misc_help.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/recorders.h"
#include "support/scratch.h"
#include "support/screen_text.h"

namespace eep::test {

struct named_colour {
    std::uint8_t _color_data::*field;
    std::uint8_t attr;
    char letter;
};

// help_text_color is 0x1E so that the reverse code has a known answer.
inline constexpr named_colour help_colours[] = {
    {&_color_data::help_text_color, 0x1E, 'T'},      {&_color_data::help_highlight_color, 0x2F, 'H'},
    {&_color_data::help_chapter_color, 0x3F, 'C'},   {&_color_data::help_border_color, 0x4F, 'B'},
    {&_color_data::help_link_color, 0x5F, 'L'},      {&_color_data::help_f_keys_color, 0x6F, 'F'},
    {&_color_data::help_attr_1_color, 0x21, '1'},    {&_color_data::help_attr_2_color, 0x22, '2'},
    {&_color_data::help_attr_3_color, 0x23, '3'},    {&_color_data::fkey_numbers_color, 0x24, 'N'},
    {&_color_data::button_color, 0x25, 'n'},         {&_color_data::button_key_color, 0x26, 'k'},
    {&_color_data::error_color, 0x27, 'E'},          {&_color_data::working_color, 0x28, 'W'},
};

inline constexpr std::uint8_t background = 0x07;
inline constexpr std::uint8_t backdrop_char = 0xB0;

inline char letter_of(std::uint8_t attr) {
    if (attr == background) return '.';
    for (const named_colour& colour : help_colours)
        if (colour.attr == attr) return colour.letter;
    return '?';
}

// n cells of row y from column x of a photograph or of the live screen, as
// colour letters.
inline std::string attrs(const screen_cells& cells, int y, int x, int n) {
    return attr_letters(cells, y, x, n, letter_of);
}
inline std::string attrs(int y, int x, int n) { return attrs(video_buffer, y, x, n); }
// The page part of a row (columns 1-78) without the blanks after the text.
inline std::string page_row(const screen_cells& cells, int y) {
    std::string s = text(cells, y, 1, 78);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}
inline std::string page_row(int y) { return page_row(video_buffer, y); }

// A chapter heading: form feed, the name, and the title after a space.
inline std::string heading(const std::string& name, const std::string& title = "") {
    return "\f" + name + (title.empty() ? "" : " " + title) + "\n";
}

// Starts from a fresh help system (fresh_state.h) and leaves one behind.
class help_test : public fresh_help_test {
protected:
    void SetUp() override {
        fresh_help_test::SetUp();
        dos_fs_reset();
        exploding_boxes = 0;
        beep_errors = 0;
        for (const named_colour& colour : help_colours) color_data.*colour.field = colour.attr;
        clear_screen(backdrop_char, background);
        set_keyboard(&keyboard);
    }

    // Starts a new script, forgetting the photographs of the last one.
    void script(std::initializer_list<key_code> keys) {
        keyboard = recording_keyboard{};
        for (key_code k : keys) keyboard.push(k);
    }
    const std::vector<frame>& frames() const { return keyboard.frames; }

    temporary_directory dir{"eep-help"};
    recording_keyboard keyboard;
};

}  // namespace eep::test
