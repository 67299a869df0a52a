// The calls a serial port makes on its descriptor besides reading and
// writing: the line settings (termios) and the driver's serial_struct
// (TIOCGSERIAL / TIOCSSERIAL), which holds the low-latency flag and the
// UART type. The system's calls normally; tests install a fake to see what
// the port asks for and to play drivers that refuse.
#pragma once

#include <linux/serial.h>
#include <termios.h>

namespace eep {

class serial_driver {
public:
    virtual ~serial_driver() = default;
    // Each returns 0, or the errno of the failure.
    virtual int get_termios(int fd, termios& settings) = 0;
    virtual int set_termios(int fd, const termios& settings) = 0;
    virtual int get_serial(int fd, serial_struct& info) = 0;
    virtual int set_serial(int fd, const serial_struct& info) = 0;
};

// The driver calls of ports opened from now on; null brings back the
// system's. Returns the one it replaces (null for the system's).
serial_driver* set_serial_driver(serial_driver* driver);
serial_driver& current_serial_driver();

}  // namespace eep
