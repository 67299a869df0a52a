// The extended list box: a list box inside a full single-line frame with a
// title in its top line. It is a list_handle like any other; its window
// covers the whole frame, whose top and bottom lines light up with the focus.
#pragma once

#include <string>
#include <string_view>

#include "cua/list.h"

namespace eep {

using xlist_handle = list_handle;
using Xlist = xlist_handle*;

// A frame of height rows by width columns at (y, x), relative to the dialog,
// titled from its second column (hot-key markup allowed), and a list of
// height - 2 rows inside it.
Xlist create_xlist(Dialog dialog, int y, int x, int height, int width, std::string_view title,
                   const std::string* list, int count, int* start, int* element_selected, std::string_view initial);

// As dialog_list, with the frame's top and bottom lines in the focus colour.
key_code dialog_xlist(Xlist xlist);

void remove_xlist(Xlist xlist);

}  // namespace eep
