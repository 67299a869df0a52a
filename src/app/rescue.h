// Rescue copies: when the program ends without the user having chosen to
// drop unsaved tables (a signal from outside, a closed terminal, an
// unrecoverable error, a quit from a terminal too small for the screen),
// the tables are first written as a table file into rescue/ in the
// configuration directory; the next start offers to open the newest copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace eep {

// Sets memory aside for a rescue and installs it, and the note a terminal
// too small for the screen shows, for the program's unplanned ends.
void prepare_rescue();

// The rescue: writes unsaved tables, if any, into rescue/ and fills line
// with where they went ("eep: the unsaved tables are kept in PATH"), or why
// they could not be kept; false only then. Raises no panel.
bool rescue_tables(std::string& line);

// The note of a terminal too small for the screen: what Ctrl-C and Alt-X
// do to unsaved tables there; nullptr when nothing is unsaved.
const char* small_terminal_note();

// The name part of the rescue copy of a table titled `title`: its last
// part without extension, letters, digits, '-' and '_' only, at most 20
// characters ("HF" for "C:\HOME\ANNA\HF.TXT").
std::string rescue_name(std::string_view title);

// The newest rescue copy of tables among the files of the rescue folder
// (by modification time, then name), unless it is `seen`; empty when there
// is none to offer.
std::string rescue_copy_to_offer(const std::vector<folder_file>& files, std::string_view seen);

// At start: asks once, with the confirmation panel, whether to open the
// newest rescue copy; either answer marks it seen. Returns its path when
// the answer was Yes, else empty.
std::string offer_rescue_copy();

inline constexpr const char* rescue_question = "Open The Rescued Channel Table?";

}  // namespace eep
