// The writer box of the simulator, driven through the project's own framing
// on a clock of the test's own.
#include "pgm6sim/box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "box_link.h"
#include "pc_side.h"

namespace eep::test {
namespace {

using sim::box_event;
using sim::box_event_kind;
using sim::box_settings;
using sim::box_state;
using sim::byte_string;
using sim::fault_kind;
using sim::milliseconds;
using sim::writer_box;

// The same encoded message 0x01 0x77 the frame tests check: the box's acknowledgement of a page
// and also what the PC sends back after each page it reads.
const byte_string reply_frame = {0x02, 0x30, 0x31, 0x37, 0x37, 0x03, 0x02};

byte_string page_message(const memory_image& image, std::size_t page) {
    // A page message is the count byte page_size followed by the page's bytes, page p covering
    // offsets p × page_size up to (p + 1) × page_size.
    byte_string message{static_cast<std::uint8_t>(page_size)};
    message.insert(message.end(), image.begin() + page * page_size, image.begin() + (page + 1) * page_size);
    return message;
}

byte_string page_frame(const memory_image& image, std::size_t page) {
    return sim::encode_frame(page_message(image, page));
}

// Takes its first argument by value so the result can be built in that copy.
byte_string concat(byte_string a, const byte_string& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool same_page(const memory_image& a, const memory_image& b, std::size_t page) {
    // Compares just one page of the two images, so the tests can tell stored pages from untouched
    // ones.
    return std::equal(a.begin() + page * page_size, a.begin() + (page + 1) * page_size, b.begin() + page * page_size);
}

std::size_t count_events(const std::vector<box_event>& events, box_event_kind kind) {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [kind](const box_event& e) { return e.kind == kind; }));
}

// The box wired to the serial services of the framing code.
class BoxTest : public ::testing::Test {
protected:
    // The framing code reaches the box through this link; TearDown clears it so no later test uses
    // a link that is gone.
    void SetUp() override { set_sio_device(&link); }
    void TearDown() override { set_sio_device(nullptr); }

    // Sends bytes as the PC would; the box answers through the link.
    void feed(const byte_string& bytes) {
        for (std::uint8_t b : bytes) link.send_byte(b);
    }
    byte_string take() {
        byte_string out;
        while (link.waiting() > 0) out.push_back(*link.receive_byte());
        return out;
    }

    // The two images differ in every page, so each page shows whether it was replaced.
    memory_image old_image = pattern_image(0x11);
    memory_image new_image = pattern_image(0x5C);
    box_settings settings;
    // Declared after old_image and settings, which it is built from, and before link, which is
    // built from it.
    writer_box box{old_image, settings};
    box_link link{box};
};

// --- Writing ----------------------------------------------------------------

TEST_F(BoxTest, WriteStoresEveryPageAndAnswersEachFrame) {
    // Opening the port is what a PC program does before writing.
    link.open();
    // An empty message means the transfer succeeded.
    EXPECT_EQ(pc_write(new_image).message, "");
    EXPECT_EQ(box.image(), new_image);
    // One page_stored event per page and a single write_complete, after which the box is idle
    // again.
    EXPECT_EQ(count_events(link.events, box_event_kind::page_stored), page_count);
    EXPECT_EQ(count_events(link.events, box_event_kind::write_complete), 1u);
    EXPECT_EQ(box.state(), box_state::idle);
}

TEST_F(BoxTest, PageFrameIsEchoedByteForByteThenAnswered) {
    const byte_string frame = page_frame(new_image, 0);
    // No open is needed here: the frame is fed straight into the box.
    feed(frame);
    // Every byte of the page frame comes back as an echo before the acknowledgement follows.
    EXPECT_EQ(take(), concat(frame, reply_frame));
    EXPECT_TRUE(same_page(box.image(), new_image, 0));
    EXPECT_TRUE(same_page(box.image(), old_image, 1));
}

TEST_F(BoxTest, BytesOutsideAFrameAreAnsweredAndOtherwiseIgnored) {
    // Includes 0x03, the end byte, outside any frame; each byte is echoed and nothing else
    // happens.
    feed({0x55, 0x00, 0x03, 0xFF});
    EXPECT_EQ(take(), (byte_string{0x55, 0x00, 0x03, 0xFF}));
    EXPECT_EQ(box.state(), box_state::idle);
    EXPECT_EQ(box.image(), old_image);
}

TEST_F(BoxTest, FrameThatIsNoPageIsRefusedWithACountOfZero) {
    // A frame whose count is zero: opening byte, "00", end byte and check byte.
    const byte_string zero_count_frame = {0x02, 0x30, 0x30, 0x03, 0x03};
    byte_string bad_bcc = page_frame(new_image, 0);
    // One flipped bit in the check byte; the second case is a correctly checked frame too short to
    // be a page.
    bad_bcc.back() ^= 0x01;
    const std::uint8_t short_message[] = {0x01, 0x77};
    for (const byte_string& frame : {bad_bcc, sim::encode_frame(short_message)}) {
        SCOPED_TRACE(testing::PrintToString(frame));
        // Discards what the box sent earlier so each case compares only its own answer.
        link.from_box.clear();
        feed(frame);
        // A refused frame is echoed in full and answered with the zero-count frame instead of the
        // acknowledgement.
        EXPECT_EQ(take(), concat(frame, zero_count_frame));
        EXPECT_EQ(box.image(), old_image);
    }
    // The next good frame is still page 0.
    feed(page_frame(new_image, 0));
    // Refused frames do not advance the page counter, so this good frame lands in page 0.
    EXPECT_TRUE(same_page(box.image(), new_image, 0));
}

TEST_F(BoxTest, CompleteWriteIsFollowedByANewOneFromPageZero) {
    link.open();
    ASSERT_EQ(pc_write(new_image).message, "");
    // The second write overwrites every page, so it must have restarted at page 0.
    ASSERT_EQ(pc_write(old_image).message, "");
    EXPECT_EQ(box.image(), old_image);
    EXPECT_EQ(count_events(link.events, box_event_kind::write_complete), 2u);
}

// A write that stops half-way leaves the radio with the pages it got; the
// next write starts again at page 0, whether the port was closed or the PC
// just fell silent.
TEST_F(BoxTest, BrokenOffWriteKeepsItsPagesAndTheNextStartsAtPageZero) {
    struct end_case {
        const char* name;
        // A plain function pointer, which captureless lambdas convert to.
        void (*end)(box_link&);
    };
    const end_case ends[] = {
        {"port closed", [](box_link& l) { l.close(); }},
        {"port set up again", [](box_link& l) { l.open(); }},
        {"long silence", [](box_link& l) { l.advance(sim::box_settings{}.session_timeout); }},
    };
    for (const end_case& end : ends) {
        SCOPED_TRACE(end.name);
        // A box with default settings, so the default session_timeout used below is the one it
        // applies.
        writer_box fresh(old_image);
        box_link fresh_link(fresh);
        set_sio_device(&fresh_link);
        fresh_link.open();
        // The second argument stops the write after that many pages: pages 0 to 2 here, leaving
        // page 3 old.
        ASSERT_EQ(pc_write(new_image, 3).message, "");
        end.end(fresh_link);
        EXPECT_TRUE(fresh_link.has(box_event_kind::write_abandoned));
        // The abandoned event comes last and carries 3, the number of pages that reached the
        // radio.
        EXPECT_EQ(fresh_link.events.back(), (box_event{box_event_kind::write_abandoned, 3}));
        for (std::size_t page : {0u, 1u, 2u}) EXPECT_TRUE(same_page(fresh.image(), new_image, page));
        EXPECT_TRUE(same_page(fresh.image(), old_image, 3));

        fresh_link.open();
        // A one-page write replaces only page 0, so page 1 still holds what the broken write put
        // there.
        ASSERT_EQ(pc_write(old_image, 1).message, "");
        EXPECT_TRUE(same_page(fresh.image(), old_image, 0));
        EXPECT_TRUE(same_page(fresh.image(), new_image, 1));
    }
}

// --- Reading ----------------------------------------------------------------

TEST_F(BoxTest, PttSendsPageZeroAndWaitsForTheAcknowledgement) {
    link.open();
    // Pressing PTT starts a read: the box sends page 0 on its own.
    box.press_ptt(link.now);
    link.collect();
    EXPECT_EQ(take(), page_frame(old_image, 0));
    // Without an acknowledgement the box sends nothing more, even after 900 ms.
    link.advance(milliseconds(900));
    EXPECT_EQ(take(), byte_string{});
    feed(reply_frame);  // the PC's acknowledgement, answered byte by byte
    // The acknowledgement is echoed byte by byte, then page 1 follows.
    EXPECT_EQ(take(), concat(reply_frame, page_frame(old_image, 1)));
}

TEST_F(BoxTest, ReadDeliversTheStoredImage) {
    link.open();
    box.press_ptt(link.now);
    memory_image received{};
    EXPECT_EQ(pc_read(received).message, "");
    EXPECT_EQ(received, old_image);
    // One page_sent per page, and the read_complete at the end carries page_count.
    EXPECT_EQ(count_events(link.events, box_event_kind::page_sent), page_count);
    EXPECT_EQ(link.events.back(), (box_event{box_event_kind::read_complete, page_count}));
    EXPECT_EQ(box.state(), box_state::idle);
}

TEST_F(BoxTest, WrittenImageReadsBack) {
    link.open();
    ASSERT_EQ(pc_write(new_image).message, "");
    // PTT after the write makes the box send back what it stored.
    box.press_ptt(link.now);
    memory_image received{};
    EXPECT_EQ(pc_read(received).message, "");
    EXPECT_EQ(received, new_image);
}

TEST_F(BoxTest, ReadWithoutAcknowledgementEndsAndPttStartsOver) {
    link.open();
    box.press_ptt(link.now);
    link.collect();
    take();
    feed(reply_frame);
    take();
    // Page 0 was acknowledged and page 1 sent; a full session_timeout of silence abandons the
    // read.
    link.advance(settings.session_timeout);
    // The abandoned event carries 1, with page 0 acknowledged and page 1 unanswered.
    EXPECT_EQ(link.events.back(), (box_event{box_event_kind::read_abandoned, 1}));
    box.press_ptt(link.now);
    link.collect();
    // A new PTT after the abandoned read starts again from page 0.
    EXPECT_EQ(take(), page_frame(old_image, 0));
}

TEST_F(BoxTest, PttDuringAReadStartsItOver) {
    link.open();
    box.press_ptt(link.now);
    link.collect();
    take();
    feed(reply_frame);
    take();
    // A second PTT while page 1 awaits its acknowledgement abandons the read and sends page 0
    // afresh.
    box.press_ptt(link.now);
    link.collect();
    EXPECT_EQ(take(), page_frame(old_image, 0));
    EXPECT_TRUE(link.has(box_event_kind::read_abandoned));
}

// A write paused for less than the session time-out goes on where it was.
TEST_F(BoxTest, PausedWriteContinuesAtItsPage) {
    link.open();
    ASSERT_EQ(pc_write(new_image, 2).message, "");
    // One millisecond short of the session time-out the write is still alive.
    link.advance(settings.session_timeout - milliseconds(1));
    // The write stopped after pages 0 and 1, so this frame must be stored as page 2.
    feed(page_frame(new_image, 2));
    EXPECT_TRUE(same_page(box.image(), new_image, 2));
    EXPECT_FALSE(link.has(box_event_kind::write_abandoned));
}

TEST_F(BoxTest, PageFrameInsteadOfAcknowledgementStartsAWrite) {
    link.open();
    box.press_ptt(link.now);
    link.collect();
    take();
    // The box had sent page 0 and was waiting for an acknowledgement; page frames from the PC
    // abandon the read and are written instead.
    ASSERT_EQ(pc_write(new_image).message, "");
    EXPECT_EQ(box.image(), new_image);
    EXPECT_TRUE(link.has(box_event_kind::read_abandoned));
}

TEST_F(BoxTest, PttDuringAWriteIsIgnored) {
    link.open();
    feed(page_frame(new_image, 0));
    take();
    // One page has been stored, so the write is in progress when PTT is pressed.
    box.press_ptt(link.now);
    link.collect();
    EXPECT_EQ(take(), byte_string{});
    // The ignored PTT is logged with 1, the page count stored so far.
    EXPECT_EQ(link.events.back(), (box_event{box_event_kind::ptt_ignored, 1}));
    feed(page_frame(new_image, 1));
    // The write goes on at page 1 as if nothing happened.
    EXPECT_EQ(take(), concat(page_frame(new_image, 1), reply_frame));
}

// A PTT pressed before any program holds the port would send into nothing;
// it waits for an opening and a moment of silence.
TEST_F(BoxTest, PttBeforeThePortIsOpenWaitsForItAndASettledLine) {
    box.press_ptt(link.now);
    // With no program holding the port nothing is sent, however long the wait.
    link.advance(milliseconds(5000));
    EXPECT_EQ(take(), byte_string{});
    EXPECT_TRUE(link.has(box_event_kind::ptt_pending));
    link.open();
    // After opening, the box holds off for ptt_settle; one millisecond early there is still
    // nothing.
    link.advance(settings.ptt_settle - milliseconds(1));
    EXPECT_EQ(take(), byte_string{});
    link.advance(milliseconds(1));
    // At exactly ptt_settle after opening, page 0 goes out.
    EXPECT_EQ(take(), page_frame(old_image, 0));
}

// --- Automatic PTT ----------------------------------------------------------

class AutoPtt : public BoxTest {
protected:
    static box_settings automatic() {
        box_settings s;
        // 1500 ms of silence on an opened port triggers the automatic PTT.
        s.auto_ptt = milliseconds(1500);
        return s;
    }
    writer_box auto_box{old_image, automatic()};
    box_link auto_link{auto_box};

    // Replaces the base SetUp so the framing code talks to the automatic box; the inherited box
    // and link stay unused, and the base TearDown still clears the device.
    void SetUp() override { set_sio_device(&auto_link); }
    byte_string take_auto() {
        byte_string out;
        while (auto_link.waiting() > 0) out.push_back(*auto_link.receive_byte());
        return out;
    }
};

TEST_F(AutoPtt, ImageComesWhenTheOpenedPortStaysSilent) {
    auto_link.advance(milliseconds(5000));  // nobody holds the port: nothing
    EXPECT_EQ(take_auto(), byte_string{});
    auto_link.open();
    // One millisecond short of the 1500 ms countdown nothing has been sent yet.
    auto_link.advance(milliseconds(1499));
    EXPECT_EQ(take_auto(), byte_string{});
    memory_image received{};
    EXPECT_EQ(pc_read(received).message, "");  // waits the last millisecond
    EXPECT_EQ(received, old_image);
}

TEST_F(AutoPtt, PcThatWritesIsNeverInterrupted) {
    auto_link.open();
    ASSERT_EQ(pc_write(new_image).message, "");
    // Traffic from a writing PC keeps the automatic PTT from firing, even 10 s later.
    auto_link.advance(milliseconds(10000));
    EXPECT_EQ(take_auto(), byte_string{});
    EXPECT_FALSE(auto_link.has(box_event_kind::read_started));
}

TEST_F(AutoPtt, OnceForEachOpeningOrSetUp) {
    auto_link.open();
    memory_image received{};
    ASSERT_EQ(pc_read(received).message, "");
    auto_link.advance(milliseconds(10000));
    EXPECT_EQ(take_auto(), byte_string{});  // same opening: no second read

    // Setting the port up again counts as a new opening and allows one more automatic read.
    auto_box.line_initialised(auto_link.now);  // the PC sets the port up again
    EXPECT_EQ(pc_read(received).message, "");
    auto_link.close();
    auto_link.open();
    EXPECT_EQ(pc_read(received).message, "");
    // One read for the first opening, one for the set-up and one for the reopening.
    EXPECT_EQ(count_events(auto_link.events, box_event_kind::read_complete), 3u);
}

TEST_F(AutoPtt, ClosedPortStopsTheCountdown) {
    auto_link.open();
    auto_link.advance(milliseconds(1000));
    // Closing after 1000 ms of the 1500 ms countdown cancels it rather than pausing it.
    auto_link.close();
    auto_link.advance(milliseconds(5000));
    EXPECT_EQ(take_auto(), byte_string{});
    EXPECT_FALSE(auto_link.has(box_event_kind::read_started));
}

TEST_F(BoxTest, WithoutAutomaticPttAnOpenedPortGetsNothing) {
    link.open();
    // With default settings no automatic PTT exists, so even a minute of silence brings nothing.
    link.advance(milliseconds(60000));
    EXPECT_EQ(take(), byte_string{});
}

// --- Faults -----------------------------------------------------------------

box_settings fault_at(fault_kind kind, std::size_t page) {
    // Default settings with only the fault changed: its kind and the page where it strikes.
    box_settings settings;
    settings.fault = {kind, page};
    return settings;
}

struct write_fault_case {
    fault_kind kind;
    const char* message;
    bool page_stored;  // the page where the fault strikes reached the radio
};

struct read_fault_case {
    fault_kind kind;
    const char* message;
};

// Parameterised by the page where the fault strikes; the same cases run for each.
class Faults : public ::testing::TestWithParam<std::size_t> {
protected:
    void TearDown() override { set_sio_device(nullptr); }

    memory_image old_image = pattern_image(0x11);
    memory_image new_image = pattern_image(0x5C);
};

TEST_P(Faults, WriteFailsAtTheFaultyPageWithItsMessage) {
    const std::size_t at = GetParam();
    const write_fault_case cases[] = {
        {fault_kind::lost_byte, "Write Failed ( Time Out Error )", false},
        {fault_kind::bad_bcc, "Write Failed ( BCC Error )", true},
        {fault_kind::zero_count, "Write Failed ( Data Length Error )", true},
        {fault_kind::two_data_bytes, "Write Failed ( Bad Data )", true},
        {fault_kind::stall, "Write Failed ( STX Error )", true},
        {fault_kind::hangup, "Write Failed ( STX Error )", true},
    };
    for (const write_fault_case& c : cases) {
        SCOPED_TRACE(std::string(sim::fault_name(c.kind)));
        // A fresh box and link per case so one fault cannot carry into the next.
        writer_box box(old_image, fault_at(c.kind, at));
        box_link link(box);
        set_sio_device(&link);
        link.open();
        transfer_outcome outcome = pc_write(new_image);
        EXPECT_EQ(outcome.message, c.message);
        // The PC reports the page where the fault struck.
        EXPECT_EQ(outcome.page, at);
        EXPECT_TRUE(link.has(box_event_kind::fault_injected));
        // At page 0 there is no earlier page to check.
        if (at > 0) {
            EXPECT_TRUE(same_page(box.image(), new_image, at - 1));
        }
        // A lost byte keeps the page from reaching the radio; the other faults store it before the
        // PC sees the failure.
        EXPECT_EQ(same_page(box.image(), new_image, at), c.page_stored);
        // At the last page there is no later page to check.
        if (at + 1 < page_count) {
            EXPECT_TRUE(same_page(box.image(), old_image, at + 1));
        }
        EXPECT_EQ(link.has(box_event_kind::hang_up), c.kind == fault_kind::hangup);
        // Only a hang-up closes the box's line; the other faults leave it open.
        EXPECT_EQ(box.line_open(), c.kind != fault_kind::hangup);
        if (c.kind == fault_kind::hangup || c.kind == fault_kind::stall) {
            // Both a stalled and a hung-up box stay silent, so the byte is not echoed.
            link.send_byte(0x55);  // a dead line answers nothing
            EXPECT_EQ(link.waiting(), 0u);
        }
    }
}

TEST_P(Faults, ReadFailsAtTheFaultyPageWithItsMessage) {
    const std::size_t at = GetParam();
    const read_fault_case cases[] = {
        {fault_kind::lost_byte, "Read Failed ( BCC Error )"},
        {fault_kind::bad_bcc, "Read Failed ( BCC Error )"},
        {fault_kind::zero_count, "Read Failed ( Data Length Error )"},
        {fault_kind::stall, "Read Failed ( Time Out Error )"},
        {fault_kind::hangup, "Read Failed ( Time Out Error )"},
    };
    for (const read_fault_case& c : cases) {
        SCOPED_TRACE(std::string(sim::fault_name(c.kind)));
        writer_box box(old_image, fault_at(c.kind, at));
        box_link link(box);
        set_sio_device(&link);
        link.open();
        box.press_ptt(link.now);
        memory_image received{};
        transfer_outcome outcome = pc_read(received);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.page, at);
        // The injected fault is logged with the very page where it struck.
        EXPECT_NE(std::find(link.events.begin(), link.events.end(), box_event{box_event_kind::fault_injected, at}),
                  link.events.end());
        EXPECT_EQ(link.has(box_event_kind::hang_up), c.kind == fault_kind::hangup);
    }
}

// A short page is no failure for the PC: the bytes it did not carry are zero.
TEST_P(Faults, ReadPageWithTwoDataBytesArrivesShort) {
    const std::size_t at = GetParam();
    writer_box box(old_image, fault_at(fault_kind::two_data_bytes, at));
    box_link link(box);
    set_sio_device(&link);
    link.open();
    box.press_ptt(link.now);
    memory_image received{};
    ASSERT_EQ(pc_read(received).message, "");
    memory_image expected = old_image;
    // The short page keeps its first two data bytes and the rest is zero: for page 37 that is
    // offsets 37 × page_size + 2 to the end of the page.
    std::fill_n(expected.begin() + at * page_size + 2, page_size - 2, 0);
    EXPECT_EQ(received, expected);
}

// A worn cell: the write goes through, and only the radio read back shows
// the one bit it kept wrong.
TEST_P(Faults, BadCellKeepsOneBitWrongAndReadingShowsIt) {
    const std::size_t at = GetParam();
    writer_box box(old_image, fault_at(fault_kind::bad_cell, at));
    box_link link(box);
    set_sio_device(&link);
    link.open();
    ASSERT_EQ(pc_write(new_image).message, "");
    EXPECT_TRUE(link.has(box_event_kind::write_complete));
    memory_image kept = new_image;
    // The worn cell flips the bits of bad_cell_mask in one byte at offset bad_cell_index within
    // the faulty page.
    kept[at * page_size + sim::bad_cell_index] ^= sim::bad_cell_mask;
    EXPECT_EQ(box.image(), kept);

    // Cleared so the check below only sees events of the read.
    link.events.clear();
    box.press_ptt(link.now);
    memory_image received{};
    ASSERT_EQ(pc_read(received).message, "");
    EXPECT_EQ(received, kept);
    // The read injects nothing: the wrong bit was already stored, and the read just reports it
    // faithfully.
    EXPECT_FALSE(link.has(box_event_kind::fault_injected));
}

// Page 0, a page in the middle and page 127, the highest page --fault-page accepts; each instance
// is named after its page.
INSTANTIATE_TEST_SUITE_P(Pages, Faults, ::testing::Values(0u, 37u, 127u),
                         [](const auto& info) { return "page_" + std::to_string(info.param); });

TEST(FaultRepeats, EveryTransferThatReachesThePageMeetsTheFault) {
    writer_box box(pattern_image(1), fault_at(fault_kind::bad_bcc, 5));
    box_link link(box);
    set_sio_device(&link);
    // The fault does not wear off after striking: each write that reaches page 5 fails there
    // again.
    for (int transfer = 0; transfer < 2; ++transfer) {
        link.open();
        transfer_outcome outcome = pc_write(pattern_image(2));
        EXPECT_EQ(outcome.message, "Write Failed ( BCC Error )");
        EXPECT_EQ(outcome.page, 5u);
        link.close();
    }
    // A plain TEST has no TearDown, so the device is cleared by hand.
    set_sio_device(nullptr);
}

// A stalled box wakes up when the PC next sets the port up.
TEST(FaultRepeats, StallLastsUntilThePortIsSetUpAgain) {
    writer_box box(pattern_image(1), fault_at(fault_kind::stall, 2));
    box_link link(box);
    set_sio_device(&link);
    link.open();
    // The stall strikes at page 2, where the write stops.
    ASSERT_EQ(pc_write(pattern_image(2)).page, 2u);
    link.send_byte(0x55);
    EXPECT_EQ(link.waiting(), 0u);
    EXPECT_TRUE(box.stalled());
    // Setting the port up again wakes the stalled box.
    link.open();
    EXPECT_FALSE(box.stalled());
    // A two-page write now goes through, showing the box answers again.
    EXPECT_EQ(pc_write(pattern_image(2), 2).message, "");
    set_sio_device(nullptr);
}

}  // namespace
}  // namespace eep::test
