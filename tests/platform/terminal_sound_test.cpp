/*
 * Checks terminal_bell against the write end of a non-blocking pipe. tone writes one BEL when a
 * beep starts but not when only its pitch changes, silence writes nothing, and delay waits without
 * writing.
 */
#include "platform/terminal_sound.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace eep {
namespace {

class TerminalBell : public testing::Test {
protected:
    // O_NONBLOCK makes the read in written return at once with -1 when nothing was written, which
    // written reports as an empty string.
    void SetUp() override { ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    std::string written() {
        char buffer[64];
        ssize_t n = read(fds_[0], buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    int fds_[2] = {-1, -1};
};

TEST_F(TerminalBell, RingsOncePerToneStart) {
    terminal_bell bell(fds_[1]);
    bell.tone(880);
    bell.tone(440);  // the same beep going on at another pitch
    EXPECT_EQ(written(), "\a");
    bell.silence();
    EXPECT_EQ(written(), "");
    bell.tone(880);
    EXPECT_EQ(written(), "\a");
}

TEST_F(TerminalBell, DelayWaitsAtLeastItsTime) {
    terminal_bell bell(fds_[1]);
    auto start = std::chrono::steady_clock::now();
    bell.delay(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace eep
