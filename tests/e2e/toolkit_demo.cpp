// The toolkit on the real terminal session, for the end-to-end test of the
// windows, dialogs, list box, string field and error panel: one panel with
// a list of rows and a text field, run by a small focus loop.
//   Tab, Shift-Tab   move between the list and the field
//   Enter            on the list: the INNER dialog shows the selected row
//                    until Esc; on the field: keeps the text in the history
//                    (Down in the field offers it) and goes back to the list
//   F5               the error panel
//   Esc, Alt-X       stop the session and print what the keys left behind
//
// Usage: toolkit_demo [--exploding] [PID-FILE]
// The process id goes to PID-FILE once the panel is drawn.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "cua/dialog.h"
#include "cua/history.h"
#include "cua/list.h"
#include "cua/screen.h"
#include "cua/string_field.h"
#include "platform/terminal.h"
#include "stdpanel/error.h"

namespace {

using namespace eep;

constexpr std::array<key_code, 6> outer_keys{key::tab, key::shift_tab, key::enter, key::f5, key::esc, key::alt_x};
constexpr std::array<key_code, 1> inner_keys{key::esc};

constexpr int field_size = 40;

void paint_desktop() {
    clear_screen(0xB0, 0x17);  // ░
    put_area(0, 0, 1, screen_columns, 3, ' ', color_data.menu_text_color);
    put_text(0, 1, "TOOLKIT DEMO", color_data.menu_text_color, color_data.menu_text_color);
}

// The nested dialog: it stays until Esc, whatever else is typed.
void show_row(const std::string& row) {
    Dialog inner = create_dialog(8, 24, 7, 32, "INNER", inner_keys.data(), static_cast<int>(inner_keys.size()));
    my_setcursor(cursor_hidden);
    printf_center_dialog(inner, 2, 1, 31, "Selected: %s", row.c_str());
    center_dialog(inner, 4, 1, 31, "<Esc> closes");
    while (my_getch() != key::esc) {
    }
    remove_dialog(inner);
}

struct outer_panel {
    std::array<std::string, 20> rows;
    int start = 1;
    int selected = 1;
    std::string call;
    history_handle calls;
};

enum class focus { list, field };

// Runs the panel until Esc or Alt-X.
void run_outer(outer_panel& panel) {
    Dialog outer = create_dialog(3, 8, 17, 64, "OUTER", outer_keys.data(), static_cast<int>(outer_keys.size()));
    put_dialog(outer, 1, 3, "Rows");
    List list = create_list(outer, 2, 2, 12, 16, panel.rows.data(), static_cast<int>(panel.rows.size()), &panel.start,
                            &panel.selected, "");
    put_dialog(outer, 1, 22, "Call");
    String field = create_string(outer, 2, 22, 24, panel.call, field_size, &panel.calls, history_panel);
    put_dialog(outer, 14, 2, "ESC cell:");
    put_char(outer->win->y + 14, outer->win->x + 12, 0x1B, color_data.menu_text_color);
    put_dialog(outer, 15, 2, "Tab field  Enter open/keep  F5 error  Esc quit");

    focus on = focus::list;
    for (bool running = true; running;) {
        key_code key = on == focus::list ? dialog_list(list) : dialog_string(field);
        switch (key) {
        case key::tab:
        case key::shift_tab: on = on == focus::list ? focus::field : focus::list; break;
        case key::enter:
            if (on == focus::list) {
                show_row(panel.rows[static_cast<std::size_t>(panel.selected - 1)]);
            } else {
                add_history(&panel.calls, panel.call);
                on = focus::list;
            }
            break;
        case key::f5: error_panel("Something went wrong"); break;
        default: running = false; break;  // Esc or Alt-X
        }
    }
    remove_string(field);
    remove_list(list);
    remove_dialog(outer);
}

void write_pid(const char* path) {
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", static_cast<int>(getpid()));
        std::fclose(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    exploding_boxes = 0;
    const char* pid_file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--exploding")
            exploding_boxes = 1;
        else
            pid_file = argv[i];
    }
    if (!start_terminal()) {
        std::fputs("toolkit_demo: no terminal\n", stderr);
        return 2;
    }
    init_tcua(2, 1);
    paint_desktop();
    if (pid_file != nullptr) write_pid(pid_file);

    outer_panel panel;
    for (std::size_t i = 0; i < panel.rows.size(); ++i) panel.rows[i] = (i < 10 ? "ROW 0" : "ROW ") + std::to_string(i);
    run_outer(panel);

    stop_terminal();
    std::printf("FIELD=%s ROW=%d %s\n", panel.call.c_str(), panel.selected,
                panel.rows[static_cast<std::size_t>(panel.selected - 1)].c_str());
    return 0;
}
