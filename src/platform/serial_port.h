// The writer box's serial port on a host tty: COM1 and COM2 mapped to
// devices, 9600 baud 8E2 raw without flow control, opened exclusively for
// one transfer and closed when the port object goes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial.h"

struct termios;

namespace eep {

// A serial device whose wait for a byte can be cut short.
class interruptible_serial_device : public serial_device {
public:
    // While set, a receive that is still waiting gives up with no byte as
    // soon as stop() is true; stop is asked at least every 50 ms.
    virtual void set_wait_breaker(std::function<bool()> stop) = 0;
};

// The device of COM1 (port 1) or COM2 (port 2): EEP_COM1 / EEP_COM2 when
// set, else /dev/ttyS0 / /dev/ttyS1. Any other port number means COM1.
std::string com_device(int port);

// The waiting time of one receive in milliseconds: a decimal number from 1
// to 600000 (EEP_SERIAL_TIMEOUT_MS); anything else gives the 1000 default.
int serial_timeout_from(std::string_view text);

// Why a port could not be opened.
struct serial_open_error {
    int error = 0;       // errno; EBUSY when another program holds the port
    std::string reason;  // in words: "Permission denied", "In use by another program"
    std::string group;   // for EACCES: the device's group, when it has a name
};

// True when standard error is a terminal, where progress can be redrawn in
// place on one line.
bool stderr_is_terminal();

// The line settings applied to a tty's settings: 9600 baud, 8 data bits,
// even parity, 2 stop bits, raw, no flow control, modem lines ignored.
void set_line_settings(termios& settings);

class serial_port final : public interruptible_serial_device {
public:
    // Opens device for this program alone; null, with error filled, when it
    // cannot be opened, is held by another program or is not a tty.
    static std::unique_ptr<serial_port> open(const std::string& device, serial_open_error& error);
    ~serial_port() override;
    serial_port(const serial_port&) = delete;
    serial_port& operator=(const serial_port&) = delete;

    // Line settings, and stale input discarded.
    void init() override;
    void send_byte(std::uint8_t byte) override;
    std::optional<std::uint8_t> receive_byte() override;
    void set_wait_breaker(std::function<bool()> stop) override;

private:
    serial_port(int fd, int timeout_ms) : fd_(fd), timeout_ms_(timeout_ms) {}
    bool fill_buffer(int wait_ms);

    int fd_;
    int timeout_ms_;
    std::function<bool()> stop_;
    // Bytes read from the device and not yet handed out.
    unsigned char buffer_[64] = {};
    std::size_t buffered_ = 0;
    std::size_t next_ = 0;
};

}  // namespace eep
