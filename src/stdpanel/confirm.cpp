/*
 * Asks a yes/no question in a dialog centred across 80 columns at the caller's row, with Yes, No
 * and Help buttons. One loop runs the focused button. Space is turned into that button's hot key,
 * so pressing a button and typing its shortcut take the same path. F1 shows help for the question
 * without leaving the loop.
 */
#include "stdpanel/confirm.h"

#include <algorithm>
#include <array>
#include <string>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/help_hook.h"

namespace eep {

namespace {

constexpr int narrowest = 25;
constexpr int widest = 68;


constexpr std::array<key_code, 6> confirmation_keys = {key::esc, key::f1, key::tab, key::shift_tab, key::alt_y, key::alt_n};

// What Space on each button stands for, in focus order.
constexpr std::array<key_code, 3> button_keys = {key::alt_y, key::alt_n, key::f1};

bool is_next_key(key_code key) {
    return key == key::tab || key == key::right || key == key::grey_right || key == key::down ||
           key == key::grey_down;
}

bool is_previous_key(key_code key) {
    return key == key::shift_tab || key == key::left || key == key::grey_left || key == key::up ||
           key == key::grey_up;
}

void show_question_help(Button help, std::string_view question) {
    std::string chapter = "CONFIRM%";
    chapter += question;
    push_button(help);
    call_help(chapter);
    pull_button(help);
}

}  // namespace

int confirmation_panel(int row, std::string_view message) {
    std::string text(message.substr(0, widest));
    // The width is the message length plus two, held between 25 and 68: a 10-character message
    // gives 25 and an 80-character one gives 68. The shown text is cut to 68 characters.
    int w = std::clamp(static_cast<int>(message.size()) + 2, narrowest, widest);
    // The dialog is w + 2 columns wide and centred: w = 25 gives width 27 at column (80-27)/2 =
    // 26.
    Dialog dialog = create_dialog(row, (80 - (w + 2)) / 2, 6, w + 2, "CONFIRMATION", confirmation_keys.data(),
                                  static_cast<int>(confirmation_keys.size()));
    center_dialog(dialog, 1, 1, w + 2, text);

    // s centres the 21-column row of buttons in w: w = 25 gives s = 2, which puts the buttons at
    // columns 3, 10 and 16.
    int s = (w - 21) / 2;
    std::array<Button, 3> buttons = {create_button(dialog, 3, s + 1, " |Y|es "),
                                     create_button(dialog, 3, s + 8, " |N|o "),
                                     create_button(dialog, 3, s + 14, "Help|<F1>|")};
    std::size_t focus = 0;
    key_code key = 0;
    for (;;) {
        key = dialog_button(buttons[focus]);
        // button_keys is indexed in the same order as buttons.
        if (key == key::space) key = button_keys[focus];
        // Only these three keys end the panel; navigation keys and F1 keep the loop going.
        if (key == key::esc || key == key::alt_y || key == key::alt_n) break;
        if (is_next_key(key)) {
            focus = (focus + 1) % buttons.size();
        } else if (is_previous_key(key)) {
            focus = (focus + buttons.size() - 1) % buttons.size();
        } else if (key == key::f1) {
            // Help gets the full message, not the text cut to 68 characters.
            show_question_help(buttons[2], message);
        }
    }
    for (Button button : buttons) remove_button(button);
    remove_dialog(dialog);
    // Esc and No both give 0.
    return key == key::alt_y ? 1 : 0;
}

}  // namespace eep
