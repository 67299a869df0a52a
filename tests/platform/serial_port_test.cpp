#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace eep {
namespace {

using bytes = std::vector<std::uint8_t>;
using clock_type = std::chrono::steady_clock;

using test::scoped_env;

long elapsed_ms(clock_type::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// A pseudo-terminal: the port under test opens the slave, the test plays
// the writer box on the master and keeps a raw slave descriptor of its own
// to look at the line settings and the input queue.
class pty_pair {
public:
    pty_pair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
        slave_path = ::ptsname(master);
        slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY);
        termios settings{};
        ::tcgetattr(slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
    }
    ~pty_pair() {
        if (master >= 0) ::close(master);
        ::close(slave);
    }

    void box_sends(const bytes& data) const {
        ASSERT_EQ(::write(master, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    }

    // What the port sent, as far as it came within two seconds.
    bytes box_receives(std::size_t count) const {
        bytes got;
        const auto deadline = clock_type::now() + std::chrono::seconds(2);
        while (got.size() < count && clock_type::now() < deadline) {
            pollfd entry{master, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0) continue;
            std::uint8_t buffer[256];
            ssize_t n = ::read(master, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // Waits until input is queued on the slave, without taking it.
    bool input_queued() const {
        pollfd entry{slave, POLLIN, 0};
        return ::poll(&entry, 1, 2000) == 1;
    }

    int master = -1;
    int slave = -1;
    std::string slave_path;
};

class SerialPort : public ::testing::Test {
protected:
    std::unique_ptr<serial_port> open_port() {
        serial_open_error error;
        auto port = serial_port::open(pty.slave_path, error);
        EXPECT_TRUE(port) << error.reason;
        return port;
    }

    scoped_env timeout{"EEP_SERIAL_TIMEOUT_MS", "60"};
    pty_pair pty;
};

// --- Line settings ---------------------------------------------------------

TEST(SerialLineSettings, Are9600EvenParityTwoStopBitsRawWithoutFlowControl) {
    termios settings{};
    settings.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_cflag = CS7 | PARODD | CRTSCTS | B115200;
    settings.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    set_line_settings(settings);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | PARODD | CSTOPB | CRTSCTS | CLOCAL | CREAD),
              static_cast<tcflag_t>(PARENB | CSTOPB | CLOCAL | CREAD));
    EXPECT_EQ(settings.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(::cfgetispeed(&settings), static_cast<speed_t>(B9600));
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
}

// A pty keeps all of these but the parity bit, which its driver clears.
TEST_F(SerialPort, InitPutsTheSettingsOnTheDevice) {
    auto port = open_port();
    port->init();
    termios settings{};
    ASSERT_EQ(::tcgetattr(pty.slave, &settings), 0);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (CSTOPB | CRTSCTS | CLOCAL), static_cast<tcflag_t>(CSTOPB | CLOCAL));
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
}

// --- Bytes -----------------------------------------------------------------

// Every value passes unchanged both ways: no CR/LF translation, no XON/XOFF,
// no stripping of the eighth bit.
TEST_F(SerialPort, EveryByteValueTravelsBothWays) {
    auto port = open_port();
    port->init();
    bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);

    for (std::uint8_t b : all) port->send_byte(b);
    EXPECT_EQ(pty.box_receives(all.size()), all);

    pty.box_sends(all);
    bytes received;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::optional<std::uint8_t> b = port->receive_byte();
        if (!b) break;
        received.push_back(*b);
    }
    EXPECT_EQ(received, all);
}

TEST_F(SerialPort, StaleInputIsDiscardedOnInit) {
    pty.box_sends({'s', 't', 'a', 'l', 'e'});
    ASSERT_TRUE(pty.input_queued());
    auto port = open_port();
    port->init();
    EXPECT_EQ(port->receive_byte(), std::nullopt);
    pty.box_sends({0x02});
    EXPECT_EQ(port->receive_byte(), std::optional<std::uint8_t>(0x02));
}

// --- Waiting ---------------------------------------------------------------

TEST_F(SerialPort, ReceiveGivesUpAfterTheWaitingTime) {
    auto port = open_port();
    port->init();
    const auto start = clock_type::now();
    EXPECT_EQ(port->receive_byte(), std::nullopt);
    const long waited = elapsed_ms(start);
    EXPECT_GE(waited, 60);
    EXPECT_LT(waited, 1000);
}

// A key must stop a read that waits for the radio within 0.2 s, however
// long the waiting time.
TEST_F(SerialPort, BreakerCutsALongWaitShort) {
    scoped_env long_wait("EEP_SERIAL_TIMEOUT_MS", "10000");
    auto port = open_port();
    port->init();
    int asked = 0;
    port->set_wait_breaker([&asked] { return ++asked >= 2; });
    const auto start = clock_type::now();
    EXPECT_EQ(port->receive_byte(), std::nullopt);
    EXPECT_LT(elapsed_ms(start), 200);
    EXPECT_EQ(asked, 2);
}

// A byte that is there is taken, whatever the breaker says.
TEST_F(SerialPort, BreakerDoesNotHideAByteThatCame) {
    auto port = open_port();
    port->init();
    port->set_wait_breaker([] { return true; });
    pty.box_sends({0x41});
    ASSERT_TRUE(pty.input_queued());
    EXPECT_EQ(port->receive_byte(), std::optional<std::uint8_t>(0x41));
}

long cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// After the box hangs up (an adapter pulled out), the line reports input
// that is not there. A receive must still sleep through its waiting time,
// or a read waiting for the radio spins the processor.
TEST_F(SerialPort, HungUpLineIsWaitedOnWithoutSpinning) {
    scoped_env wait("EEP_SERIAL_TIMEOUT_MS", "300");
    auto port = open_port();
    port->init();
    ::close(pty.master);
    pty.master = -1;
    const auto start = clock_type::now();
    const long cpu_start = cpu_ms();
    EXPECT_EQ(port->receive_byte(), std::nullopt);
    EXPECT_GE(elapsed_ms(start), 300);
    EXPECT_LT(cpu_ms() - cpu_start, 30);
}

// --- Opening ---------------------------------------------------------------

TEST_F(SerialPort, PortIsExclusiveUntilClosed) {
    auto first = open_port();
    int exclusive = 0;
    ASSERT_EQ(::ioctl(pty.slave, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);

    serial_open_error error;
    EXPECT_EQ(serial_port::open(pty.slave_path, error), nullptr);
    EXPECT_EQ(error.error, EBUSY);
    EXPECT_EQ(error.reason, "In use by another program");

    first.reset();
    ASSERT_EQ(::ioctl(pty.slave, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_NE(serial_port::open(pty.slave_path, error), nullptr);
}

TEST(SerialPortOpen, FailuresSayWhy) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("eep-not-a-tty-" + std::to_string(::getpid()))).string();
    std::fclose(std::fopen(file.c_str(), "w"));
    struct open_case {
        std::string device;
        int error;
        const char* reason;
    };
    const open_case cases[] = {
        {"/dev/eep-no-such-port", ENOENT, "No such file or directory"},
        {file, ENOTTY, "Not a serial port"},
        {"/", EISDIR, "Is a directory"},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.device);
        serial_open_error error;
        EXPECT_EQ(serial_port::open(c.device, error), nullptr);
        EXPECT_EQ(error.error, c.error);
        EXPECT_EQ(error.reason, c.reason);
        EXPECT_EQ(error.group, "");
    }
    std::remove(file.c_str());
}

// --- Names and settings from the environment ------------------------------

TEST(SerialPortNames, ComPortsMapToDevices) {
    {
        scoped_env com1("EEP_COM1", "/dev/ttyUSB0");
        scoped_env com2("EEP_COM2", "/dev/ttyACM1");
        EXPECT_EQ(com_device(1), "/dev/ttyUSB0");
        EXPECT_EQ(com_device(2), "/dev/ttyACM1");
        EXPECT_EQ(com_device(0), "/dev/ttyUSB0");
    }
    scoped_env com1("EEP_COM1", "");
    scoped_env com2("EEP_COM2", nullptr);
    EXPECT_EQ(com_device(1), "/dev/ttyS0");
    EXPECT_EQ(com_device(2), "/dev/ttyS1");
}

TEST(SerialPortNames, WaitingTimeIsAPlainNumberOfMilliseconds) {
    struct timeout_case {
        const char* text;
        int ms;
    };
    const timeout_case cases[] = {
        {"250", 250}, {"1", 1}, {"600000", 600000}, {"", 1000},      {"0", 1000},     {"-5", 1000},
        {"12x", 1000}, {" 50", 1000}, {"600001", 1000}, {"99999999999", 1000},
    };
    for (const timeout_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serial_timeout_from(c.text), c.ms);
    }
}

}  // namespace
}  // namespace eep
