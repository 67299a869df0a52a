#include "radio/serial_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace eep {

namespace {

std::string hex_byte(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Writes all of text, going on after a signal or a short write.
void write_fully(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::string trace_file_choice(std::string_view option) {
    if (!option.empty()) return std::string(option);
    const char* variable = std::getenv("EEP_TRACE");
    return variable != nullptr ? variable : "";
}

std::string trace_timestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto micros = duration_cast<microseconds>(time - seconds).count();
    const std::time_t whole = system_clock::to_time_t(seconds);
    std::tm local{};
    ::localtime_r(&whole, &local);
    char text[48];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%06lld", static_cast<long long>(micros));
    return text;
}

// O_NONBLOCK only for the open: a FIFO nobody reads fails at once (ENXIO)
// instead of holding the transfer up.
std::unique_ptr<serial_trace> serial_trace::open(const std::string& path, std::string& reason) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<serial_trace>(new serial_trace(fd));
}

serial_trace::~serial_trace() { ::close(fd_); }

void serial_trace::line(std::string_view text) {
    std::string whole = trace_timestamp(std::chrono::system_clock::now());
    whole += ' ';
    whole += text;
    whole += '\n';
    write_fully(fd_, whole);
}

void serial_trace::note(std::string_view text) { line("# " + std::string(text)); }

std::shared_ptr<serial_trace> open_trace(const std::string& path, std::string& reason) {
    reason.clear();
    if (path.empty()) return nullptr;
    return serial_trace::open(path, reason);
}

void traced_serial_device::send_byte(std::uint8_t byte) {
    trace_->line("> " + hex_byte(byte));
    device_->send_byte(byte);
}

std::optional<std::uint8_t> traced_serial_device::receive_byte() {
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
    device_->set_wait_breaker([this, stop = std::move(stop)] { return stopped_ = stop(); });
}

}  // namespace eep
