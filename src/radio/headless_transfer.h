// The transfers without a screen, for `eep --write` and `eep --read`: the
// same page exchange and messages as the Radio menu, with progress and
// messages on a stream. No keyboard is installed, so nothing stops them but
// a failure.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "radio/transfer.h"

namespace eep {

// bar: one line redrawn in place (a terminal); lines: a line at every 10 %.
enum class progress_style { bar, lines };

// Both trace the transfer to trace_option (--trace) when it is not empty,
// else to EEP_TRACE when that is set; a trace file that cannot be opened is
// reported on err and the transfer goes on untraced.

// Writes the current tables to the radio. True when all 128 pages went
// through; otherwise the message is on err.
bool headless_write(const port_choice& port, std::ostream& err, progress_style style,
                    std::string_view trace_option = {});

// Reads the radio into the tables, which change only when all 128 pages
// arrived (true). backup_path is where the image read was saved, or empty.
bool headless_read(const port_choice& port, std::ostream& err, progress_style style, std::string& backup_path,
                   std::string_view trace_option = {});

}  // namespace eep
