// The built eep writing through the real serial port to the built pgm6sim:
// the pseudo-terminal is given back with the line settings it had, and the
// trace says that a pty has no low latency to ask for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator_process.h"
#include "support/deadlines.h"
#include "support/child.h"
#include "support/scratch.h"

namespace eep {
namespace {

using steady = std::chrono::steady_clock;

// Each eep run in run_program must finish within this time. It is passed through test::stretched
// first. Past it, the child is killed and its status stays -1.
const std::chrono::milliseconds transfer_time = test::stretched(std::chrono::seconds(60));

// The environment of this process with some variables set and others
// taken out.
std::vector<std::string> environment_with(const std::vector<std::string>& settings,
                                          const std::vector<std::string>& removed) {
    std::vector<std::string> result;
    // environ holds this test process's own variables, so the child inherits everything not named
    // below.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The name is the text before the first '='. An entry without '=' makes find return npos,
        // so the whole entry is the name.
        const std::string name = text.substr(0, text.find('='));
        bool drop = false;
        for (const std::string& gone : removed) drop = drop || name == gone;
        for (const std::string& set : settings) drop = drop || set.starts_with(name + "=");
        if (!drop) result.push_back(text);
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

// status holds the exit code only when the child exited normally. A child ended by any signal,
// including the SIGKILL below, also leaves -1.
struct finished {
    int status = -1;  // -1: it outlived its deadline and was killed
    std::string err;
};

// Runs the program to its end, reading its stderr until it closes.
finished run_program(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    int err = -1;
    const pid_t pid = test::spawn_program(EEP_BINARY, args, environment, err);
    finished result;
    const auto deadline = steady::now() + transfer_time;
    for (;;) {
        // Rounding up keeps left above zero while any time remains, so a sub-millisecond remainder
        // still polls instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
        pollfd p{err, POLLIN, 0};
        char chunk[512];
        // A poll time-out or error kills the child. The loop stops reading, and waitpid below
        // still reaps it.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(err, chunk, sizeof chunk);
        // Zero means the child closed its stderr, normally by exiting. A negative value ends
        // reading the same way.
        if (n <= 0) break;
        result.err.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read in binary mode. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The line settings of the port as another program finds them.
termios line_of(const std::string& port) {
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal. O_NONBLOCK keeps
    // open from waiting on the line.
    const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + port);
    termios line{};
    ::tcgetattr(fd, &line);
    ::close(fd);
    return line;
}

// Cooked, echoing, 2400 baud: nothing like what the transfer uses.
void set_cooked_line(const std::string& port) {
    const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + port);
    termios line{};
    ::tcgetattr(fd, &line);
    // Each flag set is replaced whole rather than ORed, so every bit differs from the raw mode a
    // transfer sets and any leftover shows in the comparison.
    line.c_iflag = ICRNL | IXON;
    line.c_oflag = OPOST | ONLCR;
    line.c_lflag = ICANON | ECHO | ISIG;
    // The data size becomes seven bits with parity off. The other control bits the pty already had
    // are kept.
    line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS7 | CREAD;
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, B2400);
    ::cfsetospeed(&line, B2400);
    ::tcsetattr(fd, TCSANOW, &line);
    ::close(fd);
}

TEST(PortRestore, HeadlessWriteGivesThePtyBackAsItWasAndTracesLowLatency) {
    test::temporary_directory dir("eep-restore");
    const std::string link = dir.path + "com1";
    test::simulator_process sim({"--image", dir.path + "radio.img", "--link", link});
    // The odd settings are put in place before they are read back, so the test proves eep restores
    // non-default settings.
    set_cooked_line(link);
    const termios before = line_of(link);

    const std::string trace = dir.path + "trace.log";
    const finished write = run_program(
        {"--write", std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT", "--port", link, "--trace", trace},
        environment_with({"EEP_HOME=" + dir.path}, {"EEP_TRACE", "EEP_COM1", "EEP_COM2", "EEP_SERIAL_TIMEOUT_MS"}));
    ASSERT_EQ(write.status, 0) << write.err;

    const termios after = line_of(link);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // The output speed is checked on its own, since the flag fields alone would not show a changed
    // baud rate.
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B2400));
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);

    const std::string traced = file_text(trace);
    const std::size_t start = traced.find("# write " + link + ", timeout 1000 ms\n");
    ASSERT_NE(start, std::string::npos) << traced.substr(0, 500);
    // next is where the line after the write header begins.
    const std::size_t next = traced.find('\n', start) + 1;
    // The first 27 characters of that line are skipped, and the rest must be exactly the
    // low-latency note.
    EXPECT_EQ(traced.substr(next + 27, traced.find('\n', next) - next - 27), "# low latency: unsupported");
    // The trace must end with the OK marker, so the transfer ran to its end.
    EXPECT_TRUE(traced.ends_with("# end: OK\n"));
}

}  // namespace
}  // namespace eep
