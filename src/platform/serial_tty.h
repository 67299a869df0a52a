// The writer box's serial port on a host tty: 9600 baud 8E2 raw without
// flow control, opened exclusively for one transfer, with the driver asked
// for low latency, and given back as it was found when the port object
// goes.
#pragma once

#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/serial_port.h"

namespace eep {

class serial_driver;

// The line settings applied to a tty's settings: 9600 baud, 8 data bits,
// even parity, 2 stop bits, raw, no flow control, modem lines ignored.
void set_line_settings(termios& settings);

class serial_port final : public interruptible_serial_device {
public:
    // Opens device into port for this program alone, remembers its line
    // settings and asks its driver for low latency (any answer is fine);
    // fails when it cannot be opened, is held by another program or is not
    // a tty. The driver calls go through current_serial_driver().
    static port_outcome open(const std::string& device, std::unique_ptr<serial_port>& port);
    // Puts back the line settings and the low-latency flag as they were.
    ~serial_port() override;
    serial_port(const serial_port&) = delete;
    serial_port& operator=(const serial_port&) = delete;

    // Line settings, and stale input discarded.
    void init() override;
    void send_byte(std::uint8_t byte) override;
    std::optional<std::uint8_t> receive_byte() override;
    void set_wait_breaker(std::function<bool()> stop) override;
    driver_facts facts() const override { return facts_; }

private:
    serial_port(int fd, int timeout_ms);
    void ask_for_low_latency();
    void give_back_low_latency();
    bool fill_buffer(int wait_ms);

    int fd_;
    int timeout_ms_;
    serial_driver& driver_;
    std::optional<termios> saved_settings_;
    bool turned_low_latency_on_ = false;
    driver_facts facts_;
    std::function<bool()> stop_;
    // Bytes read from the device and not yet handed out.
    unsigned char buffer_[64] = {};
    std::size_t buffered_ = 0;
    std::size_t next_ = 0;
};

}  // namespace eep
