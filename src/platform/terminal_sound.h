// The speaker on a terminal: a tone rings the bell once when it starts,
// silence ends it, and a delay really sleeps.
#pragma once

#include "platform/sound.h"

namespace eep {

class terminal_bell final : public sound_device {
public:
    // fd: where the bell character goes (the terminal's output).
    explicit terminal_bell(int fd) : fd_(fd) {}

    void tone(unsigned hertz) override;
    void silence() override;
    void delay(unsigned milliseconds) override;

private:
    int fd_;
    bool sounding_ = false;
};

}  // namespace eep
