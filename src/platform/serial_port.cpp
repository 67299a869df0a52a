#include "platform/serial_tty.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/environment.h"
#include "platform/serial_driver.h"

namespace eep {

namespace {

constexpr int default_timeout_ms = 1000;
constexpr int longest_timeout_ms = 600000;
// How often a breaker is asked while a receive waits: a key must stop a
// read that waits for the radio within 0.2 s.
constexpr int breaker_slice_ms = 50;

// The name of the group that owns the device, or empty.
std::string device_group(const std::string& device) {
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) return "";
    const group* entry = ::getgrgid(status.st_gid);
    return entry != nullptr && entry->gr_name != nullptr ? entry->gr_name : "";
}

port_outcome failure_opening(int code, const std::string& device) {
    if (code == EBUSY) return port_outcome::failed(code, "In use by another program");
    if (code == ENOTTY) return port_outcome::failed(code, "Not a serial port");
    return port_outcome::failed(code, std::strerror(code), code == EACCES ? device_group(device) : "");
}

void close_quietly(int fd) {
    int saved = errno;
    ::close(fd);
    errno = saved;
}

bool means_unsupported(int error) { return error == ENOTTY || error == EINVAL; }

}  // namespace

std::string low_latency_text(const driver_facts& facts) {
    switch (facts.low_latency) {
    case low_latency_result::on: return "on";
    case low_latency_result::already_on: return "on already";
    case low_latency_result::unsupported: return "unsupported";
    case low_latency_result::ignored: return "ignored by the driver";
    case low_latency_result::refused: return "refused (" + facts.refusal + ")";
    case low_latency_result::not_asked: break;
    }
    return "not asked";
}

int serial_timeout_from(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, value);
    if (text.empty() || problem != std::errc() || stop != end || value < 1 || value > longest_timeout_ms) {
        return default_timeout_ms;
    }
    return value;
}

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void set_line_settings(termios& settings) {
    ::cfmakeraw(&settings);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARODD | CRTSCTS);
    settings.c_cflag |= CS8 | PARENB | CSTOPB | CLOCAL | CREAD;
    // Reads happen only after poll() saw input, so they never wait.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
}

int serial_timeout_ms() { return serial_timeout_from(environment_value("EEP_SERIAL_TIMEOUT_MS")); }

port_outcome open_serial_port(const std::string& device, std::unique_ptr<interruptible_serial_device>& port) {
    std::unique_ptr<serial_port> opened;
    const port_outcome opening = serial_port::open(device, opened);
    port = std::move(opened);
    return opening;
}

// The lock comes before TIOCEXCL: a port that another program holds must
// not be made exclusive under it.
port_outcome serial_port::open(const std::string& device, std::unique_ptr<serial_port>& port) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure_opening(errno, device);
    int problem = 0;
    if (!::isatty(fd)) {
        problem = ENOTTY;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? EBUSY : errno;
    } else if (::ioctl(fd, TIOCEXCL) != 0) {
        problem = errno;
    } else {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) problem = errno;
    }
    if (problem != 0) {
        close_quietly(fd);
        return failure_opening(problem, device);
    }
    port.reset(new serial_port(fd, serial_timeout_ms()));
    port->ask_for_low_latency();
    return {};
}

serial_port::serial_port(int fd, int timeout_ms)
    : fd_(fd), timeout_ms_(timeout_ms), driver_(current_serial_driver()) {
    termios settings{};
    if (driver_.get_termios(fd_, settings) == 0) saved_settings_ = settings;
}

serial_port::~serial_port() {
    give_back_low_latency();
    if (saved_settings_) driver_.set_termios(fd_, *saved_settings_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

// The protocol waits for an answer to every byte, so an adapter that holds
// received bytes back for its latency timer (16 ms on FTDI chips) would
// make a write several times slower than the wire. The whole serial_struct
// goes back with only the flag changed; a driver that refuses costs nothing.
void serial_port::ask_for_low_latency() {
    serial_struct info{};
    int problem = driver_.get_serial(fd_, info);
    if (problem == 0) {
        facts_.uart_type = info.type;
        if ((info.flags & ASYNC_LOW_LATENCY) != 0) {
            facts_.low_latency = low_latency_result::already_on;
            return;
        }
        info.flags |= ASYNC_LOW_LATENCY;
        problem = driver_.set_serial(fd_, info);
    }
    if (problem != 0) {
        facts_.low_latency = means_unsupported(problem) ? low_latency_result::unsupported : low_latency_result::refused;
        if (!means_unsupported(problem)) facts_.refusal = std::strerror(problem);
        return;
    }
    serial_struct now{};
    const bool took = driver_.get_serial(fd_, now) == 0 && (now.flags & ASYNC_LOW_LATENCY) != 0;
    facts_.low_latency = took ? low_latency_result::on : low_latency_result::ignored;
    turned_low_latency_on_ = took;
}

// Only the flag is put back, on what the driver holds now.
void serial_port::give_back_low_latency() {
    if (!turned_low_latency_on_) return;
    serial_struct info{};
    if (driver_.get_serial(fd_, info) != 0) return;
    info.flags &= ~ASYNC_LOW_LATENCY;
    driver_.set_serial(fd_, info);
}

void serial_port::init() {
    termios settings{};
    if (driver_.get_termios(fd_, settings) == 0) {
        set_line_settings(settings);
        driver_.set_termios(fd_, settings);
    }
    ::tcflush(fd_, TCIFLUSH);
    buffered_ = next_ = 0;
}

// Nothing is examined: a byte that does not go out shows up as a missing
// answer.
void serial_port::send_byte(std::uint8_t byte) {
    write_fully(fd_, std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

// Waits up to wait_ms for input and reads what came. A device that has hung
// up reports input at once without giving any: the wait is then slept out,
// so that a loop over receives does not spin.
bool serial_port::fill_buffer(int wait_ms) {
    pollfd entry{fd_, POLLIN, 0};
    int ready = ::poll(&entry, 1, wait_ms);
    if (ready <= 0) return false;
    ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
    if (count > 0) {
        buffered_ = static_cast<std::size_t>(count);
        next_ = 0;
        return true;
    }
    if (count < 0 && errno == EINTR) return false;
    ::poll(nullptr, 0, wait_ms);
    return false;
}

std::optional<std::uint8_t> serial_port::receive_byte() {
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(timeout_ms_);
    for (;;) {
        if (next_ < buffered_) return buffer_[next_++];
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return std::nullopt;
        int wait_ms = static_cast<int>(stop_ ? std::min<decltype(left)>(left, breaker_slice_ms) : left);
        if (fill_buffer(wait_ms)) continue;
        if (stop_ && stop_()) return std::nullopt;
    }
}

void serial_port::set_wait_breaker(std::function<bool()> stop) { stop_ = std::move(stop); }

}  // namespace eep
