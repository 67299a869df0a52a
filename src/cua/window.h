// Framed windows that save the cells they cover and give them back when
// removed, so that windows stack and unstack in reverse order.
#pragma once

#include <cstdint>
#include <string_view>

#include "cua/screen.h"

namespace eep {

struct window_handle {
    int y;
    int x;
    int height;  // including both frame lines
    int width;   // including both frame lines
    int is_destructive;  // saved nothing; its image stays when removed
    int is_shadow;       // two columns right, one row below
    screen_element* screen;  // saved cells under window and shadow, or null
};
using Window = window_handle*;

// Saved cells, clipped like put_area; null when nothing was saved. The
// caller frees the block with free_screen.
screen_element* get_screen(int y, int x, int height, int width);
void put_screen(const screen_element* cells, int y, int x, int height, int width);
void free_screen(screen_element* cells);

// mode: 0 left and right edges only, 1 full frame, 2 growing box first.
Window create_window(int y, int x, int height, int width, std::uint8_t frame_attr, std::uint8_t title_key_attr,
                     std::uint8_t fill_attr, std::string_view title, int center, int style, int mode,
                     int destructive, int shadow);
void remove_window(Window window);

}  // namespace eep
