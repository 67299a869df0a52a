// The simulator's end of the serial line: the master side of a
// pseudo-terminal whose slave the PC program opens as its serial port.
//
// Whether somebody has the port open is read from the master: while no
// process holds the slave, poll() reports POLLHUP on the master. The master
// runs in packet mode, so that the PC discarding its input when it sets the
// port up (tcflush) arrives here as a status packet.
#pragma once

#include <string>

#include "pgm6sim/frame.h"
#include "platform/outcome.h"

namespace eep::sim {

class pty_line {
public:
    pty_line() = default;
    pty_line(const pty_line&) = delete;
    pty_line& operator=(const pty_line&) = delete;
    ~pty_line() { close(); }

    // A new pseudo-terminal with the box's line settings.
    outcome open();
    // Closing the master hangs the line up for whoever holds the slave.
    void close();
    bool is_open() const { return master_ >= 0; }

    int fd() const { return master_; }
    const std::string& path() const { return path_; }

    // True while some process holds the slave open.
    bool peer_present() const;

    struct input {
        byte_string data;
        bool initialised = false;  // the PC discarded its input
    };
    // Everything the PC has sent so far, without blocking.
    input read_available();
    // Writes what it can without blocking; returns how many bytes went.
    std::size_t write_some(const byte_string& bytes);

private:
    int master_ = -1;
    std::string path_;
};

// Makes `link` a symbolic link to `target`, replacing an older link but never
// another kind of file.
outcome make_link(const std::string& link, const std::string& target);
// Removes `link` if it still points to `target`.
void remove_link(const std::string& link, const std::string& target);

}  // namespace eep::sim
