#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace eep {
namespace {

struct program_ended {
    int status;
};

[[noreturn]] void throw_on_end(int status) { throw program_ended{status}; }

const char* refusal_now = nullptr;
const char* current_refusal() { return refusal_now; }

class KeysAtASmallTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        previous_end_ = set_end_handler(throw_on_end);
        set_quit_check(current_refusal);
    }
    void TearDown() override {
        set_end_handler(previous_end_);
        set_quit_check(nullptr);
        refusal_now = nullptr;
    }

    // The status the key ended the program with; -1 when it went on.
    static int ended_by(key_code key) {
        try {
            key_at_small_terminal(key);
        } catch (const program_ended& ended) {
            return ended.status;
        }
        return -1;
    }

private:
    end_handler previous_end_ = nullptr;
};

struct small_key_case {
    const char* what;
    key_code key;
    const char* refusal;
    int status;
};

TEST_F(KeysAtASmallTerminal, OnlyTheQuitKeysEndTheProgramAndOnlyWhenNothingIsLost) {
    const std::vector<small_key_case> table = {
        {"Ctrl-C", key::ctrl_c, nullptr, 0},
        {"Alt-X", key::alt_x, nullptr, 0},
        {"Ctrl-C with unsaved tables", key::ctrl_c, "unsaved", -1},
        {"Alt-X with unsaved tables", key::alt_x, "unsaved", -1},
        {"a typed x", 0x2D78, nullptr, -1},
        {"Esc", key::esc, nullptr, -1},
        {"Enter", key::enter, nullptr, -1},
        {"F10", key::f10, nullptr, -1},
    };
    for (const small_key_case& c : table) {
        refusal_now = c.refusal;
        EXPECT_EQ(ended_by(c.key), c.status) << c.what;
    }
}

TEST_F(KeysAtASmallTerminal, WithoutACheckNothingCanBeLost) {
    set_quit_check(nullptr);
    EXPECT_EQ(quit_refusal(), nullptr);
    EXPECT_EQ(ended_by(key::ctrl_c), 0);
}

// The terminal is given back before the closing line is printed, as at an
// ordinary end, and the process ends with status 0.
TEST(QuitAtASmallTerminal, GivesTheTerminalBackThenPrintsTheClosingLine) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        set_end_handler(nullptr);
        set_quit_check(nullptr);
        set_restore_hook([] { [[maybe_unused]] auto n = write(STDOUT_FILENO, "restored\n", 9); });
        set_closing_line("Goodbye");
        key_at_small_terminal(key::alt_x);
        _exit(99);
    }
    close(pipe_ends[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(output, "restored\nGoodbye\n");
}

}  // namespace
}  // namespace eep
