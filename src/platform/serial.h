// A serial port as the radio link needs it: set up the line, send one byte,
// receive one byte within the port's waiting time.
#pragma once

#include <cstdint>
#include <optional>

namespace eep {

class serial_device {
public:
    virtual ~serial_device() = default;
    // Applies the line settings (9600 baud, 8 data bits, even parity, 2 stop
    // bits) and discards stale input.
    virtual void init() = 0;
    virtual void send_byte(std::uint8_t byte) = 0;
    // The next byte, or nothing when none came within the waiting time.
    virtual std::optional<std::uint8_t> receive_byte() = 0;
};

}  // namespace eep
