#include "platform/terminal_sound.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/descriptor_io.h"

namespace eep {

// A bell has no pitch or length: one BEL per tone, however long it sounds.
void terminal_bell::tone(unsigned) {
    if (sounding_) return;
    sounding_ = true;
    write_fully(fd_, "\a");
}

void terminal_bell::silence() { sounding_ = false; }

// Sleeps the whole time even when a signal (a resize) interrupts it.
void terminal_bell::delay(unsigned milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) < 0 && errno == EINTR) {
    }
}

}  // namespace eep
