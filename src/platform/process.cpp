#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/video.h"

namespace eep {

namespace {
end_handler current_end_handler = nullptr;
restore_hook current_restore_hook = nullptr;
char final_message[512] = "";
quit_check current_quit_check = nullptr;
const char* closing_line = nullptr;

// Gives the terminal back, prints the message on the stream and exits.
[[noreturn]] void leave(int status, std::FILE* stream, const char* message) {
    if (current_end_handler != nullptr) current_end_handler(status);
    present_screen();
    run_restore_hook();
    if (message != nullptr && message[0] != '\0') {
        std::fputs(message, stream);
        std::fflush(stream);
    }
    std::exit(status);
}
}  // namespace

void set_final_message(const char* text) {
    std::snprintf(final_message, sizeof final_message, "%s", text != nullptr ? text : "");
}

end_handler set_end_handler(end_handler handler) {
    end_handler previous = current_end_handler;
    current_end_handler = handler;
    return previous;
}

void set_restore_hook(restore_hook hook) { current_restore_hook = hook; }

void run_restore_hook() {
    if (current_restore_hook != nullptr) current_restore_hook();
}

void end_program(int status) { leave(status, stderr, final_message); }

void set_quit_check(quit_check check) { current_quit_check = check; }

const char* quit_refusal() { return current_quit_check != nullptr ? current_quit_check() : nullptr; }

void set_closing_line(const char* text) { closing_line = text; }

void key_at_small_terminal(key_code key) {
    if ((key == key::ctrl_c || key == key::alt_x) && quit_refusal() == nullptr) {
        std::string line = closing_line != nullptr ? std::string(closing_line) + "\n" : std::string();
        leave(0, stdout, line.c_str());
    }
}

}  // namespace eep
