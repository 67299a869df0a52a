// List boxes: the caller's array of text rows shown a window's height at a
// time, with a selection moved by the cursor keys or by typing the beginning
// of a row. The list never owns its rows or its two position numbers; it
// reads and writes the caller's, so a list removed and created again comes
// back at the same place.
//
// Row numbers are 1-based. A count of 0 shows "(none available)"; a count of
// -1 marks a list that has nothing to show at all (an unreadable directory).
#pragma once

#include <string>
#include <string_view>

#include "cua/dialog.h"

namespace eep {

struct list_handle {
    Window win;  // destructive, side edges only; its interior holds the rows
    const std::string* list;  // the caller's rows, element 1 first
    int count;                // 0 empty, -1 unavailable
    int* start;               // the caller's first visible row
    int* element_selected;    // the caller's selected row
    int view_x;  // characters typed ahead at creation; seeds the first loop only
};
using List = list_handle*;

// Positions are relative to the dialog. The list's rows take screen rows
// Y + y to Y + y + height - 1; its edges are columns X + x and
// X + x + width - 1, so the rows' text is width - 2 columns wide. initial is
// typed ahead before the list is drawn (may be empty).
List create_list(Dialog dialog, int y, int x, int height, int width, const std::string* list, int count, int* start,
                 int* element_selected, std::string_view initial);

// Runs the list's key loop until a key of the critical key list in force;
// returns that key, with the caller's positions written back.
key_code dialog_list(List list);

// Frees the handle. The list's image stays until the dialog is removed.
void remove_list(List list);

// Redraws the rows at screen row y, text column x, height rows of width
// characters, with the selected row and its marker highlighted.
void put_list(int y, int x, int height, int width, const std::string* list, int count, int start, int selected);

// The key loop on bare screen coordinates (y, x, height, width as put_list);
// n is the number of characters of the selected row already typed ahead.
key_code dialog_list_help(int y, int x, int height, int width, const std::string* list, int count, int* start,
                          int* element_selected, int n);

}  // namespace eep
