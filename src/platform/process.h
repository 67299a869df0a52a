// Ending the program from deep inside it (the unrecoverable-error screen, a
// quit where the screen cannot be shown): the terminal is given back first.
// Tests install a handler that throws.
#pragma once

#include <csignal>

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

// The temporary file of a save in progress, which must not outlive the
// process when a signal ends it: the handlers of ending signals call
// remove_unfinished_file (the terminal's do), and while a file is kept here
// and SIGTERM, SIGINT, SIGHUP or SIGQUIT would simply end the process (the
// command-line options install no handlers), a handler that removes the file
// first stands in for that time. One file at a time; the path is copied
// into a fixed buffer.
void keep_unfinished_file(const char* path);
void forget_unfinished_file();
// Async-signal-safe, and does nothing when no file is kept.
void remove_unfinished_file();

// Holds back the ending signals while it lives, so that a file can be made
// and kept, or renamed and forgotten, without a signal in between.
class ending_signals_held {
public:
    ending_signals_held();
    ~ending_signals_held();
    ending_signals_held(const ending_signals_held&) = delete;
    ending_signals_held& operator=(const ending_signals_held&) = delete;

private:
    sigset_t previous_;
};

}  // namespace eep
