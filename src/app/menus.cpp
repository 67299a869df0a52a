#include "app/menus.h"

#include <array>
#include <iterator>
#include <memory>

#include "app/main_screen.h"
#include "app/options.h"
#include "cua/menu.h"
#include "cua/screen.h"
#include "cua/window.h"
#include "files/open_save.h"
#include "cua/help_hook.h"
#include "radio/transfer.h"
#include "tables/channel_table.h"
#include "tables/undo.h"

namespace eep {

namespace {


// Result codes of the menu items.
enum : int {
    new_result = 10,
    open_result = 11,
    save_result = 12,
    saveas_result = 13,
    exit_result = 14,
    read_result = 20,
    write_result = 21,
    com_port_result = 30,
    call_channel_result = 31,
    send_range_result = 32,
    help_on_help_result = 40,
    contents_result = 41,
    index_result = 42,
};

// The selector takes the tables by non-const pointer but never writes them.
menu_handle bar_menu[] = {
    {0, 2, "|F|ile", "", key::alt_f, 0, 0, "File management commands."},
    {0, 8, "|R|adio", "", key::alt_r, 0, 0, "Radio interface commands."},
    {0, 15, "|O|ptions", "", key::alt_o, 0, 0, "Set defaults for the EEP software package."},
    {0, 24, "|H|elp", "", key::alt_h, 0, 0, "Access online help."},
};

menu_handle file_menu[] = {
    {2, 2, "|N|ew", "", key::alt_n, 0, new_result, "Create a new channel table."},
    {3, 2, "|O|pen...", "<F3>", key::alt_o, key::f3, open_result, "Locate and open a channel table."},
    {4, 2, "|S|ave", "<F2>", key::alt_s, key::f2, save_result, "Save the current channel table."},
    {5, 2, "Save |a|s...", "", key::alt_a, 0, saveas_result, "Save the current channel table under a new name."},
    {6, 2, "", "", 0, 0, 0, ""},
    {7, 2, "E|x|it", "<ALT-X>", key::alt_x, key::alt_x, exit_result, "Exit the EEP software package and return to DOS."},
};

menu_handle radio_menu[] = {
    {2, 8, "|R|ead", "", key::alt_r, 0, read_result, "Read all channels from the radio into the channel table."},
    {3, 8, "|W|rite", "", key::alt_w, 0, write_result, "Write all channels from the channel table to the radio."},
};

menu_handle option_menu[] = {
    {2, 15, "|C|om Port...", "", key::alt_c, 0, com_port_result, "Specify the com port that the PGM-6 is connected to."},
    {3, 15, "C|a|ll Channel...", "", key::alt_a, 0, call_channel_result, "Specify Call Channel for the radio."},
    {4, 15, "Send |R|ange...", "", key::alt_r, 0, send_range_result, "Specify the range of send frequency in sending."},
};

menu_handle help_menu[] = {
    {2, 24, "|H|elp on Help", "", key::alt_h, 0, help_on_help_result, "Explain the online help system."},
    {3, 24, "|T|able of Contents", "", key::alt_t, 0, contents_result, "Show the table of contents for the online help."},
    {4, 24, "|I|ndex", "", key::alt_i, 0, index_result, "Show the index for the online help."},
};

// A pull-down window and what its selector runs on. The name prefixes the
// help chapter of F1 on an item.
struct pull_down {
    int top;
    int left;
    int height;
    int width;  // of the item labels
    Menu items;
    int count;
    const char* name;
};

constexpr int menu_count(const auto& table) { return static_cast<int>(std::size(table)); }

const pull_down file_pull_down{1, 0, 8, 12, file_menu, menu_count(file_menu), "FILE_MENU"};
const pull_down radio_pull_down{1, 6, 4, 5, radio_menu, menu_count(radio_menu), "RADIO_MENU"};
const pull_down option_pull_down{1, 13, 5, 15, option_menu, menu_count(option_menu), "OPTION_MENU"};
const pull_down help_pull_down{1, 22, 5, 17, help_menu, menu_count(help_menu), "HELP_MENU"};

int run_pull_down(const pull_down& menu) {
    Window window = create_menu(menu.top, menu.left, menu.height, menu.width, menu.items, menu.count);
    const int result = dialog_selector(menu.items, menu.count, menu.width, menu.name);
    remove_window(window);
    return result;
}

// ---- The bar ----

constexpr int bar_count = menu_count(bar_menu);

// Each bar item's pull-down, in bar order.
constexpr std::array<int (*)(), bar_count> bar_pull_downs = {
    dialog_file_menu, dialog_radio_menu, dialog_options_menu, dialog_help_menu};

// Bar positions are 0-based here; the callers number the items from 1.
int previous_bar_item(int index) { return (index + bar_count - 1) % bar_count; }
int next_bar_item(int index) { return (index + 1) % bar_count; }

int bar_width(int index) { return text_length(bar_menu[index].text); }

void highlight_bar_item(int index) {
    const menu_handle& item = bar_menu[index];
    select_menu_item(item.y, item.x, bar_width(index));
}

void unhighlight_bar_item(int index) {
    const menu_handle& item = bar_menu[index];
    put_menu_item(item.y, item.x, bar_width(index), item.text, item.hot_key);
}

// The bar item whose key1 is key (typed letters count as Alt-letters), or -1.
int bar_item_for(key_code key) {
    if (my_isalpha(key)) key = static_cast<key_code>(toalt(key));
    for (int i = 0; i < bar_count; ++i)
        if (bar_menu[i].key1 == key) return i;
    return -1;
}

// The bar with no menu open. Returns the item whose menu is to open, or -1
// when the user left with Esc.
int run_bar(int index) {
    for (;;) {
        const menu_handle& item = bar_menu[index];
        highlight_bar_item(index);
        put_menu_status_line(item.status_line);
        const key_code key = my_getch_at(item.y, item.x);
        unhighlight_bar_item(index);

        switch (key) {
        case key::esc: return -1;
        case key::enter: case key::down: case key::grey_down: return index;
        case key::f1: call_help("MENU"); break;
        case key::left: case key::grey_left: index = previous_bar_item(index); break;
        case key::right: case key::grey_right: index = next_bar_item(index); break;
        default:
            if (const int chosen = bar_item_for(key); chosen >= 0) return chosen;
        }
    }
}

// Opens the pull-downs from index on, following Left and Right across the
// bar, until an item is chosen or Esc leaves the menus altogether.
int run_pull_downs(int index) {
    for (;;) {
        highlight_bar_item(index);
        const int result = bar_pull_downs[static_cast<std::size_t>(index)]();
        unhighlight_bar_item(index);

        switch (result) {
        case menu_left: index = previous_bar_item(index); break;
        case menu_right: index = next_bar_item(index); break;
        default: return result;
        }
    }
}

// ---- Commands ----

// New drops only the memory channels; the call channel and the send ranges
// stay, yet the tables count as saved afterwards. Undo stops here in both
// lists.
void new_command() {
    if (are_you_sure_dialog() != 1) return;
    new_channel_list();
    forget_changes();
}

struct menu_command {
    int result;
    void (*run)();
};

const menu_command commands[] = {
    {new_result, new_command},
    {open_result, [] { open_file(""); }},
    {save_result, save_file},
    {saveas_result, saveas_file},
    {read_result, read_all},
    {write_result, write_all},
    {com_port_result, com_port_panel},
    {call_channel_result, call_option},
    {send_range_result, band_option},
    {help_on_help_result, [] { call_help("HYPE^*"); }},
    {contents_result, [] { call_help("*"); }},
    {index_result, [] { call_help("INDEX"); }},
};

void run_command(int result) {
    for (const menu_command& command : commands)
        if (command.result == result) command.run();
}

// Row 24 as it was before the menus wrote their status texts over it.
using saved_cells = std::unique_ptr<screen_element, decltype(&free_screen)>;

saved_cells save_status_row() { return {get_screen(24, 0, 1, screen_columns), free_screen}; }

}  // namespace

int menu_system(int item) {
    saved_cells status_row = save_status_row();
    const int result = dialog_menu_bar(item);
    // The command starts on the main screen with its own key-hint line.
    put_screen(status_row.get(), 24, 0, 1, screen_columns);
    if (result == exit_result) return 0;
    run_command(result);
    return 1;
}

int dialog_menu_bar(int item) {
    int index = item - 1;
    if (index < 0 || index >= bar_count) {
        index = run_bar(0);
        if (index < 0) return menu_escape;
    }
    return run_pull_downs(index);
}

int dialog_file_menu() { return run_pull_down(file_pull_down); }
int dialog_radio_menu() { return run_pull_down(radio_pull_down); }
int dialog_options_menu() { return run_pull_down(option_pull_down); }
int dialog_help_menu() { return run_pull_down(help_pull_down); }

}  // namespace eep
