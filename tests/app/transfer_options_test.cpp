// --write --verify, --read --wait and Ctrl-C during a write, through the
// command line with a fake writer box behind every port.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/interrupt.h"
#include "radio/headless_transfer.h"
#include "support/command_runner.h"
#include "support/transfer_fixture.h"

namespace eep::test {
namespace {

const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

// Where the radio keeps the mode of memory channel 12.
constexpr std::size_t channel_12_mode = channel_records_offset + 12 * channel_record_size + 1;

class TransferOptions : public transfer_test {
protected:
    void TearDown() override {
        set_wait_clock(nullptr);
        transfer_test::TearDown();
    }

    // Time passes a second each time a read looks at the clock.
    void hurry_time() {
        set_wait_clock([this] { return now += std::chrono::seconds(1); });
    }

    std::vector<std::string> backups_of(const std::string& kind) const {
        std::vector<std::string> found;
        for (const std::string& name : home.backup_names())
            if (name.ends_with("-" + kind + ".img")) found.push_back(name);
        return found;
    }

    std::chrono::steady_clock::time_point now{};
};

TEST_F(TransferOptions, VerifyReadsTheRadioBackAndFindsItTheSame) {
    box.press_ptt();  // for the read after the write
    const run_result result = run({"--write", sample_file, "--verify"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("Writing Page 127 ... 100%\nReading the radio back to verify the write.\n"
                              "Press the PTT of your radio.\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(result.err.ends_with("Reading PAGE 127 ... 100%\nVerified: the radio holds what was written.\n"))
        << result.err;
    EXPECT_EQ(backups_of("write").size(), 1u);
    EXPECT_EQ(backups_of("read").size(), 1u);
}

// A radio that keeps something else than it was sent: the rows that
// differ, as written and as read back.
TEST_F(TransferOptions, VerifyNamesTheRowsTheRadioHoldsOtherwise) {
    box.press_ptt();
    box.on_page_stored = [this](int page) {
        if (page == 127) box.memory[channel_12_mode] = 1;  // USB where AM was written
    };
    const run_result result = run({"--write", sample_file, "--verify"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.ends_with(
        "Reading PAGE 127 ... 100%\n"
        "eep: " + sample_file + ": the radio does not hold what was written (1 row differs: as written -> as read back)\n"
        "channel 012: 029.6000 029.5000 AM LOW -> 029.6000 029.5000 USB LOW\n"))
        << result.err;
    EXPECT_EQ(backups_of("read").size(), 1u);
}

TEST_F(TransferOptions, AReadThatNoPageReachesEndsAfterTheWait) {
    hurry_time();
    struct wait_case {
        std::vector<std::string> words;
        std::string ending;
    };
    const std::string out = home.file("NEW.TXT");
    const wait_case cases[] = {
        {{"--read", out, "--wait", "3"},
         "Press the PTT of your radio.\neep: no page came from the radio within 3 seconds; was its PTT pressed?\n"},
        {{"--write", sample_file, "--verify", "--wait", "1"},
         "Press the PTT of your radio.\neep: no page came from the radio within 1 second; was its PTT pressed?\n"
         "eep: " + sample_file + ": written, but not verified\n"},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        box = fake_pgm6{};
        const run_result result = run(c.words);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.ends_with(c.ending)) << result.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(backups_of("read").empty());
    }
}

sighandler_t sigint_action() {
    struct sigaction action {};
    sigaction(SIGINT, nullptr, &action);
    return action.sa_handler;
}

// Ctrl-C ends the command with the status of SIGINT and says what the
// radio holds; SIGINT is given back as it was.
TEST_F(TransferOptions, CtrlCDuringAWriteSaysWhatTheRadioHolds) {
    const sighandler_t before = sigint_action();
    struct interrupt_case {
        const char* name;
        bool during_read_back;
        std::string ending;
    };
    const interrupt_case cases[] = {
        {"write", false,
         "eep: write interrupted at page 065: the radio now holds a partial image and must be written again\n"},
        {"read back", true,
         "eep: interrupted while reading the radio back: the write went through but is not verified\n"},
    };
    for (const interrupt_case& c : cases) {
        SCOPED_TRACE(c.name);
        box = fake_pgm6{};
        box.press_ptt();
        box.on_page_stored = [](int page) {
            if (page == 64) std::raise(SIGINT);
        };
        // The clock is asked for every byte of the read; the count lives
        // as long as the run that asks.
        int asked = 0;
        if (c.during_read_back) {
            box.on_page_stored = nullptr;
            set_wait_clock([&asked, this] {
                if (++asked == 200) std::raise(SIGINT);
                return now;
            });
        }
        const run_result result = run({"--write", sample_file, "--verify"});
        EXPECT_EQ(result.status, interrupted_status);
        EXPECT_TRUE(result.err.ends_with(c.ending)) << result.err;
        EXPECT_EQ(sigint_action(), before);
        set_wait_clock(nullptr);
    }
}

}  // namespace
}  // namespace eep::test
