// The writer box's serial port as the transfers see it: a device whose
// waits can be cut short, what its driver did when asked for low latency,
// and why a port could not be opened. The port itself, on a host tty, is
// platform/serial_tty.h. Which device COM1 and COM2 are is
// platform/port_config.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/outcome.h"
#include "platform/serial.h"

namespace eep {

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
// The waiting time that EEP_SERIAL_TIMEOUT_MS sets for this process.
int serial_timeout_ms();

// How opening a port went. The reason is in words: "Permission denied",
// "In use by another program".
struct port_outcome : outcome {
    int error = 0;      // errno; EBUSY when another program holds the port
    std::string group;  // for EACCES: the device's group, when it has a name

    static port_outcome failed(int error, std::string reason, std::string group = {}) {
        return {outcome::failure(std::move(reason)), error, std::move(group)};
    }
};

// True when standard error is a terminal, where progress can be redrawn in
// place on one line.
bool stderr_is_terminal();

// Opens device into port for one transfer, as a serial_port
// (platform/serial_tty.h); fails when it cannot be opened, is held by
// another program or is not a tty.
port_outcome open_serial_port(const std::string& device, std::unique_ptr<interruptible_serial_device>& port);

}  // namespace eep
