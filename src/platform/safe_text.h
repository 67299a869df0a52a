// Text that comes from outside the program (device names, driver
// descriptions, settings files) made fit to show: it must never reach a
// terminal as a control sequence.
#pragma once

#include <string>
#include <string_view>

namespace eep {

// For a terminal stream (stderr, stdout): UTF-8 characters kept; control
// characters (C0, DEL, C1) and bytes that are not UTF-8 become '?'.
std::string printable_on_terminal(std::string_view text);

// For the screen's cells (code page 437): a UTF-8 character becomes its code
// page 437 glyph where there is one; control characters and everything
// else become '?'.
std::string printable_on_screen(std::string_view text);

}  // namespace eep
