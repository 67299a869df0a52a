// The text screen: an 80x25 array of character/attribute cells that the
// toolkit writes into, the cursor, and the display device that shows them.
// Nothing reaches the display until the program waits (present_screen).
#pragma once

#include <array>
#include <cstdint>

namespace eep {

struct screen_element {
    std::uint8_t ch = ' ';    // code page 437
    std::uint8_t attr = 0x07; // bits 0-3 foreground, 4-6 background, 7 blink
};

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
using screen_cells = std::array<screen_element, screen_rows * screen_columns>;

// The cells the toolkit draws into; cell (y, x) is video_buffer[y * 80 + x].
extern screen_cells video_buffer;

inline constexpr std::uint16_t cursor_hidden = 0x2000;

struct cursor_state {
    int row = 0;
    int column = 0;
    // High byte first scan line, low byte last; 0x2000 hides the cursor.
    std::uint16_t shape = 0x0607;
};
extern cursor_state video_cursor;

class display_device {
public:
    virtual ~display_device() = default;
    // Shows the cells and the cursor; called only when the program waits.
    virtual void present(const screen_cells& cells, const cursor_state& cursor) = 0;
    // True when the display cannot show colours.
    virtual bool is_monochrome() const = 0;
};

// Installs the display; returns the one it replaces. Without a display (the
// headless platform) presenting does nothing.
display_device* set_display(display_device* device);

// Presents the cells at a wait point: before reading or testing for a key,
// before a delay or a tone, and at exit.
void present_screen();
bool display_is_monochrome();

}  // namespace eep
