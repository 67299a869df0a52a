/*
 * Routes a port's termios and serial_struct calls to the system, or to a driver installed in its
 * place; when the installed pointer is not null, it is used instead.
 */
#include "platform/serial_driver.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <utility>

namespace eep {

namespace {

// errno is read straight after the failed call, before anything else can change it.
int result_of(int status) { return status == 0 ? 0 : errno; }

class system_driver final : public serial_driver {
public:
    int get_termios(int fd, termios& settings) override { return result_of(::tcgetattr(fd, &settings)); }
    int set_termios(int fd, const termios& settings) override {
        return result_of(::tcsetattr(fd, TCSANOW, &settings));
    }
    int get_serial(int fd, serial_struct& info) override { return result_of(::ioctl(fd, TIOCGSERIAL, &info)); }
    int set_serial(int fd, const serial_struct& info) override { return result_of(::ioctl(fd, TIOCSSERIAL, &info)); }
};

system_driver system_calls;
serial_driver* installed = nullptr;

}  // namespace

// std::exchange returns the previous pointer, so a caller can put it back later.
serial_driver* set_serial_driver(serial_driver* driver) { return std::exchange(installed, driver); }

serial_driver& current_serial_driver() { return installed != nullptr ? *installed : system_calls; }

}  // namespace eep
