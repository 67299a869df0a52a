// A trace of the serial traffic of transfers, for finding out why one goes
// wrong: every byte sent and received and every receive that got nothing,
// one line each, led by the local time to the microsecond:
//
//   2026-12-12 16:30:01.123456 # write COM1 (/dev/ttyS0), timeout 1000 ms
//   2026-12-12 16:30:01.123501 > 02
//   2026-12-12 16:30:01.124530 < 02
//   2026-12-12 16:30:02.125000 < timeout
//   2026-12-12 16:30:02.125010 # end: Write Failed ( Time Out Error )
//
// ">" is a byte sent to the writer box, "<" a byte received from it,
// "< timeout" a receive that waited its full time for nothing and
// "< stopped" one that a key cut short; lines with "#" are notes about the
// transfer. The file is only ever appended to, a whole line per write(), so
// transfers one after another (or several programs) can share it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_io.h"
#include "platform/serial_port.h"

namespace eep {

// The trace file of a transfer: option (the --trace argument) when not
// empty, else EEP_TRACE; empty for no trace.
std::string trace_file_choice(std::string_view option);

class serial_trace {
public:
    explicit serial_trace(std::unique_ptr<appending_file> file) : file_(std::move(file)) {}

    // One line: the time, a space, text. A line that cannot be written is
    // dropped; the transfer matters more than its trace.
    void line(std::string_view text);
    void note(std::string_view text);

private:
    std::unique_ptr<appending_file> file_;
};

// The trace of one transfer into trace, appended to path (created with
// mode 0644 when missing): null when path is empty (none asked for) or the
// file cannot be opened (the failure says why; the transfer goes on
// untraced).
outcome open_trace(const std::string& path, std::shared_ptr<serial_trace>& trace);

// The device with every byte through it, and every empty receive, written
// to the trace. A wait breaker set on it reaches the device.
class traced_serial_device final : public interruptible_serial_device {
public:
    traced_serial_device(std::unique_ptr<interruptible_serial_device> device, std::shared_ptr<serial_trace> trace)
        : device_(std::move(device)), trace_(std::move(trace)) {}

    void init() override { device_->init(); }
    void send_byte(std::uint8_t byte) override;
    std::optional<std::uint8_t> receive_byte() override;
    void set_wait_breaker(std::function<bool()> stop) override;
    driver_facts facts() const override { return device_->facts(); }

private:
    std::unique_ptr<interruptible_serial_device> device_;
    std::shared_ptr<serial_trace> trace_;
    // Set when the breaker ended the current receive's wait.
    bool stopped_ = false;
};

}  // namespace eep
