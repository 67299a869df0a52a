// The writer box's serial port on a host tty: 9600 baud 8E2 raw without
// flow control, opened exclusively for one transfer, with the driver asked
// for low latency, and given back as it was found when the port object
// goes. Which device COM1 and COM2 are is platform/port_config.h.
#pragma once

#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial.h"

namespace eep {

class serial_driver;

// What the driver did when asked for low latency.
enum class low_latency_result {
    not_asked,    // not a port of this kind (a test's device)
    on,           // turned on now
    already_on,   // it was on before the port was opened
    unsupported,  // the driver has no such setting (ENOTTY, EINVAL: a pty)
    ignored,      // the driver took the request but the flag stayed off
    refused,      // the driver said no; the port works all the same
};

// What opening a port found out about its driver.
struct driver_facts {
    low_latency_result low_latency = low_latency_result::not_asked;
    std::string refusal;  // the system's reason, when refused
    // The UART type the driver reports (TIOCGSERIAL), when it reports one;
    // 0 is "unknown": a built-in port with no chip behind it, or an adapter
    // whose driver does not fill it in.
    std::optional<int> uart_type;
};

// "on", "on already", "unsupported", "ignored by the driver",
// "refused (REASON)" or "not asked", for the serial trace.
std::string low_latency_text(const driver_facts& facts);

// A serial device whose wait for a byte can be cut short.
class interruptible_serial_device : public serial_device {
public:
    // While set, a receive that is still waiting gives up with no byte as
    // soon as stop() is true; stop is asked at least every 50 ms.
    virtual void set_wait_breaker(std::function<bool()> stop) = 0;
    // What opening the device found out about its driver.
    virtual driver_facts facts() const { return {}; }
};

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
    // Opens device for this program alone, remembers its line settings and
    // asks its driver for low latency (any answer is fine); null, with
    // error filled, when it cannot be opened, is held by another program or
    // is not a tty. The driver calls go through current_serial_driver().
    static std::unique_ptr<serial_port> open(const std::string& device, serial_open_error& error);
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
