/*
 * Helps when a serial port cannot be opened. trouble_opening sorts the open error into a
 * port_trouble, advice_for turns that and the USB adapters found into port_advice, and
 * advise_on_screen or advise_on_stream acts on the advice. On screen the offer is adapter_panel, a
 * dialog listing the adapters whose chosen one is saved as the COM port's device. On a stream the
 * adapters are listed with a hint to use --port.
 */
#include "radio/port_offer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <ostream>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/help_hook.h"
#include "cua/list.h"
#include "cua/screen.h"
#include "platform/port_config.h"
#include "platform/safe_text.h"
#include "platform/text.h"
#include "stdpanel/error.h"

namespace eep {

namespace {

constexpr int row_width = 72;
constexpr int description_width = 24;
constexpr int most_rows_shown = 8;

constexpr int panel_width = row_width + 4;
// Centres the panel across the screen's columns.
constexpr int panel_column = (screen_columns - panel_width) / 2;

constexpr std::array<key_code, 6> panel_keys{key::enter, key::keypad_enter, key::esc,
                                             key::f1,    key::tab,          key::shift_tab};

constexpr std::string_view panel_hints = " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";

// Focus items of the panel, in Tab order.
enum item { list_item = 1, ok_item, cancel_item, help_item };

// Any name other than "COM2", including an empty one, counts as port 1.
int port_number(const port_choice& port) { return port.name == "COM2" ? 2 : 1; }

// Pads with spaces or truncates to exactly width characters.
std::string cut_or_filled(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The key-hint line of the panel, and the line it covered given back.
class key_hint_line {
public:
    // Saves screen row 24 before drawing the hints over it; the destructor puts the saved row
    // back.
    key_hint_line() : saved_(get_screen(24, 0, 1, screen_columns), free_screen) {
        put_area(24, 0, 1, screen_columns, 3, ' ', color_data.menu_text_color);
        put_text(24, 0, panel_hints, color_data.menu_text_color, color_data.menu_bold_color);
    }
    ~key_hint_line() { put_screen(saved_.get(), 24, 0, 1, screen_columns); }
    key_hint_line(const key_hint_line&) = delete;
    key_hint_line& operator=(const key_hint_line&) = delete;

private:
    std::unique_ptr<screen_element, decltype(&free_screen)> saved_;
};

struct panel_buttons {
    Button ok;
    Button cancel;
    Button help;
};

// A button selected with Space stands for its own key.
key_code run_button(Button button, key_code meaning) {
    // Any key other than Space passes through unchanged.
    const key_code key = dialog_button(button);
    return key == key::space ? meaning : key;
}

key_code run_item(int focus, List list, const panel_buttons& buttons) {
    switch (focus) {
    case ok_item: return run_button(buttons.ok, key::enter);
    case cancel_item: return run_button(buttons.cancel, key::esc);
    case help_item: return run_button(buttons.help, key::f1);
    // The list item and any unknown focus run the list.
    default: return dialog_list(list);
    }
}

// The focus loop; returns Enter, keypad Enter or Esc.
key_code run_panel(List list, const panel_buttons& buttons) {
    int focus = list_item;
    for (;;) {
        const key_code key = run_item(focus, list, buttons);
        switch (key) {
        case key::enter: case key::keypad_enter: case key::esc: return key;
        // Tab wraps from Help to the list; Shift-Tab wraps from the list to Help.
        case key::tab: focus = focus == help_item ? list_item : focus + 1; break;
        case key::shift_tab: focus = focus == list_item ? help_item : focus - 1; break;
        // Help is shown with its button drawn pressed, and the focus stays where it was.
        case key::f1:
            push_button(buttons.help);
            call_help("USB_ADAPTERS");
            pull_button(buttons.help);
            break;
        // From the list, Up goes to Help and Down to OK; among the buttons the arrows wrap and
        // never return to the list.
        case key::up: case key::grey_up: case key::left: case key::grey_left:
            focus = focus <= ok_item ? help_item : focus - 1;
            break;
        case key::down: case key::grey_down: case key::right: case key::grey_right:
            focus = focus >= help_item ? ok_item : focus + 1;
            break;
        default: break;
        }
    }
}

// "eep:   /dev/serial/by-id/usb-FTDI_...  FTDI FT232R USB UART (ttyUSB0)"
void list_adapters(const std::vector<serial_device_info>& adapters, std::ostream& err) {
    err << "eep: USB serial adapters found; the PGM-6 may be on one of them:\n";
    for (const serial_device_info& adapter : adapters) {
        err << "eep:   " << printable_on_terminal(adapter.stable_path()) << "\n"
            << "eep:       " << printable_on_terminal(adapter.description() + " (" + adapter.name + ")") << "\n";
    }
    err << "eep: give one with --port DEVICE; eep --ports lists every serial device\n";
}

}  // namespace

port_trouble trouble_opening(const port_outcome& opening, const std::string& device) {
    switch (opening.error) {
    // A missing device is not_there. A denied or busy device exists, so it gets no advice.
    case ENOENT: case ENODEV: case ENXIO: return port_trouble::not_there;
    case EACCES: case EPERM: case EBUSY: return port_trouble::none;
    default: break;
    }
    // For other errors the device's own facts decide: not_there only when it is found and has no
    // hardware.
    const std::optional<serial_device_info> found = serial_device_at(device);
    return found && found->no_hardware ? port_trouble::not_there : port_trouble::none;
}

// Checked in order. A port that is already USB, or no trouble, gets nothing. With no adapters,
// only a missing device earns no_adapter. A named port set from the environment earns
// set_by_environment, and anything else gets the offer.
port_advice advice_for(port_trouble trouble, const port_choice& port, bool port_is_usb, bool adapters_present) {
    if (trouble == port_trouble::none || port_is_usb) return port_advice::none;
    if (!adapters_present) return trouble == port_trouble::not_there ? port_advice::no_adapter : port_advice::none;
    if (!port.name.empty() && port.source == device_source::environment) return port_advice::set_by_environment;
    return port_advice::offer;
}

std::string set_by_environment_message(const port_choice& port) {
    return "The device comes from EEP_" + port.name + "; unset it to choose another";
}

void advise_on_screen(const port_choice& port, port_trouble trouble) {
    // A port without a name gets no advice on screen; the stream version still advises it.
    if (trouble == port_trouble::none || port.name.empty()) return;
    const std::vector<serial_device_info> adapters = find_usb_adapters();
    switch (advice_for(trouble, port, is_usb_serial(port.device), !adapters.empty())) {
    case port_advice::offer: adapter_panel(port_number(port), adapters); break;
    case port_advice::set_by_environment: error_panel(set_by_environment_message(port)); break;
    case port_advice::no_adapter: error_panel(no_adapter_message); break;
    case port_advice::none: break;
    }
}

void advise_on_stream(const port_choice& port, port_trouble trouble, std::ostream& err) {
    if (trouble == port_trouble::none) return;
    const std::vector<serial_device_info> adapters = find_usb_adapters();
    switch (advice_for(trouble, port, is_usb_serial(port.device), !adapters.empty())) {
    // On a stream both the offer and the environment case list the adapters.
    case port_advice::offer: case port_advice::set_by_environment: list_adapters(adapters, err); break;
    case port_advice::no_adapter: err << "eep: " << no_adapter_message << "\n"; break;
    case port_advice::none: break;
    }
    err << std::flush;
}

// Without a by-id path the plain path is shown. Otherwise the part after the last '/' is shown, or
// the whole by-id text when it has no '/'.
std::string adapter_row(const serial_device_info& adapter) {
    const std::string description = printable_on_screen(adapter.description());
    const std::string name =
        adapter.by_id.empty() ? adapter.path : adapter.by_id.substr(adapter.by_id.rfind('/') + 1);
    // One blank column at least between the two.
    // The end of a long name tells adapters apart (serial number, port).
    return cut_or_filled(cut_or_filled(description, description_width - 1), description_width) +
           shortened_at_start(printable_on_screen(name), row_width - description_width);
}

bool adapter_panel(int port, const std::vector<serial_device_info>& adapters) {
    const std::string com = port == 2 ? "COM2" : "COM1";
    std::vector<std::string> rows;
    for (const serial_device_info& adapter : adapters) rows.push_back(adapter_row(adapter));
    const int count = static_cast<int>(rows.size());
    // At least one row is shown, so an empty list still draws; the panel is seven rows taller than
    // the list.
    const int shown = std::clamp(count, 1, most_rows_shown);
    const int height = shown + 7;
    Dialog dialog = create_dialog((screen_rows - height) / 2, panel_column, height, panel_width, "USB SERIAL ADAPTERS",
                                  panel_keys.data(), static_cast<int>(panel_keys.size()));
    put_dialog(dialog, 1, 2, "Choose the USB serial adapter of the PGM-6 for " + com + ". It is kept in");
    put_dialog(dialog, 2, 2, "PORTS.CFG and used from now on; then start the transfer again.");
    // Both are 1-based and updated by the list while it runs.
    int start = 1;
    int selected = 1;
    List list = create_list(dialog, 3, 1, shown, row_width + 2, rows.data(), count, &start, &selected, "");
    // Centres the three buttons, which span 34 columns, inside the panel's border.
    const int column = (panel_width - 2 - 34) / 2 + 1;
    const panel_buttons buttons{create_button(dialog, shown + 4, column, "OK|<ENTER>|"),
                                create_button(dialog, shown + 4, column + 12, "Cancel|<ESC>|"),
                                create_button(dialog, shown + 4, column + 25, "Help|<F1>|")};
    key_code key;
    {
        key_hint_line hints;
        key = run_panel(list, buttons);
    }
    // Removed in the reverse order of creation.
    remove_button(buttons.help);
    remove_button(buttons.cancel);
    remove_button(buttons.ok);
    remove_list(list);
    remove_dialog(dialog);

    // With no adapters even Enter returns false. Otherwise selected - 1 indexes adapters, as rows
    // were built in the same order.
    if (key == key::esc || count == 0) return false;
    const serial_device_info& chosen = adapters[static_cast<std::size_t>(selected - 1)];
    // The adapter's stable path is what is saved. A failed save is shown in a panel and counts as
    // no choice.
    if (!save_com_device(port, chosen.stable_path()).ok()) {
        error_panel("Cannot Save Com Port Setting");
        return false;
    }
    return true;
}

}  // namespace eep
