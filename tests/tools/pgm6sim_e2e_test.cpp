// The built pgm6sim program on a real pseudo-terminal: the PC side opens the
// printed path as a serial port and runs the project's framing over it.
// Every wait has a deadline; nothing sleeps for a fixed time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc_side.h"
#include "pgm6sim/image_file.h"
#include "platform/serial.h"
#include "support/deadlines.h"
#include "support/golden_image.h"
#include "support/scratch.h"

extern char** environ;

namespace eep::test {
namespace {

using std::chrono::milliseconds;
using steady = std::chrono::steady_clock;

const milliseconds startup_time = stretched(milliseconds{10000});
const milliseconds event_time = stretched(milliseconds{10000});

steady::time_point deadline_in(milliseconds ms) { return steady::now() + ms; }

int ms_left(steady::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads lines from a pipe, waiting at most until a deadline.
class line_reader {
public:
    explicit line_reader(int fd) : fd_(fd) {}
    ~line_reader() { ::close(fd_); }

    std::optional<std::string> next(steady::time_point deadline) {
        for (;;) {
            if (std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                seen_ += line + "\n";
                return line;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, ms_left(deadline)) <= 0) return std::nullopt;
            char chunk[512];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                ended_ = true;
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Waits for a line holding `text`.
    bool wait_for(const std::string& text, steady::time_point deadline) {
        while (std::optional<std::string> line = next(deadline))
            if (line->find(text) != std::string::npos) return true;
        return false;
    }
    const std::string& seen() const { return seen_; }
    // The writer closed the pipe.
    bool ended() const { return ended_; }

private:
    int fd_;
    bool ended_ = false;
    std::string buffer_;
    std::string seen_;
};

// The simulator as a child process with its stdin, stdout and stderr on pipes.
class sim_process {
public:
    explicit sim_process(const std::vector<std::string>& args) {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(PGM6SIM_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid_, PGM6SIM_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        out_ = std::make_unique<line_reader>(out[0]);
        err_ = std::make_unique<line_reader>(err[0]);
        if (rc != 0) throw std::runtime_error("posix_spawn");
    }
    ~sim_process() {
        if (stdin_ >= 0) ::close(stdin_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string path() {
        std::optional<std::string> line = out_->next(deadline_in(startup_time));
        if (!line) throw std::runtime_error("pgm6sim printed no path; stderr:\n" + log());
        return *line;
    }
    line_reader& out() { return *out_; }
    bool logged(const std::string& text) { return err_->wait_for(text, deadline_in(event_time)); }
    std::string log() {
        while (err_->next(steady::now())) {
        }
        return err_->seen();
    }
    void say(const std::string& text) {
        if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("stdin");
    }
    void signal(int sig) { ::kill(pid_, sig); }

    // The exit status, or -1 if it did not end in time. The end of its
    // stderr tells when it is going.
    int wait_exit(steady::time_point deadline) {
        while (!err_->ended() && steady::now() < deadline) err_->next(deadline);
        if (!err_->ended()) return -1;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int stdin_ = -1;
    std::unique_ptr<line_reader> out_;
    std::unique_ptr<line_reader> err_;
};

// The PC's serial port on the slave side, set up as the program sets up a
// real one. A transfer that outlives its deadline throws instead of hanging.
class pty_port : public serial_device {
public:
    explicit pty_port(const std::string& path, milliseconds budget = milliseconds(60000))
        : deadline_(deadline_in(stretched(budget))) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        termios line{};
        ::tcgetattr(fd_, &line);
        ::cfmakeraw(&line);
        line.c_cflag |= CS8 | PARENB | CSTOPB | CLOCAL | CREAD;
        ::cfsetispeed(&line, B9600);
        ::cfsetospeed(&line, B9600);
        ::tcsetattr(fd_, TCSANOW, &line);
        init();
    }
    ~pty_port() override { ::close(fd_); }

    void init() override { ::tcflush(fd_, TCIOFLUSH); }
    void send_byte(std::uint8_t byte) override {
        if (::write(fd_, &byte, 1) != 1) throw std::runtime_error("write to the port failed");
    }
    std::optional<std::uint8_t> receive_byte() override {
        if (steady::now() > deadline_) throw std::runtime_error("transfer outlived its deadline");
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0 || !(p.revents & POLLIN)) return std::nullopt;
        std::uint8_t byte = 0;
        if (::read(fd_, &byte, 1) != 1) return std::nullopt;  // hung up
        return byte;
    }
    // Whether the line was hung up under us.
    bool hung_up() {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
    }

private:
    int fd_ = -1;
    steady::time_point deadline_;
};

class SimulatorProgram : public ::testing::Test {
protected:
    void TearDown() override { set_sio_device(nullptr); }

    memory_image file_image() {
        std::ifstream in(image_path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        memory_image image{};
        if (bytes.size() == image.size()) std::copy(bytes.begin(), bytes.end(), image.begin());
        return image;
    }
    void store(const memory_image& image) {
        const outcome saved = sim::save_image(image_path, image);
        ASSERT_TRUE(saved.ok()) << saved.reason();
    }

    temporary_directory scratch{"pgm6sim-e2e"};
    std::string dir = scratch.plain_path();
    std::string image_path = dir + "/radio.img";
};

TEST_F(SimulatorProgram, WrittenImageIsSavedSurvivesARestartAndReadsBack) {
    const memory_image written = pattern_image(0x3D);
    {
        sim_process sim({"--image", image_path});
        pty_port port(sim.path());
        set_sio_device(&port);
        EXPECT_EQ(pc_write(written).message, "") << sim.log();
        ASSERT_TRUE(sim.logged("saved " + image_path)) << sim.log();
        EXPECT_EQ(file_image(), written);
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.wait_exit(deadline_in(event_time)), 0);
    }
    sim_process sim({"--image", image_path});
    pty_port port(sim.path());
    set_sio_device(&port);
    sim.signal(SIGUSR1);
    memory_image received{};
    EXPECT_EQ(pc_read(received).message, "") << sim.log();
    EXPECT_EQ(received, written);
    EXPECT_TRUE(sim.logged("read: all 128 pages acknowledged")) << sim.log();
}

TEST_F(SimulatorProgram, MissingImageFileIsCreatedBlank) {
    sim_process sim({"--image", image_path});
    pty_port port(sim.path());
    EXPECT_EQ(file_image(), sim::blank_image());
    const std::optional<memory_image> blank = golden_image("blank");
    ASSERT_TRUE(blank);
    EXPECT_EQ(image_differences(file_image(), *blank), "") << "the header bytes, written out by hand";
}

// With automatic PTT a read needs nothing but the PC opening its port and
// waiting, every time it opens it; a write through the same opening is not
// disturbed.
TEST_F(SimulatorProgram, AutomaticPttAnswersEveryOpeningThatStaysSilent) {
    const memory_image stored = pattern_image(0x71);
    store(stored);
    const std::string link = dir + "/com1";
    sim_process sim({"--image", image_path, "--link", link, "--auto-ptt=200"});
    const std::string path = sim.path();
    EXPECT_EQ(std::filesystem::read_symlink(link), path);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        pty_port port(link);
        set_sio_device(&port);
        memory_image received{};
        EXPECT_EQ(pc_read(received).message, "") << sim.log();
        EXPECT_EQ(received, stored);
        set_sio_device(nullptr);
    }
    {
        pty_port port(link);
        set_sio_device(&port);
        EXPECT_EQ(pc_write(pattern_image(0x08)).message, "") << sim.log();
        ASSERT_TRUE(sim.logged("saved")) << sim.log();
    }
    sim.say("quit\n");
    EXPECT_EQ(sim.wait_exit(deadline_in(event_time)), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(file_image(), pattern_image(0x08));
}

TEST_F(SimulatorProgram, PttOnStdinBeforeThePortOpensIsHeldForIt) {
    const memory_image stored = pattern_image(0x2A);
    store(stored);
    sim_process sim({"--image", image_path});
    const std::string path = sim.path();
    sim.say("ptt\n");
    ASSERT_TRUE(sim.logged("PTT held")) << sim.log();
    pty_port port(path);
    set_sio_device(&port);
    memory_image received{};
    EXPECT_EQ(pc_read(received).message, "") << sim.log();
    EXPECT_EQ(received, stored);
}

TEST_F(SimulatorProgram, PttAfterADelay) {
    store(pattern_image(0x44));
    sim_process sim({"--image", image_path, "--ptt-after", "0.5"});
    pty_port port(sim.path());
    set_sio_device(&port);
    memory_image received{};
    EXPECT_EQ(pc_read(received).message, "") << sim.log();
    EXPECT_EQ(received, pattern_image(0x44));
}

// The line drops in the middle of a write; the pages before it stay in the
// radio, and a new pseudo-terminal takes over. The kernel may give the new
// one the number the old one had, so the new line is known by the link
// moving to the path printed for it, and by working where the old one hung
// up, not by its name.
TEST_F(SimulatorProgram, HangUpDropsTheLineAndOffersANewOne) {
    const memory_image before = pattern_image(0x10);
    const memory_image written = pattern_image(0x20);
    store(before);
    const std::string link = dir + "/com1";
    sim_process sim({"--image", image_path, "--link", link, "--fault", "hangup", "--fault-page", "2"});
    const std::string first = sim.path();  // printed once the link is made
    EXPECT_EQ(std::filesystem::read_symlink(link), first);
    {
        pty_port port(link);
        set_sio_device(&port);
        transfer_outcome outcome = pc_write(written);
        EXPECT_EQ(outcome.message, "Write Failed ( STX Error )");
        EXPECT_EQ(outcome.page, 2u);
        EXPECT_TRUE(port.hung_up());
        set_sio_device(nullptr);
    }
    std::optional<std::string> second = sim.out().next(deadline_in(event_time));
    ASSERT_TRUE(second) << sim.log();
    EXPECT_EQ(std::filesystem::read_symlink(link), *second);
    ASSERT_TRUE(sim.logged("saved")) << sim.log();
    memory_image expected = before;
    std::copy_n(written.begin(), 3 * page_size, expected.begin());
    EXPECT_EQ(file_image(), expected);

    pty_port port(link);
    EXPECT_FALSE(port.hung_up()) << "the new line is up";
    set_sio_device(&port);
    EXPECT_EQ(pc_write(written, 2).message, "") << sim.log();
    EXPECT_FALSE(port.hung_up());
}

// 9600 baud 8E2 is 1.25 ms a byte; one page is 37 bytes each answered and a
// 7-byte reply: 81 byte times at the least.
TEST_F(SimulatorProgram, WireTimeTakesAsLongAsTheLine) {
    sim_process sim({"--wire-time"});
    pty_port port(sim.path());
    set_sio_device(&port);
    const auto start = steady::now();
    EXPECT_EQ(pc_write(pattern_image(1), 1).message, "") << sim.log();
    EXPECT_GE(steady::now() - start, std::chrono::microseconds(81 * 1250));
}

TEST_F(SimulatorProgram, UsageErrorAndHelp) {
    {
        sim_process sim({"--fault", "smoke"});
        EXPECT_EQ(sim.wait_exit(deadline_in(event_time)), 2);
        EXPECT_NE(sim.log().find("unknown fault smoke"), std::string::npos);
    }
    sim_process sim({"--help"});
    ASSERT_TRUE(sim.out().wait_for("--fault-page N", deadline_in(event_time)));
    EXPECT_EQ(sim.wait_exit(deadline_in(event_time)), 0);
}

}  // namespace
}  // namespace eep::test
