// The transfers without a screen, for `eep --write` and `eep --read`: the
// same page exchange and messages as the Radio menu, with progress and
// messages on a stream. No keyboard is installed; what stops them besides a
// failure is Ctrl-C, while the command line catches it
// (platform/interrupt.h), and a read's wait for the radio running out.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "radio/transfer.h"

namespace eep {

// bar: one line redrawn in place (a terminal); lines: a line at every 10 %.
enum class progress_style { bar, lines };

enum class transfer_end {
    done,
    failed,       // the message is on err
    interrupted,  // Ctrl-C was caught
};

// How long a read waits for the radio to send a page, the first one (after
// PTT) and each next; zero waits without limit.
using wait_time = std::chrono::seconds;
inline constexpr wait_time no_wait_limit{0};

// Both trace the transfer to trace_option (--trace) when it is not empty,
// else to EEP_TRACE when that is set; a trace file that cannot be opened is
// reported on err and the transfer goes on untraced.

// Writes the current tables to the radio. Interrupted, it says on err that
// the radio holds a partial image that must be written again.
transfer_end headless_write(const port_choice& port, std::ostream& err, progress_style style,
                            std::string_view trace_option = {});

// Reads the radio into the tables, which change only when all 128 pages
// arrived (done). backup_path is where the image read was saved, or empty.
// When no page came within the wait, err says so and the read failed. An
// interrupted read says nothing: the caller knows what was going on.
transfer_end headless_read(const port_choice& port, std::ostream& err, progress_style style,
                           std::string& backup_path, std::string_view trace_option = {},
                           wait_time wait = no_wait_limit);

// The clock a read's wait is measured by. Tests install one whose time they
// move; an empty clock brings back the steady clock.
using wait_clock = std::function<std::chrono::steady_clock::time_point()>;
void set_wait_clock(wait_clock clock);

}  // namespace eep
