// Ctrl-C during a headless write. Ending at once would leave the radio with
// part of an image and the user without a word about it, so while an
// interrupt_catcher lives SIGINT only sets a flag; the transfer looks at it
// between pages and while it waits for a byte, says what state the radio is
// in, and then ends the process as SIGINT would have.
#pragma once

#include <signal.h>

namespace eep {

// The exit status a shell reports for a process that SIGINT ended.
inline constexpr int interrupted_status = 128 + SIGINT;

class interrupt_catcher {
public:
    // Clears the flag and catches SIGINT from now on, unless SIGINT is
    // ignored (a background job): then it stays ignored.
    interrupt_catcher();
    // Puts back what SIGINT did before, and forgets a Ctrl-C caught.
    ~interrupt_catcher();
    interrupt_catcher(const interrupt_catcher&) = delete;
    interrupt_catcher& operator=(const interrupt_catcher&) = delete;

private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

// True once SIGINT arrived while the catcher that lives now was installed.
bool interrupt_caught();

// Ends the process by SIGINT with its default action, so that a shell
// running a loop of commands stops as well (it would carry on after an
// ordinary exit with status 130). Returns only if SIGINT cannot end the
// process.
void end_as_interrupted();

}  // namespace eep
