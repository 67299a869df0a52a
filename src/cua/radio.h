// Radio button sets: mutually exclusive choices drawn as "( ) label", the
// chosen one with a bullet. The chosen number lives in the caller's variable
// and is written back whenever a key loop ends.
#pragma once

#include "cua/dialog.h"

namespace eep {

// One choice, in the caller's array.
struct radio_handle {
    int relative_y;    // row within the set's area, 1 = its first row
    int relative_x;    // column within the area, 1 = its first column
    const char* text;  // label with hot-key markup
};
using Radio = radio_handle*;

struct radioset_handle {
    int y;  // screen row of the area
    int x;  // screen column of the area
    Radio list;  // the caller's choices, not copied
    int count;
    int* element_selected;  // the caller's chosen number, 1-based
};
using Radioset = radioset_handle*;

// y and x are relative to the dialog; fills the area and draws the choices.
Radioset create_radioset(Dialog dialog, int y, int x, int height, int width, Radio list, int count,
                         int* element_selected);
// The key (a member of the critical key list) that ended the loop.
key_code dialog_radioset(Radioset set);
// Frees the handle only.
void remove_radioset(Radioset set);

// Draws every choice in the normal look at the area's screen origin.
void put_radioset(int y, int x, Radio list, int count, int chosen);
// The key loop on bare screen coordinates.
key_code dialog_radioset_help(int y, int x, Radio list, int count, int* element_selected);

}  // namespace eep
