// Push buttons: a label on a green face with a shadow. A button never acts
// by itself; its key loop returns Space when the user selects it and the
// panel decides what that means (OK stands for Enter, Cancel for Esc, Help
// for F1).
#pragma once

#include <string_view>

#include "cua/dialog.h"

namespace eep {

struct button_handle {
    int y;             // screen row of the face
    int x;             // screen column of the face's first cell
    const char* text;  // label with hot-key markup; the caller's, not copied
};
using Button = button_handle*;

// y and x are relative to the dialog; the button is drawn in its normal look.
Button create_button(Dialog dialog, int y, int x, const char* text);
// Space when selected with Space, Enter or keypad Enter; otherwise the arrow
// key or critical key that ended the loop. Letters arrive as Alt-letters.
key_code dialog_button(Button button);
// Frees the handle; the image stays until the dialog goes.
void remove_button(Button button);

// Looks of a button, drawn at screen coordinates.
void put_button(int y, int x, std::string_view text);
void push_button(Button button);
void pull_button(Button button);
void skip_button(Button button);

}  // namespace eep
