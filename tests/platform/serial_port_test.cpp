#include "platform/serial_tty.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_driver.h"
#include "support/scratch.h"

namespace eep::test {
namespace {

using bytes = std::vector<std::uint8_t>;
using clock_type = std::chrono::steady_clock;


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
        std::unique_ptr<serial_port> port;
        const port_outcome opening = serial_port::open(pty.slave_path, port);
        EXPECT_TRUE(port) << opening.reason();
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

    std::unique_ptr<serial_port> second;
    const port_outcome refused = serial_port::open(pty.slave_path, second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(refused.error, EBUSY);
    EXPECT_EQ(refused.reason(), "In use by another program");

    first.reset();
    ASSERT_EQ(::ioctl(pty.slave, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    serial_port::open(pty.slave_path, second);
    EXPECT_NE(second, nullptr);
}

TEST(SerialPortOpen, FailuresSayWhy) {
    const temporary_directory dir{"eep-not-a-tty"};
    const std::string file = dir.write("plain-file", "");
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
        std::unique_ptr<serial_port> port;
        const port_outcome opening = serial_port::open(c.device, port);
        EXPECT_EQ(port, nullptr);
        EXPECT_EQ(opening.error, c.error);
        EXPECT_EQ(opening.reason(), c.reason);
        EXPECT_EQ(opening.group, "");
    }
}

// --- Settings from the environment -----------------------------------------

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

// --- Giving the port back and low latency ----------------------------------

// The pty's line in a state no serial program would leave it in: cooked,
// echoing, 2400 baud, odd parity.
termios cooked_line(int fd) {
    termios line{};
    ::tcgetattr(fd, &line);
    line.c_iflag = ICRNL | IXON;
    line.c_oflag = OPOST | ONLCR;
    line.c_lflag = ICANON | ECHO | ISIG;
    line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | CREAD | HUPCL;
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 5;
    ::cfsetispeed(&line, B2400);
    ::cfsetospeed(&line, B2400);
    ::tcsetattr(fd, TCSANOW, &line);
    ::tcgetattr(fd, &line);  // as the pty keeps it
    return line;
}

bool same_line(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           ::cfgetospeed(&a) == ::cfgetospeed(&b) && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST_F(SerialPort, LineSettingsAreGivenBackOnClose) {
    const termios before = cooked_line(pty.slave);
    auto port = open_port();
    port->init();
    termios during{};
    ASSERT_EQ(::tcgetattr(pty.slave, &during), 0);
    ASSERT_FALSE(same_line(during, before));
    EXPECT_EQ(::cfgetospeed(&during), static_cast<speed_t>(B9600));
    port.reset();
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(same_line(after, before));
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B2400));
}

// A pty has no serial_struct: low latency is not there to ask for.
TEST_F(SerialPort, PseudoTerminalHasNoLowLatency) {
    auto port = open_port();
    EXPECT_EQ(port->facts().low_latency, low_latency_result::unsupported);
    EXPECT_EQ(low_latency_text(port->facts()), "unsupported");
    EXPECT_EQ(port->facts().uart_type, std::nullopt);
}

// A tty driver's serial_struct, played on top of the pty: the line
// settings reach the pty, TIOCGSERIAL and TIOCSSERIAL are answered here.
class fake_serial_driver : public serial_driver {
public:
    serial_struct held{};  // what the driver holds
    int get_error = 0;
    int set_error = 0;
    bool ignores_low_latency = false;
    std::vector<serial_struct> written;

    int get_termios(int fd, termios& settings) override { return ::tcgetattr(fd, &settings) == 0 ? 0 : errno; }
    int set_termios(int fd, const termios& settings) override {
        return ::tcsetattr(fd, TCSANOW, &settings) == 0 ? 0 : errno;
    }
    int get_serial(int, serial_struct& info) override {
        if (get_error != 0) return get_error;
        info = held;
        return 0;
    }
    int set_serial(int, const serial_struct& info) override {
        written.push_back(info);
        if (set_error != 0) return set_error;
        held = info;
        if (ignores_low_latency) held.flags &= ~ASYNC_LOW_LATENCY;
        return 0;
    }
};

class LowLatency : public SerialPort {
protected:
    LowLatency() {
        driver.held.type = PORT_16550A;
        driver.held.line = 3;
        driver.held.baud_base = 115200;
        driver.held.close_delay = 50;
        driver.held.flags = ASYNC_SKIP_TEST;
        previous = set_serial_driver(&driver);
    }
    ~LowLatency() override { set_serial_driver(previous); }

    // The port still carries bytes both ways, whatever the driver said.
    void expect_port_works(serial_port& port) {
        port.init();
        port.send_byte(0x55);
        EXPECT_EQ(pty.box_receives(1), bytes{0x55});
        pty.box_sends({0x02});
        EXPECT_EQ(port.receive_byte(), std::optional<std::uint8_t>(0x02));
    }

    fake_serial_driver driver;
    serial_driver* previous = nullptr;
};

bool same_but_flags(serial_struct a, serial_struct b) {
    a.flags = b.flags = 0;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(LowLatency, IsAskedForWithTheWholeStructAndGivenBack) {
    const serial_struct before = driver.held;
    auto port = open_port();
    EXPECT_EQ(port->facts().low_latency, low_latency_result::on);
    EXPECT_EQ(low_latency_text(port->facts()), "on");
    EXPECT_EQ(port->facts().uart_type, std::optional<int>(PORT_16550A));
    ASSERT_EQ(driver.written.size(), 1u);
    EXPECT_TRUE(same_but_flags(driver.written[0], before));
    EXPECT_EQ(driver.written[0].flags, static_cast<int>(ASYNC_SKIP_TEST | ASYNC_LOW_LATENCY));
    expect_port_works(*port);

    port.reset();
    EXPECT_EQ(driver.written.size(), 2u);
    EXPECT_EQ(driver.held.flags, static_cast<int>(ASYNC_SKIP_TEST));
    EXPECT_TRUE(same_but_flags(driver.held, before));
}

// However the driver answers, the port opens and works, the trace can say
// what happened, and a flag the program did not set is left alone.
TEST_F(LowLatency, EveryAnswerOfTheDriverIsHarmless) {
    struct driver_case {
        const char* name;
        int get_error;
        int set_error;
        bool already_on;
        bool ignores;
        const char* text;
        std::size_t writes;  // while open, and in all after close
        std::size_t writes_after_close;
        bool on_after_close;
    };
    const driver_case cases[] = {
        {"already on", 0, 0, true, false, "on already", 0, 0, true},
        {"no such call", ENOTTY, 0, false, false, "unsupported", 0, 0, false},
        {"call refused as invalid", EINVAL, 0, false, false, "unsupported", 0, 0, false},
        {"setting unsupported", 0, EINVAL, false, false, "unsupported", 1, 1, false},
        {"not permitted", 0, EPERM, false, false, "refused (Operation not permitted)", 1, 1, false},
        {"reading fails", EIO, 0, false, false, "refused (Input/output error)", 0, 0, false},
        {"flag dropped", 0, 0, false, true, "ignored by the driver", 1, 1, false},
    };
    for (const driver_case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.get_error = c.get_error;
        driver.set_error = c.set_error;
        driver.ignores_low_latency = c.ignores;
        driver.held.flags = ASYNC_SKIP_TEST | (c.already_on ? ASYNC_LOW_LATENCY : 0);
        driver.written.clear();
        auto port = open_port();
        ASSERT_TRUE(port);
        EXPECT_EQ(low_latency_text(port->facts()), c.text);
        EXPECT_EQ(driver.written.size(), c.writes);
        expect_port_works(*port);
        port.reset();
        EXPECT_EQ(driver.written.size(), c.writes_after_close);
        EXPECT_EQ((driver.held.flags & ASYNC_LOW_LATENCY) != 0, c.on_after_close);
        EXPECT_NE(driver.held.flags & ASYNC_SKIP_TEST, 0);
    }
}

// A built-in port without a chip says so through its UART type; an
// adapter's driver may say 0 too, so telling them apart is left to the
// caller, who knows which ports are adapters.
TEST_F(LowLatency, UartTypeIsReported) {
    driver.held.type = PORT_UNKNOWN;
    auto port = open_port();
    EXPECT_EQ(port->facts().uart_type, std::optional<int>(0));
}

}  // namespace
}  // namespace eep::test
