// The main screen: the dialog holding the list of the 100 memory channels and
// the command loop that runs the program.
#pragma once

#include <string_view>

namespace eep {

// First visible and selected row of the channel list, 1-based; kept for the
// whole run.
extern int channel_start;
extern int channel_select;

// Creates the main screen, opens file if given (non-empty), runs the command
// loop until the user leaves, and removes the main screen.
void run_app(std::string_view file);

// 1 when the current tables may be dropped, 0 when the user keeps them.
int are_you_sure_dialog();

// True while leaving would drop changes: the exit question would be asked.
bool tables_would_be_lost();

}  // namespace eep
