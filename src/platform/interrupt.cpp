#include "platform/interrupt.h"

#include <cstdio>

#include "platform/process.h"

namespace eep {

namespace {

volatile sig_atomic_t caught = 0;

void on_interrupt(int) { caught = 1; }

}  // namespace

interrupt_catcher::interrupt_catcher() {
    caught = 0;
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes carry on; a wait in poll() returns early all the
    // same, so a transfer waiting for the line sees the flag at once.
    action.sa_flags = SA_RESTART;
    installed_ = sigaction(SIGINT, &action, &previous_) == 0;
}

interrupt_catcher::~interrupt_catcher() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
    caught = 0;
}

bool interrupt_caught() { return caught != 0; }

void end_as_interrupted() {
    std::fflush(nullptr);
    act_by_default(SIGINT);
}

}  // namespace eep
