// The built eep against the built pgm6sim on its pseudo-terminal: a read
// that nobody presses PTT for ends after --wait, a write is verified by
// reading it back (and a radio that keeps a wrong bit is caught), and
// Ctrl-C during a write says what the radio holds and ends by SIGINT.
// Every wait has a deadline; nothing sleeps for a fixed time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator_process.h"
#include "support/child.h"
#include "support/scratch.h"

namespace eep {
namespace {

using steady = std::chrono::steady_clock;

constexpr std::chrono::seconds run_time{60};
const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

// eep as a child process whose stderr is read as it comes.
class eep_process {
public:
    eep_process(const std::vector<std::string>& args, const std::string& home) {
        pid_ = test::spawn_program(EEP_BINARY, args, {"EEP_HOME=" + home, "PATH=/usr/bin:/bin"}, err_);
    }
    ~eep_process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(err_);
    }
    eep_process(const eep_process&) = delete;
    eep_process& operator=(const eep_process&) = delete;

    // Reads stderr until it holds text; false when the deadline came first
    // or the program ended without it.
    bool wait_for(const std::string& text) {
        while (err_text_.find(text) == std::string::npos)
            if (!read_some()) return false;
        return true;
    }

    void signal(int number) { ::kill(pid_, number); }

    // Reads stderr to its end and waits for the program; its wait status,
    // or -1 when it outlived the deadline.
    int finish() {
        while (read_some()) {
        }
        if (steady::now() >= deadline_) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    const std::string& err() const { return err_text_; }

private:
    bool read_some() {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - steady::now()).count();
        pollfd p{err_, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[512];
        const ssize_t n = ::read(err_, chunk, sizeof chunk);
        if (n <= 0) return false;
        err_text_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int err_ = -1;
    std::string err_text_;
    steady::time_point deadline_ = steady::now() + run_time;
};

bool exited_with(int status, int code) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

class CliTransfer : public ::testing::Test {
protected:
    test::temporary_directory dir{"eep-cli-e2e"};
    std::string link = dir.path + "com1";
    std::string radio = dir.path + "radio.img";
};

TEST_F(CliTransfer, AReadNobodyPressesPttForEndsAfterTheWait) {
    test::simulator_process sim({"--image", radio, "--link", link});
    const std::string out = dir.path + "READ.TXT";
    eep_process eep({"--read", out, "--port", link, "--wait", "1"}, dir.path);
    const int status = eep.finish();
    EXPECT_TRUE(exited_with(status, 1)) << status << "\n" << eep.err();
    EXPECT_EQ(eep.err(),
              "Press the PTT of your radio.\neep: no page came from the radio within 1 second; was its PTT pressed?\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliTransfer, AVerifiedWriteReadsTheRadioBack) {
    test::simulator_process sim({"--image", radio, "--link", link, "--auto-ptt=300"});
    eep_process eep({"--write", sample_file, "--port", link, "--verify", "--wait", "20"}, dir.path);
    const int status = eep.finish();
    EXPECT_TRUE(exited_with(status, 0)) << status << "\n" << eep.err();
    EXPECT_TRUE(eep.err().ends_with("Verified: the radio holds what was written.\n")) << eep.err();
}

// Page 31 holds memory channel 3, 007.0740 USB HIGH in the sample: the bad
// cell turns its 10 kHz digit from 7 to 6.
TEST_F(CliTransfer, AVerifiedWriteCatchesARadioThatKeepsABitWrong) {
    test::simulator_process sim(
        {"--image", radio, "--link", link, "--auto-ptt=300", "--fault", "bad-cell", "--fault-page", "31"});
    eep_process eep({"--write", sample_file, "--port", link, "--verify", "--wait", "20"}, dir.path);
    const int status = eep.finish();
    EXPECT_TRUE(exited_with(status, 1)) << status << "\n" << eep.err();
    EXPECT_TRUE(eep.err().ends_with(
        "eep: " + sample_file + ": the radio does not hold what was written (1 row differs: as written -> as read back)\n"
        "channel 003: 007.0740 007.0740 USB HIGH -> 007.0640 007.0740 USB HIGH\n"))
        << eep.err();
}

// The wire's own pace makes the write last long enough to be caught in the
// middle; the shell sees the process ended by SIGINT (status 130).
TEST_F(CliTransfer, CtrlCDuringAWriteSaysTheRadioHoldsAPartialImage) {
    test::simulator_process sim({"--image", radio, "--link", link, "--wire-time"});
    eep_process eep({"--write", sample_file, "--port", link}, dir.path);
    ASSERT_TRUE(eep.wait_for("Writing Page 013")) << eep.err();
    eep.signal(SIGINT);
    const int status = eep.finish();
    ASSERT_GE(status, 0) << eep.err();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << "\n" << eep.err();
    const std::string ending = ": the radio now holds a partial image and must be written again\n";
    EXPECT_TRUE(eep.err().ends_with(ending)) << eep.err();
    EXPECT_NE(eep.err().find("\neep: write interrupted at page "), std::string::npos) << eep.err();
}

}  // namespace
}  // namespace eep
