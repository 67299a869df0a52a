// Start-up and shutdown: the program directory, the configuration file
// "EEP.CFG", and the desktop around the main list (menu bar line, key-hint
// line, heading and STATUS box).
#pragma once

#include <string>
#include <string_view>

namespace eep {

// The screen program: start-up, the command loop on file (empty: none), and
// shutdown with the closing message. Returns the process exit status.
int run_screen_program(std::string_view file);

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
