/*
 * Runs the critical error panel. cerror_panel keeps only the three answer bits of allowed_actions,
 * builds a dialog whose key list depends on them, and shows the error number and its text. When no
 * answer is allowed it stops the program; otherwise it places one button per allowed answer and
 * lets choose move focus until one is picked. The panel_buttons table ties each button number to
 * its label, column, allowed bit and returned answer, so one number indexes both that table and
 * the Button array. install_critical_error_panel registers cerror_panel with the platform.
 */
#include "stdpanel/cerror.h"

#include <array>
#include <cstdio>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/screen.h"
#include "platform/dos_fs.h"
#include "platform/process.h"
#include "platform/sound.h"

namespace eep {

namespace {


// Indexed by the error code: codes 0-12 have a text, and error_text gives null for any other.
constexpr std::array<const char*, 13> error_texts = {
    "Write Protect",        "Unknown Unit",       "Drive Not Ready",    "Unknown Command",
    "Data Error (Bad CRC)", "Bad Request Length", "Seek Error",         "Unknown Media Type",
    "Sector Not Found",     "Printer Out Of Paper", "Write Fault",      "Read Fault",
    "General Failure",
};

// The buttons in the panel's numbering; index 0 is unused.
enum button_number { ignore_button = 1, retry_button = 2, cancel_button = 3 };
// Slot 0 is not counted, so arrays indexed by button number have button_count + 1 entries.
constexpr int button_count = 3;

struct panel_button {
    const char* label;
    int column;
    int allowed_bit;
    int answer;
};
// Slot 0 holds an empty entry so that button numbers 1-3 index the table directly; its allowed_bit
// of 0 means it is never offered.
constexpr std::array<panel_button, button_count + 1> panel_buttons = {{
    {nullptr, 0, 0, 0},
    {" |I|gnore ", 4, critical_allow_ignore, critical_ignore},
    {" |R|etry ", 14, critical_allow_retry, critical_retry},
    {"Cancel|<ESC>|", 23, critical_allow_fail, critical_fail},
}};

constexpr int button_line = 4;
// Texts are centred over 39 columns from dialog column 1.
constexpr int text_left = 1;
constexpr int text_right = 40;

// Tab and Shift-Tab, then Esc, Alt-R and Alt-I where their action is
// allowed; a slot not allowed holds Shift-Tab, which changes nothing.
std::array<key_code, 5> critical_keys(int allowed) {
    // A disallowed slot holds Shift-Tab, so the array always has five entries. For example, with
    // only retry allowed the keys are Tab, Shift-Tab, Shift-Tab, Alt-R, Shift-Tab.
    auto slot = [allowed](int bit, key_code key) { return (allowed & bit) != 0 ? key : key::shift_tab; };
    return {key::tab, key::shift_tab, slot(critical_allow_fail, key::esc), slot(critical_allow_retry, key::alt_r),
            slot(critical_allow_ignore, key::alt_i)};
}

bool offered(int allowed, int number) { return (allowed & panel_buttons[number].allowed_bit) != 0; }

// The next offered button from number in steps of +1 or -1, wrapping.
int move_focus(int allowed, int number, int step) {
    do {
        // Numbers 1-3 are mapped to 0-2, stepped, wrapped and mapped back. From 3 with +1:
        // (3-1+1+3)%3+1 = 1. From 1 with -1: (1-1-1+3)%3+1 = 3. Adding button_count keeps the left
        // operand non-negative for a step of -1. The loop ends only because choose runs when at
        // least one button is offered.
        number = (number - 1 + step + button_count) % button_count + 1;
    } while (!offered(allowed, number));
    return number;
}

bool is_forward_key(key_code key) { return key == key::tab || key == key::grey_right || key == key::grey_down; }

bool is_backward_key(key_code key) {
    return key == key::shift_tab || key == key::grey_up || key == key::grey_left;
}

void error_beep() {
    sound_tone(100);
    delay_ms(250);
    sound_silence();
}

// A low beep, then after a pause four short high beeps.
void unrecoverable_alarm() {
    sound_tone(100);
    delay_ms(250);
    sound_silence();
    delay_ms(500);
    for (int i = 0; i < 4; ++i) {
        sound_tone(1000);
        delay_ms(100);
        sound_silence();
        delay_ms(100);
    }
}

const char* error_text(int error_code) {
    // The cast turns a negative code into a large value, so one comparison rejects it together
    // with codes above 12.
    unsigned code = static_cast<unsigned>(error_code);
    return code < error_texts.size() ? error_texts[code] : nullptr;
}

// Nothing may be answered: the panel stays until a key is pressed, and the
// message outlives the screen on stderr.
[[noreturn]] void stop_unrecoverable(Dialog dialog, int error_code) {
    // The notice goes on the line that would otherwise hold the buttons.
    center_dialog(dialog, button_line, text_left, text_right, "CANNOT CONTINUE, ERROR UNRECOVERABLE");
    if (beep_errors) unrecoverable_alarm();
    my_getch();
    const char* text = error_text(error_code);
    char message[160];
    std::snprintf(message, sizeof message, "Critical Error #%d: %s\nCANNOT CONTINUE, ERROR UNRECOVERABLE\n",
                  error_code, text != nullptr ? text : "(no message available)");
    // The text is rebuilt here because the dialog is gone once the program ends.
    set_final_message(message);
    end_program(3);
}

// Runs the buttons until one is chosen; returns its number.
int choose(const std::array<Button, button_count + 1>& buttons, int allowed) {
    // Focus starts on the first offered button in number order. cerror_panel calls this only with
    // a non-zero allowed, so the scan stops at 3 at the latest.
    int focus = ignore_button;
    while (!offered(allowed, focus)) ++focus;
    for (;;) {
        key_code key = dialog_button(buttons[focus]);
        // critical_keys puts Esc, Alt-R and Alt-I in the dialog's key list only for allowed
        // actions. Space picks whichever button has focus.
        if (key == key::esc) return cancel_button;
        if (key == key::alt_r) return retry_button;
        if (key == key::alt_i) return ignore_button;
        if (key == key::space) return focus;
        if (is_forward_key(key)) focus = move_focus(allowed, focus, +1);
        else if (is_backward_key(key)) focus = move_focus(allowed, focus, -1);
    }
}

}  // namespace

int cerror_panel(int error_code, int allowed_actions, std::string_view /*device*/) {
    // Bits outside the three answers are dropped, so a value with none of them set leads to the
    // unrecoverable stop.
    const int allowed = allowed_actions & (critical_allow_fail | critical_allow_retry | critical_allow_ignore);
    const std::array<key_code, 5> keys = critical_keys(allowed);
    Dialog dialog = create_dialog(8, 19, 7, 40, "SYSTEM MESSAGE", keys.data(), static_cast<int>(keys.size()));
    // The cursor stays hidden while the panel is drawn and is restored before the wait for an
    // answer.
    unsigned cursor = my_getcursor();
    my_setcursor(cursor_hidden);

    printf_center_dialog(dialog, 1, text_left, text_right, "Critical Error #%d", error_code);
    if (const char* text = error_text(error_code))
        printf_center_dialog(dialog, 2, text_left, text_right, "\"%s\"", text);
    else
        center_dialog(dialog, 2, text_left, text_right, "(no message available)");

    // This call does not return, so the code below always has at least one offered button.
    if (allowed == 0) stop_unrecoverable(dialog, error_code);

    std::array<Button, button_count + 1> buttons{};
    // Buttons that are not offered stay null in the array.
    for (int number : {cancel_button, retry_button, ignore_button}) {
        if (offered(allowed, number))
            buttons[number] = create_button(dialog, button_line, panel_buttons[number].column,
                                            panel_buttons[number].label);
    }
    if (beep_errors) error_beep();
    my_setcursor(cursor);

    int chosen = choose(buttons, allowed);

    for (Button button : buttons) remove_button(button);
    remove_dialog(dialog);
    // The chosen button number selects the answer; for example, Cancel (3) gives critical_fail.
    return panel_buttons[chosen].answer;
}

void install_critical_error_panel() { set_critical_error_handler(cerror_panel); }

}  // namespace eep
