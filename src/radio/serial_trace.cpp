/*
 * Writes each byte through a traced device as a time-stamped line, "> XX" when sent and "< XX"
 * when received, and writes an empty receive as "< timeout" or, when the wait breaker ended it, "<
 * stopped". The wrapper learns of a stop by wrapping the breaker so that each verdict it gives is
 * also kept in stopped_.
 */
#include "radio/serial_trace.h"

#include <cstdio>

#include "platform/environment.h"
#include "platform/local_time.h"

namespace eep {

namespace {

// Two upper-case hex digits and the terminator fill the three-character buffer exactly: 10 gives
// "0A".
std::string hex_byte(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace

std::string trace_file_choice(std::string_view option) {
    if (!option.empty()) return std::string(option);
    return environment_value("EEP_TRACE");
}

void serial_trace::line(std::string_view text) {
    std::string whole = log_time_now();
    whole += ' ';
    whole += text;
    whole += '\n';
    file_->append(whole);
}

void serial_trace::note(std::string_view text) { line("# " + std::string(text)); }

outcome open_trace(const std::string& path, std::shared_ptr<serial_trace>& trace) {
    trace.reset();
    if (path.empty()) return {};
    std::unique_ptr<appending_file> file;
    const outcome opened = appending_file::open(path, file);
    if (opened.ok()) trace = std::make_shared<serial_trace>(std::move(file));
    return opened;
}

void traced_serial_device::send_byte(std::uint8_t byte) {
    trace_->line("> " + hex_byte(byte));
    device_->send_byte(byte);
}

std::optional<std::uint8_t> traced_serial_device::receive_byte() {
    // Cleared before every receive so that a stop during an earlier wait cannot label this one.
    stopped_ = false;
    std::optional<std::uint8_t> byte = device_->receive_byte();
    if (byte) {
        trace_->line("< " + hex_byte(*byte));
    } else {
        trace_->line(stopped_ ? "< stopped" : "< timeout");
    }
    return byte;
}

// The breaker is wrapped so that a receive cut short can be told from a
// time-out.
void traced_serial_device::set_wait_breaker(std::function<bool()> stop) {
    if (!stop) {
        device_->set_wait_breaker(nullptr);
        return;
    }
    // The lambda stores every verdict of stop, so after a wait stopped_ holds the last one; it
    // captures this, so the inner device must not call it once the wrapper is gone.
    device_->set_wait_breaker([this, stop = std::move(stop)] { return stopped_ = stop(); });
}

}  // namespace eep
