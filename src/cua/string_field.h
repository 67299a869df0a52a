// The one-line text entry field: edits the caller's text in place inside a
// fixed number of visible cells, scrolling sideways, with insert and
// overwrite typing and the rule that the first typed character replaces the
// old text. Down calls the field's down-key function (usually the history
// panel).
#pragma once

#include <string>

#include "cua/dialog.h"
#include "cua/history.h"

namespace eep {

// Called on Down with the field's text, its maximum length and its history
// (null when it has none); returns nonzero when it has changed the text.
using down_key_handler = int (*)(std::string& field, int field_size, History history);

struct string_handle {
    int y;  // screen row
    int x;  // screen column of the first cell
    int view_size;
    std::string* field;  // the caller's text
    int field_size;      // most characters the text may hold
    History history;     // or null
    down_key_handler down_key_function;  // or null
};
using String = string_handle*;

// y and x are relative to the dialog. The field is drawn at rest with the
// marker of its down-key function.
String create_string(Dialog dialog, int y, int x, int view_size, std::string& field, int field_size,
                     History history, down_key_handler down_key_function);
// Writes the key summary on row 24 (with is_help_line) and edits the text
// until a key of the critical key list, which it returns.
key_code dialog_string(String string);
// Redraws the text at rest, for a caller that has changed it.
void put_string(String string);
// Frees the handle; the image stays until the dialog goes.
void remove_string(String string);

// The editor on screen coordinates.
key_code dialog_string_help(int y, int x, int view_size, std::string& field, int field_size, History history,
                            down_key_handler down_key_function);

}  // namespace eep
