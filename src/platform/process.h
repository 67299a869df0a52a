// Ending the program from deep inside it (the unrecoverable-error screen, a
// quit where the screen cannot be shown): the terminal is given back first.
// Tests install a handler that throws.
#pragma once

#include "platform/keyboard.h"

namespace eep {

using end_handler = void (*)(int status);

// Installs the handler end_program calls; returns the previous one. A
// handler that returns makes end_program exit the process.
end_handler set_end_handler(end_handler handler);

// Called to give the terminal back before the process ends.
using restore_hook = void (*)();
void set_restore_hook(restore_hook hook);
void run_restore_hook();

// A last message printed on stderr after the terminal is given back, so that
// what the full screen showed is still readable once it is gone. Kept in a
// fixed buffer: the heap may be what ran out.
void set_final_message(const char* text);

[[noreturn]] void end_program(int status);

// Ending the program where the screen cannot be shown: Ctrl-C and Alt-X at
// the request to enlarge a terminal too small for it. The check answers
// whether that may happen now: nullptr when nothing would be lost, else the
// reason, which the request shows. The app installs it; without one the
// program may end.
using quit_check = const char* (*)();
void set_quit_check(quit_check check);
const char* quit_refusal();

// The line printed on standard output when the user ends the program that
// way, as after an ordinary end.
void set_closing_line(const char* text);

// A key typed while the terminal is too small for the screen. Ctrl-C and
// Alt-X end the program with status 0 when the check allows; every key is
// then dropped, since it would act on a screen the user cannot see.
void key_at_small_terminal(key_code key);

}  // namespace eep
