// The directory list: the file names of one directory in two columns of
// twelve characters inside a double-lined frame, the selected file's whole
// entry on a description line elsewhere in the dialog, and a summary on the
// frame's bottom line. The control reads no directory: the caller gives the
// entries, the directory path and a text field, and owns the two position
// numbers, so the control can be removed and made again at the same place.
// While the selection moves, the field names the selected file.
//
// Entries are texts whose first twelve characters are the file name padded
// with spaces, then a space and a description; the name ends at the first
// space. Entry numbers are 1-based; the first visible one is always odd.
// The description line shows the selected entry, or the caller's own text
// for it where the caller gives descriptions (one per entry).
#pragma once

#include <string>
#include <string_view>

#include "cua/dialog.h"
#include "cua/string_field.h"

namespace eep {

struct flist_handle {
    Window win;                // the frame; destructive
    const std::string* list;   // the caller's entries, entry 1 first
    int count;                 // 0 = none
    int* start;                // the caller's first visible entry
    int* element_selected;     // the caller's selected entry
    int info_y;                // screen row of the description line
    int info_x;                // screen column of the description line
    std::string path;          // directory path ending with a backslash
    String string;             // the caller's field that gets path and name
    const std::string* descriptions;  // the caller's, one per entry; null: the entries
};
using Flist = flist_handle*;

// A frame of height rows by 31 columns at (y, x) relative to the dialog;
// the description line at (info_y, info_x), also relative to the dialog.
Flist create_flist(Dialog dialog, int y, int x, int height, std::string_view title, std::string_view summary,
                   const std::string* list, int count, int* start, int* element_selected, int info_y, int info_x,
                   std::string_view path, String string, const std::string* descriptions = nullptr);

// Runs the key loop until a key of the critical key list in force, which it
// returns; with entries, the positions are written back.
key_code dialog_flist(Flist flist);

// Frees the handle; the frame's image stays until the dialog goes.
void remove_flist(Flist flist);

}  // namespace eep
