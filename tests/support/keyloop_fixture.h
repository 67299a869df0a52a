// Shared by the button, radio set and menu tests: a headless screen with a
// palette in which every named colour is a different attribute, and a
// scripted keyboard that photographs the screen each time a control waits.
//
// With the real palette several names share one attribute (menu text, menu
// border and button shadow are all black on grey), so a control drawing
// with the wrong name would still look right; here it shows up. Attributes
// are read back as one letter per cell:
//   t menu text   H highlight   b bold     x skip     B border
//   n button face k button key  s button shadow
//   S select      r not select  c checkbox bold
//   l key labels  N key numbers w window shadow   . untouched   ? other
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/recorders.h"
#include "support/screen_text.h"

namespace eep::test {

struct named_colour {
    std::uint8_t _color_data::*field;
    char letter;
};

inline constexpr named_colour named_colours[] = {
    {&_color_data::menu_text_color, 't'},   {&_color_data::menu_highlight_color, 'H'},
    {&_color_data::menu_bold_color, 'b'},   {&_color_data::menu_skip_color, 'x'},
    {&_color_data::menu_border_color, 'B'}, {&_color_data::button_color, 'n'},
    {&_color_data::button_key_color, 'k'},  {&_color_data::button_shadow_color, 's'},
    {&_color_data::select_color, 'S'},      {&_color_data::not_select_color, 'r'},
    {&_color_data::checkbox_bold_color, 'c'}, {&_color_data::fkey_labels_color, 'l'},
    {&_color_data::fkey_numbers_color, 'N'}, {&_color_data::shadow_color, 'w'},
};

inline constexpr std::uint8_t background = 0x07;

inline char letter_of(std::uint8_t attr) {
    if (attr == background) return '.';
    for (const named_colour& colour : named_colours)
        if (color_data.*colour.field == attr) return colour.letter;
    return '?';
}

// n cells of row y from column x as colour letters.
inline std::string attrs(const screen_cells& cells, int y, int x, int n) {
    return attr_letters(cells, y, x, n, letter_of);
}
inline std::string attrs(int y, int x, int n) { return attrs(video_buffer, y, x, n); }

// Starts from a fresh toolkit (fresh_state.h) and leaves one behind.
class keyloop_test : public ::testing::Test {
protected:
    void SetUp() override {
        reset_toolkit_state();
        exploding_boxes = 0;
        std::uint8_t attr = 0x41;
        for (const named_colour& colour : named_colours) color_data.*colour.field = attr++;
        clear_screen(' ', background);
        set_keyboard(&keyboard);
    }
    void TearDown() override { reset_toolkit_state(); }

    // Starts a new script, forgetting the photographs of the last one.
    void script(std::initializer_list<key_code> keys) {
        keyboard = recording_keyboard{};
        for (key_code k : keys) keyboard.push(k);
    }
    const std::vector<frame>& frames() const { return keyboard.frames; }

    recording_keyboard keyboard;
};

}  // namespace eep::test
