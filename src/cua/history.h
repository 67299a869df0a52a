// Input histories: the earlier entries of one kind of text (file names,
// search texts), newest first, and the panel that offers them to a string
// field as its down-key function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eep {

// Owned by the application, one per kind of entry; it only grows.
struct history_handle {
    int count = 0;
    int max_strlen = 0;             // length of the longest entry ever added
    std::vector<std::string> list;  // newest first
};
using _history_data = history_handle;
using History = history_handle*;

// Adds text as the newest entry unless it equals the newest entry already.
void add_history(History history, std::string_view text);

// The HISTORY panel. Copies the chosen entry (at most field_size characters)
// into field and returns 1 when the user accepts one with Enter, else 0.
// A null history is offered as an empty one.
int history_panel(std::string& field, int field_size, History history);

}  // namespace eep
