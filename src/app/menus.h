// The menu bar and its four pull-down menus, and the commands they carry out.
#pragma once

namespace eep {

// item 0 activates the bar with no menu open (so does any item outside
// 1-4); 1-4 open File, Radio, Options or Help at once. Returns 0 when the
// user chose Exit, else 1.
int menu_system(int item);
// The chosen item's result code, or -1 when the user left with Esc.
int dialog_menu_bar(int item);
// An item's result code, -1 for Esc, -2 for Left, -3 for Right.
int dialog_file_menu();
int dialog_radio_menu();
int dialog_options_menu();
int dialog_help_menu();

}  // namespace eep
