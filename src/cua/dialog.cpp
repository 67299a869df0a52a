#include "cua/dialog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace eep {

key_code* critical_key_list = nullptr;
int critical_key_count = 0;
int dialog_level = 0;
void* tcua_assertfail_heapspace = nullptr;

namespace {

constexpr std::size_t format_buffer_size = 256;
using format_buffer = char[format_buffer_size];

// Formats into text, cut to the buffer; returns what vsnprintf counts (an
// empty text on a format error).
int format_into(format_buffer& text, const char* format, va_list arguments) {
    const int count = std::vsnprintf(text, sizeof text, format, arguments);
    if (count < 0) text[0] = '\0';
    return count;
}

unsigned insert_state_cursor() {
    const video_data_record& adapter = video_data[video_adapter];
    return insert_status ? adapter.insert_cursor : adapter.overwrite_cursor;
}

}  // namespace

// ---- Dialogs ----

Dialog create_dialog(int y, int x, int height, int width, std::string_view title, const key_code* key_list,
                     int key_count) {
    auto* dialog = new (std::nothrow) dialog_handle{};
    if (dialog == nullptr) tcua_assertfail(library_banner, "DIALOG", __LINE__);
    dialog->cursor_y = my_wherey();
    dialog->cursor_x = my_wherex();
    dialog->cursor_type = my_getcursor();
    dialog->win = create_window(y, x, height, width, color_data.menu_border_color, color_data.menu_highlight_color,
                                color_data.menu_text_color, title, 1, 3, exploding_boxes ? 2 : 1, 0, 1);
    if (dialog_level == 0) insert_status = default_insert_mode;
    ++dialog_level;
    my_setcursor(insert_state_cursor());
    dialog->save_line = is_help_line ? get_screen(24, 0, 1, 80) : nullptr;
    dialog->save_critical_key_list = critical_key_list;
    dialog->save_critical_key_count = critical_key_count;
    set_critical_key_list(key_list, key_count);
    // Keys left of a paste were meant for the panel underneath.
    drop_pasted_keys();
    return dialog;
}

void remove_dialog(Dialog dialog) {
    if (dialog == nullptr) return;
    --dialog_level;
    if (dialog_level > 0)
        my_setcursor(dialog->cursor_type == cursor_hidden ? cursor_hidden : insert_state_cursor());
    else
        my_setcursor(dialog->cursor_type);
    remove_window(dialog->win);
    clear_critical_key_list();
    critical_key_list = dialog->save_critical_key_list;
    critical_key_count = dialog->save_critical_key_count;
    if (is_help_line) put_screen(dialog->save_line, 24, 0, 1, 80);
    free_screen(dialog->save_line);
    my_gotoyx(dialog->cursor_y, dialog->cursor_x);
    delete dialog;
    // A paste into this panel ends with it.
    drop_pasted_keys();
}

void put_dialog(Dialog dialog, int y, int x, std::string_view text) {
    put_text(dialog->win->y + y, dialog->win->x + x, text, color_data.menu_text_color, color_data.menu_bold_color);
}

void center_dialog(Dialog dialog, int y, int x1, int x2, std::string_view text) {
    center_text(dialog->win->y + y, dialog->win->x + x1, x2 - x1, text, color_data.menu_text_color,
                color_data.menu_bold_color);
}

// Both printf forms return what vsnprintf counts: the length of the whole
// formatted text, even where the 255-character buffer had to cut it.
int printf_dialog(Dialog dialog, int y, int x, const char* format, ...) {
    format_buffer text;
    va_list arguments;
    va_start(arguments, format);
    const int count = format_into(text, format, arguments);
    va_end(arguments);
    put_dialog(dialog, y, x, text);
    return count;
}

int printf_center_dialog(Dialog dialog, int y, int x1, int x2, const char* format, ...) {
    format_buffer text;
    va_list arguments;
    va_start(arguments, format);
    const int count = format_into(text, format, arguments);
    va_end(arguments);
    // The cut counts bytes, bars included, so a marked label may show fewer
    // than x2 - x1 cells.
    const int span = std::clamp(x2 - x1, 0, static_cast<int>(format_buffer_size) - 1);
    text[span] = '\0';
    center_dialog(dialog, y, x1, x2, text);
    return count;
}

// ---- Critical key lists and lookups ----

void set_critical_key_list(const key_code* list, int count) {
    // The previous list is not freed here: the dialog that opens saved it.
    if (count <= 0 || list == nullptr) {
        critical_key_list = nullptr;
        critical_key_count = 0;
        return;
    }
    critical_key_list = new (std::nothrow) key_code[count];
    if (critical_key_list == nullptr) tcua_assertfail(library_banner, "MISC", __LINE__);
    std::copy_n(list, count, critical_key_list);
    critical_key_count = count;
}

void clear_critical_key_list() {
    delete[] critical_key_list;
    critical_key_list = nullptr;
    critical_key_count = 0;
}

int is_member(key_code key, const key_code* list, int count) {
    if (list == nullptr) return 0;
    for (int i = 0; i < count; ++i)
        if (list[i] == key) return i + 1;
    return 0;
}

int find_prefix(std::string_view text, const std::string* array, int count) {
    if (array == nullptr) return 0;
    for (int i = 0; i < count; ++i)
        if (begins_ignoring_case(array[i], text)) return i + 1;
    return 0;
}

// ---- The unrecoverable-error screen ----

namespace {

// The module's file name: lower case, from after its last backslash. Kept
// in a fixed buffer: the heap may be what ran out.
struct module_name {
    char text[64];
};

module_name module_file_name(const char* module) {
    std::string_view path = module != nullptr ? module : "";
    const std::size_t slash = path.rfind('\\');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    module_name name{};
    const std::size_t length = std::min(path.size(), sizeof name.text - 1);
    for (std::size_t i = 0; i < length; ++i)
        name.text[i] = lower(path[i]);
    return name;
}

// An allocation that fails while the screen is being drawn must not bring
// us back here in a loop.
bool assertfail_active = false;

struct assertfail_guard {
    assertfail_guard() { assertfail_active = true; }
    ~assertfail_guard() { assertfail_active = false; }
};

void print_on_console(const char* banner, const char* module, int line) {
    std::fprintf(stderr, "Unrecoverable Error: \"%s Assertion Failed\"\n", banner);
    std::fprintf(stderr, "                     Module: %s, Line: %d\n", module, line);
    std::fflush(stderr);
}

void put_system_message(const char* banner, const char* module, int line) {
    ::operator delete(tcua_assertfail_heapspace);
    tcua_assertfail_heapspace = nullptr;

    constexpr int y = 8, x = 19;
    Window window = create_window(y, x, 7, 40, color_data.menu_border_color, color_data.menu_highlight_color,
                                  color_data.menu_text_color, "SYSTEM MESSAGE", 1, 3, exploding_boxes ? 2 : 1, 1, 1);
    // Destructive: removing it frees the record and leaves the picture.
    remove_window(window);

    char text[format_buffer_size];
    auto center = [&](int row, const char* message) {
        center_text(y + row, x + 1, 38, message, color_data.menu_text_color, color_data.menu_bold_color);
    };
    center(1, "Unrecoverable Error");
    std::snprintf(text, sizeof text, "\"%s Assertion Failed\"", banner);
    center(2, text);
    std::snprintf(text, sizeof text, "Module: %s, Line: %d", module, line);
    center(4, text);
}

void beep_four_times() {
    for (int i = 0; i < 4; ++i) {
        sound_tone(1000);
        delay_ms(100);
        sound_silence();
        delay_ms(100);
    }
}

}  // namespace

void tcua_assertfail(const char* banner, const char* module, int line) {
    if (banner == nullptr) banner = "";
    const module_name name = module_file_name(module);
    if (screen == nullptr || assertfail_active) {
        print_on_console(banner, name.text, line);
        end_program(3);
    }
    assertfail_guard guard;
    put_system_message(banner, name.text, line);
    my_setcursor(cursor_hidden);
    if (beep_errors) beep_four_times();
    // The screen goes with the terminal; the message stays on stderr.
    char message[256];
    std::snprintf(message, sizeof message, "Unrecoverable Error: \"%s Assertion Failed\"\n"
                  "                     Module: %s, Line: %d\n", banner, name.text, line);
    set_final_message(message);
    end_program(3);
}

}  // namespace eep
