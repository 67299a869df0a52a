// Dialogs: a window plus what a modal panel needs (cursor, insert state,
// row 24 and the critical key list), relative text output, the critical key
// list stack, two lookup helpers, and the unrecoverable-error screen.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "cua/window.h"

namespace eep {

struct dialog_handle {
    int cursor_y;
    int cursor_x;
    unsigned cursor_type;
    Window win;
    screen_element* save_line;  // row 24, or null when is_help_line is 0
    key_code* save_critical_key_list;
    int save_critical_key_count;
};
using Dialog = dialog_handle*;

// The list in force: every control's key loop ends on one of these keys.
extern key_code* critical_key_list;
extern int critical_key_count;
extern int dialog_level;
extern void* tcua_assertfail_heapspace;

Dialog create_dialog(int y, int x, int height, int width, std::string_view title, const key_code* key_list,
                     int key_count);
void remove_dialog(Dialog dialog);

// Positions are relative to the dialog's top-left frame cell.
void put_dialog(Dialog dialog, int y, int x, std::string_view text);
void center_dialog(Dialog dialog, int y, int x1, int x2, std::string_view text);
int printf_dialog(Dialog dialog, int y, int x, const char* format, ...) __attribute__((format(printf, 4, 5)));
int printf_center_dialog(Dialog dialog, int y, int x1, int x2, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

void set_critical_key_list(const key_code* list, int count);
void clear_critical_key_list();
// 1-based position of the key in the list, or 0.
int is_member(key_code key, const key_code* list, int count);
// 1-based number of the first text that begins with text, case ignored, or 0.
int find_prefix(std::string_view text, const std::string* array, int count);

inline constexpr const char* library_banner = "TAVERIN SAA/CUA Library";
inline constexpr const char* panel_banner = "Standard Panel Library";
inline constexpr const char* help_banner = "Help System";

// Shows the unrecoverable-error screen and ends the program through
// end_program; never returns.
[[noreturn]] void tcua_assertfail(const char* banner, const char* module, int line);

// Runs work, which allocates, and returns what it returns. Running out of
// memory there is unrecoverable: the program ends on the unrecoverable-error
// screen naming banner, module and line.
template <typename Work>
decltype(auto) memory_guarded(const char* banner, const char* module, int line, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        tcua_assertfail(banner, module, line);
    }
}

}  // namespace eep
