/*
 * Push buttons for dialogs: create_button turns dialog-relative coordinates into screen ones,
 * keeps the caller's label pointer and draws the face with its shadow. dialog_button highlights
 * the face, reads keys until one ends the loop, then restores the normal colours. Enter and keypad
 * Enter come back as Space, so each panel decides what selection means. The push, pull and skip
 * functions redraw the same handle in other looks.
 */
#include "cua/button.h"

#include <new>

namespace eep {

namespace {

constexpr const char* module_name = "BUTTON";

constexpr std::string_view key_summary = "|BUTTON:| Next field<TAB>, Previous<ShftTAB>, Select<Spacebar>";

constexpr std::uint8_t lower_half_block = 0xDC;
constexpr std::uint8_t upper_half_block = 0xDF;

// A null label is drawn as an empty text.
std::string_view label_of(const char* text) { return text != nullptr ? text : ""; }

// Drawn only while the toolkit's help line is on, and it covers whatever row 24 held.
void put_key_summary() {
    put_area(24, 0, 1, 80, 3, ' ', color_data.fkey_labels_color);
    put_text(24, 0, key_summary, color_data.fkey_labels_color, color_data.fkey_numbers_color);
}

// Keys that end a button's loop whatever the panel listed: the arrows let
// the panel move between its buttons, Space and Enter select.
bool is_button_key(key_code key) {
    switch (key) {
    case key::left: case key::grey_left:
    case key::right: case key::grey_right:
    case key::up: case key::grey_up:
    case key::down: case key::grey_down:
    case key::space: case key::enter: case key::keypad_enter:
        return true;
    default:
        return false;
    }
}

key_code read_button_key(Button button) {
    for (;;) {
        key_code key = my_getch_at(button->y, button->x);
        // Letters are turned into Alt-letters so they can match Alt hot keys in the panel's
        // critical list.
        if (my_isalpha(key)) key = static_cast<key_code>(toalt(key));
        // Any other key is dropped and the loop reads again, so a button never returns an unlisted
        // key.
        if (is_button_key(key) || is_member(key, critical_key_list, critical_key_count)) return key;
    }
}

void put_label_in(const Button button, std::uint8_t attr) {
    put_text(button->y, button->x, label_of(button->text), attr, attr);
}

}  // namespace

Button create_button(Dialog dialog, int y, int x, const char* text) {
    Button button = new (std::nothrow) button_handle{dialog->win->y + y, dialog->win->x + x, text};
    // Failing to allocate ends the program through the unrecoverable-error screen.
    if (button == nullptr) tcua_assertfail(library_banner, module_name, __LINE__);
    put_button(button->y, button->x, label_of(text));
    return button;
}

key_code dialog_button(Button button) {
    if (is_help_line) put_key_summary();
    put_label_in(button, color_data.menu_highlight_color);
    key_code key = read_button_key(button);
    // Only the face goes back to normal; the shadow was never touched.
    put_text(button->y, button->x, label_of(button->text), color_data.button_color, color_data.button_key_color);
    return key == key::enter || key == key::keypad_enter ? key::space : key;
}

void remove_button(Button button) { delete button; }

void put_button(int y, int x, std::string_view text) {
    const int length = text_length(text);
    put_text(y, x, text, color_data.button_color, color_data.button_key_color);
    // The shadow is a lower half block right of the face plus a row of upper half blocks below it,
    // one column to the right.
    put_char(y, x + length, lower_half_block, color_data.button_shadow_color);
    put_area(y + 1, x + 1, 1, length, 3, upper_half_block, color_data.button_shadow_color);
}

// The face moves one column right onto its shadow, as if pushed in.
void push_button(Button button) {
    const std::string_view text = label_of(button->text);
    // The shadow row is blanked and the label redrawn one column right, leaving a blank in the
    // face's first cell.
    put_area(button->y + 1, button->x + 1, 1, text_length(text), 3, ' ', color_data.menu_text_color);
    put_char(button->y, button->x, ' ', color_data.menu_text_color);
    put_text(button->y, button->x + 1, text, color_data.menu_highlight_color, color_data.menu_highlight_color);
}

void pull_button(Button button) { put_button(button->y, button->x, label_of(button->text)); }

void skip_button(Button button) { put_label_in(button, color_data.menu_skip_color); }

}  // namespace eep
