#include "cua/window.h"

#include <algorithm>
#include <new>

#include "cua/dialog.h"
#include "platform/sound.h"

namespace eep {

namespace {

// Clips a block like put_area; false when nothing of it is saved or restored.
bool clip_block(int y, int x, int& height, int& width) {
    if (screen == nullptr || y < 0 || y >= screen_rows || x < 0 || x >= screen_columns) return false;
    if (height < 1 || width < 1) return false;
    height = std::min(height, screen_rows - y);
    width = std::min(width, screen_columns - x);
    return true;
}

// put_area over only the visible part of a rectangle, so that a window
// hanging off the top or left edge still draws the cells that show.
void fill_visible(int y, int x, int height, int width, int flags, std::uint8_t ch, std::uint8_t attr) {
    const int top = std::max(y, 0);
    const int left = std::max(x, 0);
    put_area(top, left, y + height - top, x + width - left, flags, ch, attr);
}

void grow_box(int y, int x, int height, int width, int style, std::uint8_t frame_attr, std::uint8_t fill_attr) {
    put_box(y, x, height, width, style, frame_attr);
    put_area(y + 1, x + 1, height - 2, width - 2, 3, ' ', fill_attr);
    delay_ms(10);
}

// Boxes of 3, 5, 7... along the shorter side, the longer side in
// proportion, all centred on the window.
void play_growing_box(int y, int x, int height, int width, int style, std::uint8_t frame_attr,
                      std::uint8_t fill_attr) {
    if (height <= width) {
        for (int i = 3; i <= height - 2; i += 2) {
            const int w = static_cast<int>(static_cast<double>(width) * i / height);
            grow_box(y + height / 2 - i / 2, x + width / 2 - w / 2, i, w, style, frame_attr, fill_attr);
        }
    } else {
        for (int i = 3; i <= width - 2; i += 2) {
            const int h = static_cast<int>(static_cast<double>(height) * i / width);
            grow_box(y + height / 2 - h / 2, x + width / 2 - i / 2, h, i, style, frame_attr, fill_attr);
        }
    }
}

// The marked text cut after count visible characters (bars do not count).
std::string_view first_characters(std::string_view text, int count) {
    std::size_t end = 0;
    for (int shown = 0; end < text.size(); ++end) {
        if (text[end] == '|') continue;
        if (shown++ == count) break;
    }
    return text.substr(0, end);
}

// The title stays on the top line between the two corners: one that fits is
// placed as always, a longer one is cut to the room there is.
void put_title(const window_handle& window, std::string_view title, int center, std::uint8_t attr,
               std::uint8_t key_attr) {
    const int room = std::max(window.width - 2, 0);
    if (text_length(title) > room)
        put_text(window.y, window.x + 1, first_characters(title, room), attr, key_attr);
    else if (center)
        center_text(window.y, window.x, window.width, title, attr, key_attr);
    else
        put_text(window.y, window.x + 1, title, attr, key_attr);
}

// Only the attributes change: what lies under the shadow stays readable.
void put_shadow(int y, int x, int height, int width) {
    fill_visible(y + 1, x + width, height, 2, 2, 0, color_data.shadow_color);
    fill_visible(y + height, x + 2, 1, width, 2, 0, color_data.shadow_color);
}

}  // namespace

screen_element* get_screen(int y, int x, int height, int width) {
    if (!clip_block(y, x, height, width)) return nullptr;
    auto* cells = new (std::nothrow) screen_element[static_cast<std::size_t>(height) * width];
    if (cells == nullptr) tcua_assertfail(library_banner, "WINDOW", __LINE__);
    for (int row = 0; row < height; ++row)
        std::copy_n(screen + (y + row) * screen_columns + x, width, cells + row * width);
    return cells;
}

void put_screen(const screen_element* cells, int y, int x, int height, int width) {
    if (cells == nullptr || !clip_block(y, x, height, width)) return;
    for (int row = 0; row < height; ++row)
        std::copy_n(cells + row * width, width, screen + (y + row) * screen_columns + x);
}

void free_screen(screen_element* cells) { delete[] cells; }

Window create_window(int y, int x, int height, int width, std::uint8_t frame_attr, std::uint8_t title_key_attr,
                     std::uint8_t fill_attr, std::string_view title, int center, int style, int mode,
                     int destructive, int shadow) {
    auto* window = new (std::nothrow) window_handle{y, x, height, width, destructive, shadow, nullptr};
    if (window == nullptr) tcua_assertfail(library_banner, "WINDOW", __LINE__);
    const int s = shadow ? 1 : 0;
    if (!destructive) window->screen = get_screen(y, x, height + s, width + 2 * s);

    if (mode == 2) play_growing_box(y, x, height, width, style, frame_attr, fill_attr);
    if (mode == 0)
        put_sides(y, x, height, width, style, frame_attr);
    else
        put_box(y, x, height, width, style, frame_attr);
    fill_visible(y + 1, x + 1, height - 2, width - 2, 3, ' ', fill_attr);
    if (shadow) put_shadow(y, x, height, width);

    put_title(*window, title, center, frame_attr, title_key_attr);
    return window;
}

void remove_window(Window window) {
    if (window == nullptr) return;
    if (!window->is_destructive) {
        const int s = window->is_shadow ? 1 : 0;
        put_screen(window->screen, window->y, window->x, window->height + s, window->width + 2 * s);
        free_screen(window->screen);
    }
    delete window;
}

}  // namespace eep
