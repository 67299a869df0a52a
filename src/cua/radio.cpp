/*
 * Draws radio button sets and runs their key loop. create_radioset turns dialog-relative
 * coordinates into screen ones, clears the area and draws every choice. dialog_radioset shows the
 * key summary on row 24 when the help line is on, then hands the stored position to
 * dialog_radioset_help. That loop moves the bullet with each cursor or space key, redraws the set,
 * and ends only on a key from the critical key list, writing the chosen number back. The handle
 * points at the caller's array and variable, and remove_radioset frees only the handle.
 */
#include "cua/radio.h"

#include <new>

namespace eep {

namespace {

constexpr const char* module_name = "RADIO";

// 0x18 0x19 are the up and down arrows.
constexpr std::string_view key_summary =
    "|RADIO BUTTON:| Next field<TAB>, Previous<ShftTAB>, Next selection<Spacebar> <\x18\x19>";

constexpr std::uint8_t bullet = 0x07;

std::string_view label_of(const char* text) { return text != nullptr ? text : ""; }

void put_key_summary() {
    put_area(24, 0, 1, 80, 3, ' ', color_data.fkey_labels_color);
    put_text(24, 0, key_summary, color_data.fkey_labels_color, color_data.fkey_numbers_color);
}

// Screen row and first column of a choice in the area starting at (y, x).
int row_of(int y, const radio_handle& choice) { return y + choice.relative_y - 1; }
// relative_y and relative_x are 1-based: a choice at (1, 1) sits on the area's origin.
int column_of(int x, const radio_handle& choice) { return x + choice.relative_x - 1; }

void put_choice(int y, int x, const radio_handle& choice, bool chosen) {
    const int r = row_of(y, choice);
    const int k = column_of(x, choice);
    const std::uint8_t attr = color_data.not_select_color;
    put_text(r, k, "( )", attr, attr);
    // The bullet goes inside the parentheses, on the column where the key loop puts the cursor.
    if (chosen) put_char(r, k + 1, bullet, attr);
    put_text(r, k + 4, label_of(choice.text), attr, color_data.checkbox_bold_color);
}

// Recolours the parentheses (keeping the bullet) and the label.
void put_focused_choice(int y, int x, const radio_handle& choice) {
    const int r = row_of(y, choice);
    const int k = column_of(x, choice);
    // Flags 2 writes the attribute only, so the bullet or blank inside the parentheses is kept.
    put_area(r, k, 1, 3, 2, 0, color_data.select_color);
    put_text(r, k + 4, label_of(choice.text), color_data.select_color, color_data.checkbox_bold_color);
}

// n moved one step through 1..count, wrapping at both ends.
int next_choice(int n, int count) { return n % count + 1; }
int previous_choice(int n, int count) { return n == 1 ? count : n - 1; }

int moved_choice(key_code key, int n, int count) {
    switch (key) {
    case key::space:
    case key::right: case key::grey_right:
    case key::down: case key::grey_down:
        return next_choice(n, count);
    case key::up: case key::grey_up:
    case key::left: case key::grey_left:
        return previous_choice(n, count);
    // Any other key leaves the choice as it is.
    default:
        return n;
    }
}

// An empty set still has to hand back a critical key.
key_code wait_for_critical_key(int y, int x) {
    for (;;) {
        key_code key = my_getch_at(y, x);
        // Letters are compared in their toalt form, as in the main loop.
        if (my_isalpha(key)) key = static_cast<key_code>(toalt(key));
        if (is_member(key, critical_key_list, critical_key_count)) return key;
    }
}

}  // namespace

Radioset create_radioset(Dialog dialog, int y, int x, int height, int width, Radio list, int count,
                         int* element_selected) {
    // nothrow new gives null instead of throwing, and a null result is passed to tcua_assertfail
    // with this module's name.
    Radioset set = new (std::nothrow)
        radioset_handle{dialog->win->y + y, dialog->win->x + x, list, count, element_selected};
    if (set == nullptr) tcua_assertfail(library_banner, module_name, __LINE__);
    // Flags 3 fills characters and attributes, blanking the whole area before the choices are
    // drawn.
    put_area(set->y, set->x, height, width, 3, ' ', color_data.not_select_color);
    put_radioset(set->y, set->x, list, count, *element_selected);
    return set;
}

key_code dialog_radioset(Radioset set) {
    if (is_help_line) put_key_summary();
    return dialog_radioset_help(set->y, set->x, set->list, set->count, set->element_selected);
}

void remove_radioset(Radioset set) { delete set; }

void put_radioset(int y, int x, Radio list, int count, int chosen) {
    for (int i = 0; i < count; ++i) put_choice(y, x, list[i], i + 1 == chosen);
}

// The bullet follows the cursor: every move chooses at once.
key_code dialog_radioset_help(int y, int x, Radio list, int count, int* element_selected) {
    // With no choices the caller's number is left untouched.
    if (count < 1) return wait_for_critical_key(y, x);
    int n = *element_selected;
    // An out-of-range stored number starts the loop on the first choice.
    if (n < 1 || n > count) n = 1;
    put_radioset(y, x, list, count, n);
    key_code key;
    // The move is applied before the loop test, so the key that ends the loop has already acted on
    // n when n is stored.
    do {
        const radio_handle& current = list[n - 1];
        put_focused_choice(y, x, current);
        // The cursor sits between the parentheses of the focused choice.
        key = my_getch_at(row_of(y, current), column_of(x, current) + 1);
        if (my_isalpha(key)) key = static_cast<key_code>(toalt(key));
        n = moved_choice(key, n, count);
        // Redrawing every choice in the normal look also clears the focus colour from the choice
        // just left; the next pass focuses the new one.
        put_radioset(y, x, list, count, n);
    } while (!is_member(key, critical_key_list, critical_key_count));
    *element_selected = n;
    return key;
}

}  // namespace eep
