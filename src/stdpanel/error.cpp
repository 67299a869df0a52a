/*
 * Shows a one-line message in a window centred across the screen at row 9, beeps if beep_errors is
 * set, waits for a key, then removes the window and restores the cursor shape.
 */
#include "stdpanel/error.h"

#include <algorithm>
#include <string>

#include "cua/screen.h"
#include "cua/window.h"
#include "platform/keyboard.h"
#include "platform/sound.h"

namespace eep {

namespace {

constexpr int narrowest = 29;
constexpr int widest = 68;
constexpr int panel_top = 9;

void error_beep() {
    sound_tone(100);
    delay_ms(250);
    sound_silence();
}

}  // namespace

void error_panel(std::string_view message) {
    std::string text(message.substr(0, widest));
    unsigned cursor = my_getcursor();
    my_setcursor(cursor_hidden);

    // The window is n + 2 columns wide and at least 31: a 10-character message still gets n = 29.
    // A message longer than 68 characters is cut.
    int n = std::max(static_cast<int>(text.size()), narrowest);
    int c = (screen_columns - (n + 2)) / 2;
    std::uint8_t colour = color_data.error_color;
    Window window = create_window(panel_top, c, 4, n + 2, colour, colour, colour, "ERROR", 1, 3,
                                  exploding_boxes ? 2 : 1, 0, 1);
    put_text(panel_top + 1, c + 1, text, colour, colour);
    if (beep_errors) error_beep();
    center_text(panel_top + 2, c + 1, n + 1, "<Press ANY key to continue>", colour, colour);
    // The key that closes the message is the user's, never the next
    // character of a paste.
    drop_pasted_keys();
    my_getch();
    remove_window(window);
    my_setcursor(cursor);
}

}  // namespace eep
