#include "app/main_screen.h"

#include <array>

#include "app/list_keys.h"
#include "app/menus.h"
#include "cua/list.h"
#include "files/open_save.h"
#include "files/table_file.h"
#include "cua/help_hook.h"
#include "stdpanel/confirm.h"
#include "tables/channel_table.h"
#include "tables/edit_panels.h"

namespace eep {

int channel_start = 1;
int channel_select = 1;

namespace {


// The keys that end the list's own loop and come back to the command loop.
constexpr key_code main_keys[] = {key::f1, key::enter, key::del, key::f10, key::alt_f, key::alt_r,
                                  key::alt_o,   key::alt_h,      key::f3,  key::f2,  key::alt_x, key::keypad_del};
// ... and those that rearrange the rows.
constexpr auto main_list_keys = with_rearranging_keys(main_keys);

constexpr int list_height = 9;

// Its bars line up with the column bars of the channel rows below it.
constexpr const char* column_header = " Channel \xB3 Recv_Frq \xB3 Send_Frq \xB3 MODE  \xB3 POWER";

int selected_slot() { return channel_select - 1; }

// Carries out one key of the command loop; true when it asks to leave.
// menu_system gives 0 only for the File menu's Exit.
bool command(key_code key) {
    switch (key) {
    case key::f1: call_help(""); break;
    case key::enter: edit_channel(selected_slot()); break;
    case key::del:
    case key::keypad_del: blank_channel(selected_slot()); break;
    case key::f2: save_file(); break;
    case key::f3: open_file(""); break;
    case key::f10: return menu_system(0) == 0;
    case key::alt_f: return menu_system(1) == 0;
    case key::alt_r: return menu_system(2) == 0;
    case key::alt_o: return menu_system(3) == 0;
    case key::alt_h: return menu_system(4) == 0;
    case key::alt_x: return true;
    default: rearrange(key, {table_id::channels, channel_start, channel_select, list_height}); break;
    }
    return false;
}

}  // namespace

void run_app(std::string_view file) {
    Dialog dialog = create_dialog(1, 1, 12, 50, filename, main_list_keys.data(),
                                  static_cast<int>(main_list_keys.size()));
    put_dialog(dialog, 1, 1, column_header);
    List list = create_list(dialog, 2, 1, list_height, 48, channel_list.data(), channel_count, &channel_start,
                            &channel_select, "");
    if (!file.empty()) open_file(file);
    while (!(command(dialog_list(list)) && are_you_sure_dialog())) {
    }
    remove_list(list);
    remove_dialog(dialog);
}

bool tables_would_be_lost() {
    return is_saved != 1 && !(is_blank_channel_list() && is_blank_call_list() && is_blank_band_list());
}

int are_you_sure_dialog() {
    if (!tables_would_be_lost()) return 1;
    if (confirmation_panel(8, "Channel Table Not Saved.  Are You Sure?") != 1) return 0;
    is_saved = 1;
    return 1;
}

}  // namespace eep
