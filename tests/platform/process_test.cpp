/*
 * Tests how the program ends. key_at_small_terminal ends only on Ctrl-C or Alt-X; when the quit
 * note callback returns non-null it first calls the rescue hook, and it carries on instead if that
 * rescue fails. The fixture installs an end handler that throws program_ended so the status can be
 * caught without leaving the test process. It also installs a quit note read from note_now and a
 * rescue hook whose result follows rescue_now; TearDown restores the handler and clears the hooks.
 * end_in_child runs a real ending in a forked process to check the order of its output.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/keys.h"

namespace eep {
namespace {

struct program_ended {
    int status;
};

[[noreturn]] void throw_on_end(int status) { throw program_ended{status}; }

const char* note_now = nullptr;
const char* current_note() { return note_now; }

enum class rescue_outcome { kept, lost };
rescue_outcome rescue_now = rescue_outcome::kept;
int rescues = 0;
// Sets the line a rescue would report and returns true only when rescue_now says the work was
// kept; rescues counts every call.
bool counting_rescue(std::string& line) {
    ++rescues;
    line = rescue_now == rescue_outcome::kept ? "kept in R" : "could not keep";
    return rescue_now == rescue_outcome::kept;
}

class KeysAtASmallTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler that was in place is kept so TearDown can restore it.
        previous_end_ = set_end_handler(throw_on_end);
        set_quit_note(current_note);
        set_rescue_hook(counting_rescue);
        rescues = 0;
    }
    void TearDown() override {
        set_end_handler(previous_end_);
        set_quit_note(nullptr);
        set_rescue_hook(nullptr);
        note_now = nullptr;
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
    // status -1 means the key did not end the program; rescues is how many times the rescue hook
    // ran for that row.
    const char* note;  // nullptr: nothing unsaved
    rescue_outcome rescue;
    int status;
    int rescues;
};

TEST_F(KeysAtASmallTerminal, OnlyTheQuitKeysEndTheProgramAndOnlyWithNothingLost) {
    const std::vector<small_key_case> table = {
        {"Ctrl-C", key::ctrl_c, nullptr, rescue_outcome::kept, 0, 0},
        {"Alt-X", key::alt_x, nullptr, rescue_outcome::kept, 0, 0},
        {"Ctrl-C with unsaved tables", key::ctrl_c, "unsaved", rescue_outcome::kept, 0, 1},
        {"Alt-X with unsaved tables", key::alt_x, "unsaved", rescue_outcome::kept, 0, 1},
        {"unsaved tables that cannot be kept", key::ctrl_c, "unsaved", rescue_outcome::lost, -1, 1},
        {"a typed x", test::typed('x'), "unsaved", rescue_outcome::kept, -1, 0},
        {"Esc", key::esc, nullptr, rescue_outcome::kept, -1, 0},
        {"Enter", key::enter, nullptr, rescue_outcome::kept, -1, 0},
        {"F10", key::f10, nullptr, rescue_outcome::kept, -1, 0},
    };
    for (const small_key_case& c : table) {
        // A kept rescue is not run again, so each row installs the hook afresh and zeroes the
        // counter. The fourth row relies on this: it expects one rescue right after the third row
        // kept its work.
        set_rescue_hook(counting_rescue);
        rescues = 0;
        note_now = c.note;
        rescue_now = c.rescue;
        EXPECT_EQ(ended_by(c.key), c.status) << c.what;
        EXPECT_EQ(rescues, c.rescues) << c.what;
    }
}

// The failed first try leaves the work unrescued, so the second Ctrl-C calls the hook again. Once
// the work is kept, rescue_unsaved_work reports success without a third call, leaving the count at
// 2.
TEST_F(KeysAtASmallTerminal, AKeptRescueIsNotWrittenAgainAFailedOneIsTriedAgain) {
    note_now = "unsaved";
    rescue_now = rescue_outcome::lost;
    EXPECT_EQ(ended_by(key::ctrl_c), -1);
    rescue_now = rescue_outcome::kept;
    EXPECT_EQ(ended_by(key::ctrl_c), 0);
    EXPECT_TRUE(rescue_unsaved_work());
    EXPECT_EQ(rescues, 2);
}

TEST_F(KeysAtASmallTerminal, WithoutANoteNothingIsUnsaved) {
    // With no quit note callback at all, current_quit_note gives nullptr and Ctrl-C ends with
    // status 0.
    set_quit_note(nullptr);
    EXPECT_EQ(current_quit_note(), nullptr);
    EXPECT_EQ(ended_by(key::ctrl_c), 0);
}

// How the program ends in a child process: its standard output and error
// in one, and its exit status.
struct ending {
    std::string output;
    int status = -1;
};

// Returns status -1 and empty output when the pipe cannot be made. Otherwise output holds
// everything the child wrote to both streams, in the order it was written.
template <typename End>
ending end_in_child(End end) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    // Flushing all stdio buffers before fork keeps text still buffered in the test process from
    // being written a second time by the child.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        dup2(pipe_ends[1], STDERR_FILENO);
        close(pipe_ends[0]);
        // The child clears the end handler so no test handler intercepts its ending. Its restore
        // hook writes straight to the descriptor, so "restored" lands in the pipe at the moment
        // the terminal is given back.
        set_end_handler(nullptr);
        set_restore_hook([] { [[maybe_unused]] auto n = write(STDOUT_FILENO, "restored\n", 9); });
        end();
        // Reached only if end returns; _exit skips stdio flushing and exit handlers, and 99
        // matches no expected status.
        _exit(99);
    }
    // The parent must close its write end, or read would never see end of file while the parent
    // still held the pipe open.
    close(pipe_ends[1]);
    ending result;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    // Only a normal exit sets a status; a child killed by a signal leaves -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// Unsaved work is kept first; the terminal is given back before anything
// is printed; then the closing or error message, then where the work went.
TEST(EndingThePrograms, RescueFirstTerminalBackThenTheMessages) {
    // Alt-X with unsaved work: the restore line comes before the closing line, and the rescue
    // hook's line comes last.
    const ending quit = end_in_child([] {
        set_quit_note([] { return "unsaved"; });
        set_rescue_hook([](std::string& line) {
            line = "kept in R";
            return true;
        });
        set_closing_line("Goodbye");
        key_at_small_terminal(key::alt_x);
    });
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.output, "restored\nGoodbye\nkept in R\n");

    // end_program(3) exits with that status, and the rescue hook's line still follows the final
    // message.
    const ending failed = end_in_child([] {
        set_rescue_hook([](std::string& line) {
            line = "kept in R";
            return true;
        });
        set_final_message("Unrecoverable Error\n");
        end_program(3);
    });
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.output, "restored\nUnrecoverable Error\nkept in R\n");

    // With no quit note, only the restore line and the closing line appear.
    const ending nothing_unsaved = end_in_child([] {
        set_quit_note(nullptr);
        set_rescue_hook([](std::string&) { return true; });
        set_closing_line("Goodbye");
        key_at_small_terminal(key::ctrl_c);
    });
    EXPECT_EQ(nothing_unsaved.status, 0);
    EXPECT_EQ(nothing_unsaved.output, "restored\nGoodbye\n");
}

}  // namespace
}  // namespace eep
