#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/video.h"

namespace eep {

namespace {
end_handler current_end_handler = nullptr;
restore_hook current_restore_hook = nullptr;
char final_message[512] = "";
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

void end_program(int status) {
    if (current_end_handler != nullptr) current_end_handler(status);
    present_screen();
    run_restore_hook();
    if (final_message[0] != '\0') {
        std::fputs(final_message, stderr);
        std::fflush(stderr);
    }
    std::exit(status);
}

}  // namespace eep
