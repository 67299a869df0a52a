#include "pgm6sim/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace eep::sim {

namespace {

// 9600 baud, 8 data bits, even parity, 2 stop bits, raw: so that a byte the
// box sends before the PC has set the port up is not echoed back or
// translated by the terminal layer.
bool set_line(int fd) {
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return false;
    ::cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARODD | CRTSCTS);
    line.c_cflag |= CS8 | PARENB | CSTOPB | CLOCAL | CREAD;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    ::cfsetispeed(&line, B9600);
    ::cfsetospeed(&line, B9600);
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

// Opening and closing the slave once sets its line and puts the master into
// the state it has after any PC closed the port: POLLHUP until the next
// opening. A slave that was never opened shows no hang-up at all.
outcome prime_slave(const std::string& path) {
    int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return outcome::system_failure(errno, path);
    const outcome primed = set_line(slave) ? outcome() : outcome::system_failure(errno, path);
    ::close(slave);
    return primed;
}

}  // namespace

outcome pty_line::open() {
    close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    int packet_mode = 1;
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ioctl(master_, TIOCPKT, &packet_mode) != 0) {
        const outcome failed = outcome::system_failure(errno, "pseudo-terminal");
        close();
        return failed;
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        const outcome failed = outcome::system_failure(errno, "pseudo-terminal name");
        close();
        return failed;
    }
    path_ = name;
    if (outcome primed = prime_slave(path_); !primed.ok()) {
        close();
        return primed;
    }
    read_available();  // the status packets of the priming
    return {};
}

void pty_line::close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool pty_line::peer_present() const {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & POLLHUP) == 0;
}

pty_line::input pty_line::read_available() {
    input in;
    std::uint8_t buffer[512];
    for (;;) {
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // nothing more, or nobody holds the slave (EIO)
        if (buffer[0] == TIOCPKT_DATA) {
            in.data.insert(in.data.end(), buffer + 1, buffer + n);
        } else if (buffer[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) {
            in.initialised = true;
        }
    }
    return in;
}

std::size_t pty_line::write_some(const byte_string& bytes) {
    std::size_t written = 0;
    write_fully(master_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &written);
    return written;
}

outcome make_link(const std::string& link, const std::string& target) {
    struct stat existing {};
    if (::lstat(link.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
        return outcome::failure(link + ": exists and is not a symbolic link");
    const std::string temporary = link + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) return outcome::system_failure(errno, temporary);
    if (::rename(temporary.c_str(), link.c_str()) != 0) {
        const outcome failed = outcome::system_failure(errno, link);
        ::unlink(temporary.c_str());
        return failed;
    }
    return {};
}

void remove_link(const std::string& link, const std::string& target) {
    char buffer[4096];
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) return;
    if (std::string(buffer, static_cast<std::size_t>(n)) == target) ::unlink(link.c_str());
}

}  // namespace eep::sim
