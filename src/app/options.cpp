#include "app/options.h"

#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/list_keys.h"
#include "app/startup.h"
#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/list.h"
#include "cua/radio.h"
#include "cua/screen.h"
#include "cua/window.h"
#include "cua/help_hook.h"
#include "platform/file_io.h"
#include "platform/program_paths.h"
#include "radio/serial_link.h"
#include "stdpanel/error.h"
#include "tables/channel_table.h"
#include "tables/edit_panels.h"

namespace eep {

int call_start = 1;
int call_select = 1;
int band_start = 1;
int band_select = 1;

namespace {

// ---- Row 24 ----

// The panels write their own key-hint line and give the old one back when
// they close: with the toolkit's help lines off, dialogs do not keep row 24.
class key_hint_line {
public:
    explicit key_hint_line(std::string_view hints) : saved_(get_screen(24, 0, 1, screen_columns), free_screen) {
        put_area(24, 0, 1, screen_columns, 3, ' ', color_data.menu_text_color);
        put_text(24, 0, hints, color_data.menu_text_color, color_data.menu_bold_color);
    }
    key_hint_line(const key_hint_line&) = delete;
    key_hint_line& operator=(const key_hint_line&) = delete;
    ~key_hint_line() { put_screen(saved_.get(), 24, 0, 1, screen_columns); }

private:
    std::unique_ptr<screen_element, decltype(&free_screen)> saved_;
};

// ---- COM PORT panel ----


constexpr key_code com_port_keys[] = {key::enter, key::esc, key::f1, key::tab, key::shift_tab, key::alt_1, key::alt_2};

constexpr std::string_view panel_hints = " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";

radio_handle port_choices[] = {
    {1, 1, "Communication Port |1| (COM1)"},
    {2, 1, "Communication Port |2| (COM2)"},
};

// Focus items of the panel; the arrow keys move among the buttons only.
enum : int { port_item = 1, ok_item = 2, cancel_item = 3, help_item = 4 };
constexpr int first_button = ok_item;
constexpr int last_item = help_item;

struct com_port_controls {
    Radioset ports;
    std::array<Button, 3> buttons;  // OK, Cancel, Help
};

// A button selected with Space (or Enter) stands for its own key.
constexpr std::array<key_code, 3> button_keys = {key::enter, key::esc, key::f1};

key_code run_focused(const com_port_controls& controls, int item) {
    if (item == port_item) return dialog_radioset(controls.ports);
    const auto button = static_cast<std::size_t>(item - first_button);
    const key_code key = dialog_button(controls.buttons[button]);
    return key == key::space ? button_keys[button] : key;
}

// Runs the focus loop on the panel's controls; returns Enter or Esc.
key_code run_com_port_loop(const com_port_controls& controls, int& selection) {
    int item = port_item;
    for (;;) {
        const key_code key = run_focused(controls, item);
        switch (key) {
        case key::enter: case key::esc: return key;
        case key::tab: item = item == last_item ? port_item : item + 1; break;
        case key::shift_tab: item = item == port_item ? last_item : item - 1; break;
        case key::f1: call_help("COM_PORT"); break;
        case key::up: case key::grey_up:
        case key::left: case key::grey_left:
            item = item - 1 < first_button ? last_item : item - 1;
            break;
        case key::down: case key::grey_down:
        case key::right: case key::grey_right:
            item = item + 1 > last_item ? first_button : item + 1;
            break;
        case key::alt_1: selection = 1; item = port_item; break;
        case key::alt_2: selection = 2; item = port_item; break;
        default: break;
        }
    }
}

// The port in use has already changed when this fails; only the default for
// later runs is lost, and the user should know that.
void save_com_port() {
    const bool saved = ensure_config_dir() && write_file_safely(default_dir("EEP.CFG"), config_text(com_port)).ok();
    if (!saved) error_panel("Cannot Save Com Port Setting");
}

// ---- Call Channel and Send Frq. Range panels ----

constexpr key_code list_keys[] = {key::f1, key::enter, key::del, key::keypad_del, key::esc};
// The send ranges can be rearranged as the channels can; the call channel,
// a single row, cannot.
constexpr auto band_list_keys = with_rearranging_keys(list_keys);

// 0x11 0xC4 0xD9 draw the Enter key.
constexpr std::string_view list_hints = " |F1| Help  |Del| Blank Channel  |\x11\xC4\xD9| Edit  |ESC| Exit  ";

// A small list screen over one table: Enter edits the selected row, Del
// blanks it, Esc leaves.
struct list_panel {
    int height;
    int width;
    const char* title;
    std::string_view header;
    const std::string* rows;
    int count;
    int list_height;
    int list_width;
    int* start;
    int* select;
    void (*edit)(int slot);
    void (*blank)(int slot);
    std::span<const key_code> keys;
    std::optional<table_id> rearranging;
};

void run_list_panel(const list_panel& panel) {
    Dialog dialog = create_dialog(3, 10, panel.height, panel.width, panel.title, panel.keys.data(),
                                  static_cast<int>(panel.keys.size()));
    put_dialog(dialog, 1, 1, panel.header);
    List list = create_list(dialog, 2, 1, panel.list_height, panel.list_width, panel.rows, panel.count, panel.start,
                            panel.select, "");
    {
        key_hint_line hints(list_hints);
        for (key_code key; (key = dialog_list(list)) != key::esc;) {
            const int slot = *panel.select - 1;
            switch (key) {
            case key::enter: panel.edit(slot); break;
            case key::del: case key::keypad_del: panel.blank(slot); break;
            case key::f1: call_help(""); break;
            default:
                if (panel.rearranging)
                    rearrange(key, {*panel.rearranging, *panel.start, *panel.select, panel.list_height});
                break;
            }
        }
    }
    remove_list(list);
    remove_dialog(dialog);
}

}  // namespace

void com_port_panel() {
    int selection = com_port;
    Dialog dialog = create_dialog(7, 22, 10, 35, "COM PORT", com_port_keys, static_cast<int>(std::size(com_port_keys)));
    put_dialog(dialog, 1, 2, "Select the PGM-6 com port:");
    const com_port_controls controls{
        create_radioset(dialog, 3, 2, 2, 8, port_choices, static_cast<int>(std::size(port_choices)), &selection),
        {create_button(dialog, 7, 1, "OK|<ENTER>|"), create_button(dialog, 7, 12, "Cancel|<ESC>|"),
         create_button(dialog, 7, 25, "Help|<F1>|")},
    };
    key_code closing;
    {
        key_hint_line hints(panel_hints);
        closing = run_com_port_loop(controls, selection);
    }
    for (Button button : controls.buttons) remove_button(button);
    remove_radioset(controls.ports);
    remove_dialog(dialog);

    if (closing != key::enter) return;
    com_port = selection;
    update_status();
    save_com_port();
}

void call_option() {
    run_list_panel({4, 40, "Call Channel", "  Recv_Frq \xB3 Send_Frq \xB3 MODE  \xB3 POWER", call_list.data(),
                    call_count, 1, 38, &call_start, &call_select, [](int) { edit_call(); },
                    [](int) { blank_call(); }, list_keys, std::nullopt});
}

void band_option() {
    // "High_Edqe" is the header as users of the program know it; keep its spelling.
    run_list_panel({13, 35, "Send Frq. Range", " Band No \xB3 Low_Edge \xB3 High_Edqe", band_list.data(),
                    band_count, 10, 33, &band_start, &band_select, edit_band, blank_band, band_list_keys,
                    table_id::bands});
}

}  // namespace eep
