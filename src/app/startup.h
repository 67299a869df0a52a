// Start-up and shutdown: the program directory, the configuration file
// "EEP.CFG", and the desktop around the main list (menu bar line, key-hint
// line, heading and STATUS box).
#pragma once

#include <string>
#include <string_view>

namespace eep {

inline constexpr const char* closing_message = "Thank-you for using Qelmar products!";

// The screen program: start-up, the command loop on file (empty: none), and
// shutdown with the closing message. Returns the process exit status: 1,
// with the reason on stderr, when there is no terminal to run on.
int run_screen_program(std::string_view file);

// The screen program on whatever screen and keyboard are installed, without
// touching the terminal: start_up, the offer of a rescue copy, the command
// loop on file (or on the rescue copy chosen), shut_down.
// Tests run the whole program with it headless.
void screen_program(std::string_view file);

// Help file path, blank tables, toolkit, desktop and STATUS box.
void start_up();
// Puts the cursor shape back and leaves an empty screen, cursor at the top
// left, for the closing message.
void shut_down();

void display_menu_bar();
void display_status_line();
void heading();
// Reads "EEP.CFG" and paints the STATUS box with the com port.
void status();
// Repaints the port name in the STATUS box from com_port.
void update_status();

// The port named by the first line of an "EEP.CFG" text, or `current` when
// the line does not name one.
int com_port_from_config(std::string_view text, int current);
// The whole text of "EEP.CFG" for a port.
std::string config_text(int port);

}  // namespace eep
