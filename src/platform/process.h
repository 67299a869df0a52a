// Ending the program from deep inside it (the unrecoverable-error screen, a
// quit where the screen cannot be shown): unsaved work is rescued, then the
// terminal is given back. Tests install a handler that throws.
#pragma once

#include <csignal>
#include <string>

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
// the request to enlarge a terminal too small for it. The note says what
// quitting would do to unsaved work, and the request shows it: nullptr when
// nothing is unsaved. The app installs it; without one nothing is unsaved.
using quit_note = const char* (*)();
void set_quit_note(quit_note note);
const char* current_quit_note();

// The line printed on standard output when the user ends the program that
// way, as after an ordinary end.
void set_closing_line(const char* text);

// A key typed while the terminal is too small for the screen. Ctrl-C and
// Alt-X end the program with status 0, unsaved work rescued first; when it
// cannot be rescued the program goes on (the note then says why). Every
// other key is dropped, since it would act on a screen the user cannot see.
void key_at_small_terminal(key_code key);

// ---- rescue ----
// Whenever the program ends without the user having chosen to drop unsaved
// work (a signal from outside, a closed terminal, an unrecoverable error, a
// quit from a terminal too small for the screen), the rescue hook keeps that
// work first. The hook writes it and fills line with what to tell on
// standard error (where it went, or why it could not be kept); it returns
// false only when unsaved work could not be kept. The app installs it.
using rescue_hook = bool (*)(std::string& line);
void set_rescue_hook(rescue_hook hook);
bool rescue_hook_installed();  // async-signal-safe

// Runs the hook, once it has succeeded never again; true when nothing is
// lost. Its line is printed on standard error by print_rescue_line, which
// every ending path calls after the terminal is given back.
bool rescue_unsaved_work();
void print_rescue_line();  // async-signal-safe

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

// Lets the signal do what it would have done without the program's handler:
// end the process, or for SIGTSTP stop it until SIGCONT. Async-signal-safe.
void act_by_default(int number);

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
