/*
 * Keeps histories newest first and runs the HISTORY panel, a dialog with a list of the entries and
 * three buttons under it. run_panel moves the focus among the list and the buttons. Each control
 * runs its own key loop until a key of the panel's critical key list ends it. Tab keys cycle
 * through all four items, while arrow keys that a control returns move the focus among the buttons
 * only. Enter, keypad Enter or Esc closes the panel, and F1 calls help and keeps it open.
 */
#include "cua/history.h"

#include <algorithm>
#include <array>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/help_hook.h"
#include "cua/list.h"

namespace eep {

void add_history(History history, std::string_view text) {
    // Only the newest entry is compared, so a text equal to an older entry is added again.
    if (!history->list.empty() && history->list.front() == text) return;
    memory_guarded(library_banner, "HISTORY", __LINE__,
                   [&] { history->list.insert(history->list.begin(), std::string(text)); });
    // max_strlen never shrinks and sizes the panel's width.
    history->max_strlen = std::max(history->max_strlen, static_cast<int>(text.size()));
    history->count = static_cast<int>(history->list.size());
}

namespace {

// The list and button loops end on these keys and hand them to run_panel.
constexpr std::array<key_code, 6> panel_keys{key::enter, key::keypad_enter, key::esc,
                                             key::f1,    key::tab,          key::shift_tab};

// Focus items of the panel, in Tab order.
enum item { list_item = 1, ok_item, cancel_item, help_item };

// Tab order wraps from Help back to the list. The button helpers skip the list, so from the list
// Up reaches Help and Down reaches OK.
int next_item(int item) { return item == help_item ? list_item : item + 1; }
int previous_item(int item) { return item == list_item ? help_item : item - 1; }
int next_button(int item) { return item >= help_item ? ok_item : item + 1; }
int previous_button(int item) { return item <= ok_item ? help_item : item - 1; }

struct panel_buttons {
    Button ok;
    Button cancel;
    Button help;
};

// A button selected with Space stands for its own key.
key_code run_button(Button button, key_code meaning) {
    key_code key = dialog_button(button);
    return key == key::space ? meaning : key;
}

key_code run_item(int item, List list, const panel_buttons& buttons) {
    switch (item) {
    case ok_item: return run_button(buttons.ok, key::enter);
    case cancel_item: return run_button(buttons.cancel, key::esc);
    case help_item: return run_button(buttons.help, key::f1);
    default: return dialog_list(list);
    }
}

// The focus loop; returns the key that closed the panel.
key_code run_panel(List list, const panel_buttons& buttons) {
    int item = list_item;
    for (;;) {
        key_code key = run_item(item, list, buttons);
        switch (key) {
        case key::enter: case key::keypad_enter: case key::esc: return key;
        case key::tab: item = next_item(item); break;
        case key::shift_tab: item = previous_item(item); break;
        case key::f1:
            // The Help button shows as pressed while help runs, and the focus stays on the same
            // item.
            push_button(buttons.help);
            call_help("");
            pull_button(buttons.help);
            break;
        case key::up: case key::grey_up: case key::left: case key::grey_left: item = previous_button(item); break;
        case key::down: case key::grey_down: case key::right: case key::grey_right: item = next_button(item); break;
        default: break;
        }
    }
}

}  // namespace

int history_panel(std::string& field, int field_size, History history) {
    // A null history is read as this static empty one, so the code below needs no null checks.
    static const history_handle none_available;
    const history_handle& entries = history != nullptr ? *history : none_available;

    // For example, max_strlen 40 gives w 41 and 20 entries give h 14, so the dialog is 19 rows by
    // 44 columns at row 2, column 17.
    int w = std::clamp(entries.max_strlen + 1, 32, 66);
    int h = std::clamp(entries.count, 1, 14);
    Dialog dialog = create_dialog((18 - h) / 2, (75 - w) / 2, h + 5, w + 3, "HISTORY", panel_keys.data(),
                                  static_cast<int>(panel_keys.size()));
    int start = 1;
    int selected = 1;
    List list = create_list(dialog, 1, 1, h, w + 1, entries.list.data(), entries.count, &start, &selected, "");
    // Centres the 32-column button row: with w 41 the column is 5, so the buttons sit at 5, 17 and
    // 30.
    int column = (w - 32) / 2 + 1;
    panel_buttons buttons{create_button(dialog, h + 2, column, "OK|<ENTER>|"),
                          create_button(dialog, h + 2, column + 12, "Cancel|<ESC>|"),
                          create_button(dialog, h + 2, column + 25, "Help|<F1>|")};

    key_code key = run_panel(list, buttons);
    // With no entries, Enter chooses nothing. selected is the 1-based row written back through the
    // list's pointer.
    bool chosen = entries.count > 0 && (key == key::enter || key == key::keypad_enter);
    if (chosen) {
        const std::string& entry = entries.list[static_cast<std::size_t>(selected - 1)];
        // A negative field_size is read as 0 and gives an empty field.
        field = entry.substr(0, static_cast<std::size_t>(std::max(field_size, 0)));
    }

    remove_button(buttons.help);
    remove_button(buttons.cancel);
    remove_button(buttons.ok);
    remove_list(list);
    remove_dialog(dialog);
    return chosen ? 1 : 0;
}

}  // namespace eep
