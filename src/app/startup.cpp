#include "app/startup.h"

#include <iostream>

#include "app/main_screen.h"
#include "app/rescue.h"
#include "cua/help_hook.h"
#include "cua/screen.h"
#include "cua/window.h"
#include "files/open_save.h"
#include "help/help.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/program_paths.h"
#include "platform/terminal.h"
#include "radio/serial_link.h"
#include "stdpanel/cerror.h"
#include "tables/channel_table.h"

namespace eep {

namespace {

constexpr std::string_view config_prefix = "Default Com Port: COM";

constexpr const char* menu_bar_text = "  |F|ile  |R|adio  |O|ptions  |H|elp";
constexpr const char* key_hint_text =
    " |F1| Help  |F2| Save  |F3| Open  |Del| Blank Channel  |\x11\xC4\xD9| Edit  |Alt-X| Exit  |F10| Menu";

constexpr std::uint8_t desktop_char = 0xB0;  // light shade
constexpr std::uint8_t heading_mark = 0x09;  // small circle
constexpr const char* maker_notice = "Copyright (C) The EEP developers";

constexpr int box_single = 1;
constexpr int box_double = 2;
constexpr int full_frame = 1;

unsigned remembered_cursor_shape = 0;

// A framed box painted onto the desktop for good: the window keeps nothing
// of what it covers and is released at once.
void paint_box(int y, int x, int height, int width, int style, std::uint8_t frame, std::uint8_t fill,
               std::string_view title) {
    remove_window(create_window(y, x, height, width, frame, frame, fill, title, 1, style, full_frame, 1, 0));
}

// Paints a whole row in the menu text colour with a marked-up text.
void paint_line(int y, std::string_view text) {
    put_area(y, 0, 1, screen_columns, 3, ' ', color_data.menu_text_color);
    put_text(y, 0, text, color_data.menu_text_color, color_data.menu_bold_color);
}

void read_config() {
    std::string text;
    if (read_whole_file(default_dir("EEP.CFG"), text).ok()) com_port = com_port_from_config(text, com_port);
}

}  // namespace

int com_port_from_config(std::string_view text, int current) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.starts_with(config_prefix)) return current;
    return line.size() > config_prefix.size() && line[config_prefix.size()] == '2' ? 2 : 1;
}

// Ended as this platform ends text lines, with LF; the reader takes CR LF
// as well.
std::string config_text(int port) { return std::string(config_prefix) + (port == 2 ? "2" : "1") + "\n"; }

void display_menu_bar() { paint_line(0, menu_bar_text); }

void display_status_line() { paint_line(24, key_hint_text); }

void heading() {
    const std::uint8_t attr = color_data.menu_highlight_color;
    paint_box(15, 17, 8, 44, box_double, attr, attr, "");
    for (int y : {16, 21})
        for (int x : {18, 59}) put_char(y, x, heading_mark, attr);
    put_text(16, 26, "EEPROM Programmer Software", attr, attr);
    put_text(17, 27, "For EEPROM Writer PGM-6", attr, attr);
    put_text(19, 28, "Version 1.00 (QM-358)", attr, attr);
    put_text(21, 20, maker_notice, attr, attr);
}

void status() {
    read_config();
    paint_box(4, 58, 3, 16, box_single, color_data.menu_border_color, color_data.menu_text_color, "STATUS");
    put_text(5, 59, "Com Port: ", color_data.menu_text_color, color_data.menu_text_color);
    update_status();
}

void update_status() {
    const std::uint8_t attr = color_data.menu_bold_color;
    put_text(5, 69, com_port == 2 ? "COM2" : "COM1", attr, attr);
}

void start_up() {
    help_file = default_dir("QELMR358.HLP");
    new_channel_list();
    new_band_list();
    new_call_list();
    init_tcua(2, 0);  // detect colour or monochrome; this program paints its own row 24
    exploding_boxes = 0;
    install_critical_error_panel();  // disk not ready, write protect and the like
    prepare_rescue();  // unsaved tables outlive a signal, a lost terminal or an unrecoverable error
    set_closing_line(closing_message);
    set_help_hook(help_system);  // F1 inside toolkit controls
    set_open_save_hooks(are_you_sure_dialog, update_status);
    remembered_cursor_shape = my_getcursor();
    clear_screen(desktop_char, reverse_attribute(color_data.menu_highlight_color));
    display_menu_bar();
    display_status_line();
    heading();
    status();
}

void shut_down() {
    my_setcursor(remembered_cursor_shape);
    clear_screen(' ', 0x07);
    my_gotoyx(0, 0);
}

void screen_program(std::string_view file) {
    start_up();
    const std::string rescued = offer_rescue_copy();
    run_app(rescued.empty() ? file : std::string_view(rescued));
    shut_down();
}

int run_screen_program(std::string_view file) {
    if (!start_terminal()) {
        std::cerr << "eep: no terminal: the screen program needs one (/dev/tty, or standard input and output "
                     "on a terminal); see eep --help for the options that run without one\n";
        return 1;
    }
    screen_program(file);
    present_screen();  // the empty screen, before the terminal is given back
    stop_terminal();
    std::cout << closing_message << std::endl;
    return 0;
}

}  // namespace eep
