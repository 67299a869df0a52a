// Ending the program from deep inside it (the unrecoverable-error screen):
// the terminal is given back first. Tests install a handler that throws.
#pragma once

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

}  // namespace eep
