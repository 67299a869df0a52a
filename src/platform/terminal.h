// The terminal session: the program's screen, keyboard and bell on the
// user's terminal. Starting it puts the terminal into raw mode on the
// alternate screen and installs the display, keyboard and sound devices;
// every way out of the program (return from main, exit, end_program, a
// terminating or fatal signal, std::terminate) gives the terminal back.
#pragma once

namespace eep {

// Opens the controlling terminal (/dev/tty, else standard input and output
// when both are terminals) and starts the session. Returns false, with
// nothing changed, when there is no terminal.
bool start_terminal();

// Gives the terminal back and removes the devices; the program's output
// then goes to the normal screen. Safe to call when no session runs.
void stop_terminal();

}  // namespace eep
