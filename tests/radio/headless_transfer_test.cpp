/*
 * Checks the command-line transfers, headless_write and headless_read, against the fake radio box
 * that transfer_test provides. It covers the progress text each prints to a stream, the message
 * each failure ends with, and what happens to the tables and the backup file. The Headless fixture
 * turns the keyboard off and collects output in err. HeadlessWait swaps in a clock that moves one
 * second per call, so the wait for the radio is tested without sleeping. HeadlessInterrupt holds
 * an interrupt_catcher while its tests raise SIGINT themselves.
 */
#include "radio/headless_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>

#include "platform/interrupt.h"
#include "support/transfer_fixture.h"

namespace eep::test {
namespace {

// Port with an empty name and a direct device path; the write test checks that this is the only
// device opened.
const port_choice usb_port{"", "/dev/ttyUSB0"};

class Headless : public transfer_test {
protected:
    void SetUp() override {
        transfer_test::SetUp();
        set_keyboard(nullptr);  // as on the command line
    }

    // Both helpers reduce the transfer's end to a bool: only transfer_end::done gives true, so
    // failed and interrupted both read as false. read hands backup to headless_read, and the tests
    // expect it to stay empty whenever no backup is kept.
    bool write(progress_style style = progress_style::lines) {
        return headless_write(usb_port, err, style) == transfer_end::done;
    }
    bool read(progress_style style = progress_style::lines) {
        return headless_read(usb_port, err, style, backup) == transfer_end::done;
    }

    std::ostringstream err;
    std::string backup;
};

// A write sends 128 pages, 000 to 127. The lines style prints only when the whole percent reaches
// the next multiple of ten. The expected figures match page × 100 / 127 rounded down, so page 012
// gives 9 and stays silent while 013 gives 10.
TEST_F(Headless, WriteReportsEveryTenPercentOnItsOwnLine) {
    const memory_image image = encode_image();
    ASSERT_TRUE(write());
    EXPECT_EQ(opened, (std::vector<std::string>{"/dev/ttyUSB0"}));
    EXPECT_EQ(box.memory, image);
    EXPECT_EQ(err.str(),
              "Writing Page 013 ...  10%\n"
              "Writing Page 026 ...  20%\n"
              "Writing Page 039 ...  30%\n"
              "Writing Page 051 ...  40%\n"
              "Writing Page 064 ...  50%\n"
              "Writing Page 077 ...  60%\n"
              "Writing Page 089 ...  70%\n"
              "Writing Page 102 ...  80%\n"
              "Writing Page 115 ...  90%\n"
              "Writing Page 127 ... 100%\n");
}

TEST_F(Headless, WriteOnATerminalRedrawsOneBar) {
    ASSERT_TRUE(write(progress_style::bar));
    const std::string text = err.str();
    // One carriage return per page: each of the 128 pages redraws the bar from the start of the
    // line, and only the last one ends it with a newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 128);
    EXPECT_TRUE(text.starts_with("\rWriting Page 000 ... [----------------------------------]   0%\r"));
    EXPECT_TRUE(text.ends_with("\rWriting Page 127 ... [##################################] 100%\n"));
}

// press_ptt(4) makes the box answer only after four idle receives, as idle_receives does below.
// The tables hold other values before the read, so matching encode_image afterwards shows the read
// replaced them, and the backup file must hold the raw image bytes.
TEST_F(Headless, ReadAsksForPttAndReplacesTheTables) {
    const memory_image image = encode_image();
    box.memory = image;
    fill_other_tables();
    box.press_ptt(4);
    ASSERT_TRUE(read());
    EXPECT_EQ(encode_image(), image);
    const std::string text = err.str();
    EXPECT_TRUE(text.starts_with("Press the PTT of your radio.\nReading PAGE 013 ...  10%\n")) << text;
    EXPECT_TRUE(text.ends_with("Reading PAGE 127 ... 100%\n")) << text;
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(file_contents(backup), image_bytes(image));
}

// One failing transfer: name becomes the test's suffix, writing picks write or read, fault is what
// the box does wrong, and message is the text expected after "eep: ".
struct failure_case {
    const char* name;
    bool writing;
    box_fault fault;
    const char* message;
};

class HeadlessFailure : public Headless, public ::testing::WithParamInterface<failure_case> {};

TEST_P(HeadlessFailure, EndsWithThePanelsMessage) {
    const failure_case& c = GetParam();
    box.fault = c.fault;
    // The fault strikes at page 100, so the last bar drawn is for page 99, and 99 × 100 / 127
    // rounded down gives the 77% expected below.
    box.fault_page = 100;
    if (!c.writing) {
        box.memory = encode_image();
        fill_other_tables();
        box.press_ptt();
    }
    // A failed transfer commits nothing: the tables must still equal this snapshot and no backup
    // may be reported.
    const tables before = current_tables();
    EXPECT_FALSE(c.writing ? write(progress_style::bar) : read(progress_style::bar));
    // Pages 0-99 went through; the bar's line is ended before the message.
    EXPECT_TRUE(err.str().ends_with(std::string("]  77%\neep: ") + c.message + "\n")) << err.str();
    EXPECT_EQ(current_tables(), before);
    EXPECT_TRUE(backup.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeadlessFailure,
    ::testing::Values(
        failure_case{"write_timeout", true, box_fault::lost_answer, "Write Failed ( Time Out Error )"},
        failure_case{"write_bad_data", true, box_fault::reply_two_bytes, "Write Failed ( Bad Data )"},
        failure_case{"read_bcc", false, box_fault::page_bad_bcc, "Read Failed ( BCC Error )"},
        failure_case{"read_length", false, box_fault::page_count_zero, "Read Failed ( Data Length Error )"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Headless, PortThatCannotBeOpenedIsExplainedOnStderr) {
    // The failure carries errno, its text and a group name, and the group reappears in the second
    // line of advice.
    open_error = port_outcome::failed(EACCES, "Permission denied", "dialout");
    EXPECT_EQ(headless_write(com_port_choice(1), err, progress_style::lines), transfer_end::failed);
    EXPECT_EQ(err.str(),
              "eep: Cannot open COM1 (/dev/fake-com1): Permission denied\n"
              "eep: Join group dialout to use the port, then log in again\n");
    // A transfer that never opened its port leaves no backup behind.
    EXPECT_TRUE(home.backup_names().empty());
}

TEST_F(Headless, BackupFailureIsReportedAndTheReadStillCounts) {
    // A regular file stands where the backups folder would go, so saving the backup fails while
    // the read itself succeeds.
    std::ofstream(home.path() + "backups") << "a file where the folder should be";
    box.press_ptt();
    // The read still counts as done; only the backup is missing, and its reason follows the given
    // prefix.
    EXPECT_TRUE(read());
    EXPECT_NE(err.str().find("eep: Backup Not Saved ( "), std::string::npos) << err.str();
    EXPECT_TRUE(backup.empty());
}

// --- The wait for the radio ---------------------------------------------------

// Time passes one second each time the read looks at the clock, which it
// does once per receive that finds nothing, and whenever the breaker of a
// slow byte asks.
class HeadlessWait : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        // Each call adds one second and returns the new time, so a limit in seconds equals a count
        // of clock reads.
        set_wait_clock([this] { return seconds_passed += std::chrono::seconds(1); });
    }
    void TearDown() override {
        set_wait_clock(nullptr);
        Headless::TearDown();
    }
    // The empty argument fills the parameter before the wait limit. wait_time(0) sets no limit, as
    // the no_limit case shows.
    transfer_end read_waiting(int seconds) {
        return headless_read(usb_port, err, progress_style::lines, backup, {}, wait_time(seconds));
    }

    // Fake time, value-initialised to the clock's epoch and moved only by the lambda above.
    std::chrono::steady_clock::time_point seconds_passed{};
};

TEST_F(HeadlessWait, ARadioThatNeverSendsEndsTheReadWithAMessage) {
    fill_other_tables();
    const tables before = current_tables();
    // The PTT is never pressed, so every receive finds nothing and the ten simulated seconds run
    // out before page 000.
    EXPECT_EQ(read_waiting(10), transfer_end::failed);
    EXPECT_EQ(err.str(),
              "Press the PTT of your radio.\n"
              "eep: no page came from the radio within 10 seconds; was its PTT pressed?\n");
    EXPECT_EQ(current_tables(), before);
    EXPECT_TRUE(home.backup_names().empty());
}

// idle_receives goes to press_ptt; wait is the limit in seconds passed to read_waiting, with 0 for
// none.
struct wait_case {
    const char* name;
    int idle_receives;  // before the radio begins
    int wait;
};

class HeadlessWaitInTime : public HeadlessWait, public ::testing::WithParamInterface<wait_case> {};

TEST_P(HeadlessWaitInTime, PttPressedInTimeReadsTheRadio) {
    box.memory = encode_image();
    fill_other_tables();
    box.press_ptt(GetParam().idle_receives);
    EXPECT_EQ(read_waiting(GetParam().wait), transfer_end::done) << err.str();
    EXPECT_EQ(encode_image(), box.memory);
}

// Three idle receives cost three simulated seconds, well inside ten. Fifty would run past a
// ten-second limit, so that case finishes only because a wait of 0 sets none.
INSTANTIATE_TEST_SUITE_P(Waits, HeadlessWaitInTime,
                         ::testing::Values(wait_case{"within_the_wait", 3, 10}, wait_case{"no_limit", 50, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wait starts again with every byte: a radio that stops between pages
// ends the read all the same, and says after which page.
TEST_F(HeadlessWait, ARadioThatFallsSilentAfterAPageEndsTheRead) {
    box.memory = encode_image();
    box.press_ptt();
    // Page 40 comes slowly, in 1000 slices, so the clock runs past ten seconds during it. The
    // message therefore names page 039, the last page that came whole.
    box.slow_page = 40;
    box.slow_slices = 1000;
    EXPECT_EQ(read_waiting(10), transfer_end::failed);
    EXPECT_TRUE(err.str().ends_with("eep: the radio sent nothing for 10 seconds after page 039\n")) << err.str();
    EXPECT_GT(box.cut_waits, 0);
}

// --- Ctrl-C -------------------------------------------------------------------

class HeadlessInterrupt : public Headless {
protected:
    // Lives for each test of this fixture while the tests raise SIGINT, and the transfers are
    // expected to report it as transfer_end::interrupted.
    interrupt_catcher catcher;
};

TEST_F(HeadlessInterrupt, CtrlCDuringAWriteSaysTheRadioHoldsAPartialImage) {
    // The hook runs after the box stores a page. Raising at page 40 leaves 41 pages, 0 to 40,
    // stored, and the bar last showed 40 × 100 / 127 = 31%.
    box.on_page_stored = [](int page) {
        if (page == 40) std::raise(SIGINT);
    };
    EXPECT_EQ(headless_write(usb_port, err, progress_style::bar), transfer_end::interrupted);
    EXPECT_EQ(box.pages_stored, 41);
    EXPECT_TRUE(err.str().ends_with(
        "]  31%\neep: write interrupted at page 041: the radio now holds a partial image and must be "
        "written again\n"))
        << err.str();
}

// Ctrl-C while the port was being opened: no page goes out.
TEST_F(HeadlessInterrupt, CtrlCBeforeTheFirstPageLeavesTheRadioAlone) {
    // Raised before headless_write starts, so the interrupt is already pending and not one byte
    // may reach the box.
    std::raise(SIGINT);
    EXPECT_EQ(headless_write(usb_port, err, progress_style::lines), transfer_end::interrupted);
    EXPECT_TRUE(box.sent.empty());
    EXPECT_EQ(err.str(), "eep: write interrupted before it began: the radio is unchanged\n");
}

// A box that takes its time to reply does not hold Ctrl-C up.
TEST_F(HeadlessInterrupt, CtrlCCutsAWaitForTheBoxShort) {
    // With page 10 slow and SIGINT raised when page 10 is stored, exactly one wait for the box
    // must be cut short and the write must stop at that page.
    box.slow_page = 10;
    box.slow_slices = 1000;
    box.on_page_stored = [](int page) {
        if (page == 10) std::raise(SIGINT);
    };
    EXPECT_EQ(headless_write(usb_port, err, progress_style::lines), transfer_end::interrupted);
    EXPECT_EQ(box.cut_waits, 1);
    EXPECT_TRUE(err.str().ends_with("eep: write interrupted at page 010: the radio now holds a partial image and "
                                    "must be written again\n"))
        << err.str();
}

TEST_F(HeadlessInterrupt, CtrlCDuringAReadLeavesTheTablesAndSaysNothing) {
    box.memory = encode_image();
    fill_other_tables();
    const tables before = current_tables();
    box.press_ptt();
    // Ctrl-C a few pages into the read: the clock is asked for every byte.
    int asked = 0;
    // This clock never advances, so the ten-second limit cannot fire; the 300th call raises SIGINT
    // instead.
    set_wait_clock([&asked] {
        if (++asked == 300) std::raise(SIGINT);
        return std::chrono::steady_clock::time_point{};
    });
    EXPECT_EQ(headless_read(usb_port, err, progress_style::lines, backup, {}, wait_time(10)),
              transfer_end::interrupted);
    set_wait_clock(nullptr);
    EXPECT_EQ(current_tables(), before);
    // An interrupted read prints no eep: message at all, changes no table and keeps no backup.
    EXPECT_EQ(err.str().find("eep:"), std::string::npos) << err.str();
    EXPECT_TRUE(home.backup_names().empty());
}

}  // namespace
}  // namespace eep::test
