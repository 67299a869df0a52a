// Ctrl-C while a headless write runs: the catcher only notes it, gives
// SIGINT back as it found it, leaves an ignored SIGINT ignored, and the
// process then ends as SIGINT ends it.
#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/child.h"

namespace eep {
namespace {

sighandler_t current_action() {
    struct sigaction action {};
    sigaction(SIGINT, nullptr, &action);
    return action.sa_handler;
}

TEST(Interrupt, CaughtWhileTheCatcherLivesThenGivenBack) {
    // In a child: a mistake would end the test program.
    const test::child_outcome outcome = test::run_in_child([] {
        std::string seen;
        {
            interrupt_catcher catcher;
            seen += interrupt_caught() ? "caught before;" : "";
            std::raise(SIGINT);
            seen += interrupt_caught() ? "caught;" : "missed;";
        }
        seen += interrupt_caught() ? "flag kept;" : "";
        seen += current_action() == SIG_DFL ? "default back" : "other action";
        return seen;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.output, "caught;default back");
}

// A background job started with SIGINT ignored stays out of Ctrl-C's way.
TEST(Interrupt, AnIgnoredInterruptStaysIgnored) {
    const test::child_outcome outcome = test::run_in_child([] {
        std::signal(SIGINT, SIG_IGN);
        std::string seen;
        {
            interrupt_catcher catcher;
            std::raise(SIGINT);
            seen += interrupt_caught() ? "caught;" : "ignored;";
        }
        seen += current_action() == SIG_IGN ? "still ignored" : "changed";
        return seen;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, "ignored;still ignored");
}

// Even with SIGINT blocked and caught before, the process ends by the
// signal, as a shell needs to see it to stop a script.
TEST(Interrupt, TheEndIsBySigint) {
    const test::child_outcome outcome = test::run_in_child([] {
        interrupt_catcher catcher;
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        end_as_interrupted();
        return std::string("still running");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.signal, SIGINT);
    EXPECT_EQ(outcome.output, "");
}

}  // namespace
}  // namespace eep
