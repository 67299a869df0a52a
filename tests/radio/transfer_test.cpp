/*
 * Tests the radio transfer: writing the encoded table image to a fake radio box page by page,
 * reading an image back after a PTT press, the progress dialog, failure panels, stops by key,
 * port-open messages, port choice and backup files. Each test sets up the fixture's box (faults,
 * PTT, slow pages) and a key predicate in keys.press_when, runs write_all or read_all, then checks
 * the bytes the box received, its memory, the program's tables, the screen, the panels and the
 * backups. Reads are arranged so the box holds one set of tables and the program another, so a
 * test can tell whether a read replaced them.
 */
#include "radio/transfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "radio/serial_link.h"
#include "support/transfer_fixture.h"
#include "tables/undo.h"

namespace eep::test {
namespace {

// The dialog on the screen: page line at (9, 23), percentage at (11, 51),
// bar at (12, 22-55).
std::string page_line(const screen_photo& photo) { return photo.rows[9].substr(23, 30); }
// Four characters from row 11, column 51, for example "  3%" or "100%".
std::string percentage(const screen_photo& photo) { return photo.rows[11].substr(51, 4); }
// Counts the run of 0xB0 cells from column 22 of row 12. It returns -1 if any cell after that run
// is not a space, so a broken bar fails the comparison instead of being counted as a shorter one.
int shaded_cells(const screen_photo& photo) {
    int n = 0;
    while (n < bar_cells && photo.cells[12 * screen_columns + 22 + n].ch == 0xB0) ++n;
    for (int i = n; i < bar_cells; ++i)
        if (photo.cells[12 * screen_columns + 22 + i].ch != ' ') return -1;  // not a bar
    return n;
}
// Both the shaded cells and the blank cells of the bar must carry menu_highlight_color.
bool bar_keeps_its_colour(const screen_photo& photo) {
    for (int i = 0; i < bar_cells; ++i)
        if (photo.cells[12 * screen_columns + 22 + i].attr != color_data.menu_highlight_color) return false;
    return true;
}

// Every written page as it must travel: 128 frames of the image's pages.
bytes wire_of(const memory_image& image) {
    // The frames are joined in page order, so comparing with box.sent checks every byte and the
    // page order too.
    bytes wire;
    for (int page = 0; page < static_cast<int>(page_count); ++page) {
        bytes frame = frame_of(page_message(image, page));
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    return wire;
}

// A complete read sends only acknowledgements, one per page, so a full read must send exactly
// acks(page_count).
bytes acks(int count) {
    bytes wire;
    for (int i = 0; i < count; ++i) wire.insert(wire.end(), ack_frame.begin(), ack_frame.end());
    return wire;
}

// Adds a box that holds a known image, plus two snapshots: the tables that image encodes (known)
// and the program's own tables before the transfer (before).
class Transfer : public transfer_test {
protected:
    // The box holds the known tables' image; the program's tables are
    // others, so that a read shows whether it replaced them.
    memory_image radio_holds_known_tables() {
        // The image has to be encoded before fill_other_tables changes the tables, otherwise the
        // box would hold the same tables the program has.
        box.memory = encode_image();
        known = current_tables();
        fill_other_tables();
        // Taken after the fill, so a read that changes nothing must leave current_tables() equal
        // to this.
        before = current_tables();
        return box.memory;
    }

    tables known;
    tables before;
};

// --- Writing ---------------------------------------------------------------

TEST_F(Transfer, WriteSendsTheImageOfTheTablesPageByPage) {
    // Encoded before the write, so the check shows that the box received exactly what the tables
    // encoded.
    const memory_image image = encode_image();
    const screen_cells screen_before = video_buffer;
    is_saved = 0;
    write_all();
    EXPECT_EQ(opened, (std::vector<std::string>{"/dev/fake-com1"}));
    EXPECT_EQ(box.init_count, 1);
    EXPECT_EQ(box.sent, wire_of(image));
    EXPECT_EQ(box.memory, image);
    EXPECT_EQ(box.bad_frames, 0);
    // gtest only builds the streamed row when the expectation fails, and then panels is not empty,
    // so indexing [0] there does not run on an empty vector.
    EXPECT_TRUE(keys.panels.empty()) << keys.panels[0].rows[10];
    // The dialog must restore every cell it covered.
    EXPECT_TRUE(same_screen(video_buffer, screen_before));
    // A write must not mark the tables as saved.
    EXPECT_EQ(is_saved, 0);
}

TEST_F(Transfer, WriteGoesToComTwoWhenChosen) {
    // With 2 the port opened is /dev/fake-com2 and not the default com1.
    com_port = 2;
    write_all();
    EXPECT_EQ(opened, (std::vector<std::string>{"/dev/fake-com2"}));
}

TEST_F(Transfer, WriteShowsEachPageInTheDialog) {
    keys.record_polls = true;  // the write looks for a key once after each page
    write_all();
    // One photo per poll, so the index of a photo is the number of the page that was just written.
    ASSERT_EQ(keys.polls.size(), page_count);
    struct step {
        int page;
        const char* percent;
        int cells;
    };
    // The values match page*100/127 and page*34/127 rounded down: page 64 gives 6400/127 = 50.4,
    // shown as " 50%", and 2176/127 = 17.1, giving 17 cells; page 4 gives 3.1, shown as "  3%",
    // and 1.07, giving 1 cell.
    const step steps[] = {{0, "  0%", 0},   {1, "  0%", 0},    {2, "  1%", 0},    {3, "  2%", 0},
                          {4, "  3%", 1},   {64, " 50%", 17},  {126, " 99%", 33}, {127, "100%", 34}};
    for (const step& s : steps) {
        SCOPED_TRACE(s.page);
        const screen_photo& photo = keys.polls[static_cast<std::size_t>(s.page)];
        char line[40];
        // The 30-character page line with the page number padded to three digits, for example
        // "Writing Page 064".
        std::snprintf(line, sizeof line, "     Writing Page %03d ...     ", s.page);
        EXPECT_EQ(page_line(photo), line);
        EXPECT_EQ(photo.rows[11].substr(23, 13), "Data Complete");
        EXPECT_EQ(percentage(photo), s.percent);
        EXPECT_EQ(shaded_cells(photo), s.cells);
        EXPECT_TRUE(bar_keeps_its_colour(photo));
        EXPECT_NE(photo.rows[8].find("WRITE"), std::string::npos);
        EXPECT_EQ(photo.cursor_shape, cursor_hidden);
    }
}

// --- Reading ---------------------------------------------------------------

TEST_F(Transfer, ReadReplacesTheTablesOnlyAfterTheLastPage) {
    const memory_image image = radio_holds_known_tables();
    box.press_ptt(3);
    is_saved = 0;
    // The tables as they are while the last page is shown.
    tables during_last_page;
    // Runs at each key poll. Once every page has been acknowledged it takes a copy of the tables,
    // and it always returns false so that no key ends the read.
    keys.press_when = [&] {
        if (box.acks == static_cast<int>(page_count)) during_last_page = current_tables();
        return false;
    };
    read_all();
    // While the last page is still on screen the tables are still the program's own, so they are
    // replaced only after the loop ends.
    EXPECT_EQ(during_last_page, before);
    // Encoding the tables after the read gives back the box's image, so every page was decoded
    // into the tables.
    EXPECT_EQ(encode_image(), image);
    EXPECT_EQ(current_tables().channels[57], known.channels[57]);
    EXPECT_EQ(box.sent, acks(static_cast<int>(page_count)));
    EXPECT_TRUE(keys.panels.empty());
    EXPECT_EQ(is_saved, 0);
}

// Undo stops at a complete read: no step of the old tables may reach the
// radio's. A read stopped by a key changed nothing and keeps them.
TEST_F(Transfer, OnlyACompleteReadEndsTheUndoHistories) {
    // One undo step is recorded on each table, each with the copy taken before its change.
    radio_holds_known_tables();
    const table_copy channels_before = rows_of(table_id::channels);
    merge_channel(channel_list[3], 3, "003.6000", "003.6000", 1, 1);
    note_change(table_id::channels, 3, channels_before);
    const table_copy bands_before = rows_of(table_id::bands);
    merge_band(band_list[1], 1, "003.5000", "003.8000");
    note_change(table_id::bands, 1, bands_before);

    // A key at the first poll stops the read before any page arrives, so both histories keep their
    // one step.
    keys.press_when = [] { return true; };
    read_all();
    EXPECT_EQ(undo_steps(table_id::channels), 1u);
    EXPECT_EQ(undo_steps(table_id::bands), 1u);

    // Without a key the read runs to the end and clears both histories.
    box.press_ptt();
    read_all();
    EXPECT_EQ(undo_steps(table_id::channels), 0u);
    EXPECT_EQ(undo_steps(table_id::bands), 0u);
}

// The first photo is the wait for the PTT, and the last is the final page at 100% with the bar
// full.
TEST_F(Transfer, ReadShowsThePttRequestThenEachPage) {
    radio_holds_known_tables();
    box.press_ptt(2);
    keys.record_polls = true;
    read_all();
    ASSERT_FALSE(keys.polls.empty());
    const screen_photo& waiting = keys.polls.front();
    EXPECT_EQ(waiting.rows[9].substr(23, 28), "Press the PTT of your radio.");
    EXPECT_EQ(percentage(waiting), "  0%");
    EXPECT_EQ(shaded_cells(waiting), 0);
    EXPECT_NE(waiting.rows[8].find("READ"), std::string::npos);
    const screen_photo& last = keys.polls.back();
    // The read spells "PAGE" in capitals where the write shows "Page", and each test checks its
    // own spelling.
    EXPECT_EQ(page_line(last), "     Reading PAGE 127 ...     ");
    EXPECT_EQ(percentage(last), "100%");
    EXPECT_EQ(shaded_cells(last), bar_cells);
}

// A page that carries fewer than 16 bytes still fills its 16 bytes of the
// image; the rest are zero.
TEST_F(Transfer, ShortPageLeavesZerosInTheImage) {
    // 0x5A marks every byte, so zeros can come only from the short page.
    box.memory.fill(0x5A);
    box.fault = box_fault::page_short;
    box.fault_page = 40;
    box.press_ptt();
    memory_image image{};
    // Calls read_image directly, without read_all, so the image it fills can be checked by itself.
    ASSERT_EQ(read_image(box, image, nullptr), result_ok);
    memory_image expected = box.memory;
    // The short page 40 carries 8 bytes, so bytes 40*16+8 = 648 up to 655 must be zero and all
    // others must match the box.
    std::fill(expected.begin() + 40 * 16 + 8, expected.begin() + 41 * 16, 0);
    EXPECT_EQ(image, expected);
}

// --- Failures ------------------------------------------------------------

struct failure_case {
    const char* name;
    transfer_direction direction;
    box_fault fault;
    const char* message;
};

// Several faults share a message: no reply and a reply that is not STX both give "STX Error", and
// a lost answer and a cut reply both give "Time Out Error".
const failure_case failure_cases[] = {
    {"write_answer_missing", transfer_direction::write, box_fault::lost_answer, "Write Failed ( Time Out Error )"},
    {"write_no_reply", transfer_direction::write, box_fault::no_reply, "Write Failed ( STX Error )"},
    {"write_reply_not_stx", transfer_direction::write, box_fault::reply_not_stx, "Write Failed ( STX Error )"},
    {"write_reply_count_zero", transfer_direction::write, box_fault::reply_count_zero,
     "Write Failed ( Data Length Error )"},
    {"write_reply_bad_bcc", transfer_direction::write, box_fault::reply_bad_bcc, "Write Failed ( BCC Error )"},
    {"write_reply_cut", transfer_direction::write, box_fault::reply_cut, "Write Failed ( Time Out Error )"},
    {"write_reply_two_bytes", transfer_direction::write, box_fault::reply_two_bytes, "Write Failed ( Bad Data )"},
    {"read_count_zero", transfer_direction::read, box_fault::page_count_zero, "Read Failed ( Data Length Error )"},
    {"read_bad_bcc", transfer_direction::read, box_fault::page_bad_bcc, "Read Failed ( BCC Error )"},
    {"read_page_cut", transfer_direction::read, box_fault::page_cut, "Read Failed ( Time Out Error )"},
    {"read_ack_unanswered", transfer_direction::read, box_fault::ack_unanswered, "Read Failed ( Time Out Error )"},
};

// Each failure case is run with the fault on pages 0, 64 and 127, which makes 11 × 3 = 33 tests.
class TransferFailure : public Transfer, public ::testing::WithParamInterface<std::tuple<failure_case, int>> {
protected:
    const failure_case& c() const { return std::get<0>(GetParam()); }
    int page() const { return std::get<1>(GetParam()); }
    bool writing() const { return c().direction == transfer_direction::write; }

    // For a read the box gets the known image and a PTT press first. before is then taken so that
    // it holds what the tables must still be after the failure.
    void plant() {
        if (!writing()) {
            radio_holds_known_tables();
            box.press_ptt();
        }
        before = current_tables();
        box.fault = c().fault;
        box.fault_page = page();
    }

    // Nothing went out after the failed page.
    void expect_stopped_at_the_page() {
        if (writing()) {
            // A frame is 37 bytes, so after a fault on page p no more than p+1 frames went out.
            // For page 64 that is at most 2405 bytes.
            EXPECT_LE(box.sent.size(), 37u * static_cast<std::size_t>(page() + 1));
        } else {
            EXPECT_LE(box.acks, page() + 1);
        }
    }
};

TEST_P(TransferFailure, PanelShowsTheMessageAndTheTablesStay) {
    plant();
    const screen_cells screen_before = video_buffer;
    is_saved = 0;
    writing() ? write_all() : read_all();
    // Exactly one panel, which carries the failure message on row 10.
    ASSERT_EQ(keys.panels.size(), 1u);
    const screen_photo& panel = keys.panels[0];
    EXPECT_NE(panel.rows[10].find(c().message), std::string::npos) << panel.rows[10];
    // The transfer dialog is still up behind the panel, and goes after it.
    EXPECT_NE(panel.rows[8].find(writing() ? "WRITE" : "READ"), std::string::npos);
    EXPECT_TRUE(same_screen(video_buffer, screen_before));
    EXPECT_EQ(current_tables(), before);
    EXPECT_EQ(is_saved, 0);
    expect_stopped_at_the_page();
    // A failed read must not leave a backup whose name contains "read".
    if (!writing()) {
        for (const std::string& name : home.backup_names()) EXPECT_EQ(name.find("read"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLastPage, TransferFailure,
                         ::testing::Combine(::testing::ValuesIn(failure_cases), ::testing::Values(0, 64, 127)),
                         [](const auto& info) {
                             // Names such as "read_bad_bcc_page_64", so a failing combination can
                             // be found.
                             return std::string(std::get<0>(info.param).name) + "_page_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(TransferMessages, SuccessAndStopHaveNone) {
    // With an empty message a successful or stopped transfer shows no panel.
    EXPECT_EQ(failure_message(transfer_direction::write, result_ok), "");
    EXPECT_EQ(failure_message(transfer_direction::read, result_cancelled), "");
}

// --- Stopping by key -----------------------------------------------------

TEST_F(Transfer, KeyDuringWriteStopsAfterTheAcknowledgedPage) {
    const memory_image image = encode_image();
    // The key comes only after the box has stored its sixth page, so the write stops after that
    // page is acknowledged and sends no seventh frame.
    keys.press_when = [&] { return box.pages_stored == 6; };
    write_all();
    EXPECT_EQ(keys.keys_taken, 1);
    EXPECT_TRUE(keys.panels.empty());
    EXPECT_EQ(box.pages_stored, 6);
    bytes six_pages = wire_of(image);
    // The first six frames of 37 bytes each, 222 bytes.
    six_pages.resize(6 * 37);
    EXPECT_EQ(box.sent, six_pages);
}

// One way of stopping a read: when the PTT is pressed (if at all), the condition for the key, and
// how many acknowledgements must have gone out by then.
struct stop_case {
    const char* name;
    int ptt_idle;             // -1: PTT never pressed
    std::function<bool(const fake_pgm6&)> press;
    int acks;                 // acknowledgements sent before the stop
};

class ReadStop : public Transfer, public ::testing::WithParamInterface<stop_case> {};

TEST_P(ReadStop, EndsSilentlyWithTheTablesUnchanged) {
    const stop_case& c = GetParam();
    radio_holds_known_tables();
    if (c.ptt_idle >= 0) box.press_ptt(c.ptt_idle);
    // Checked at each poll, and it sees the box as it is at that moment.
    keys.press_when = [&] { return c.press(box); };
    read_all();
    EXPECT_EQ(keys.keys_taken, 1);
    EXPECT_TRUE(keys.panels.empty());
    EXPECT_EQ(box.acks, c.acks);
    EXPECT_EQ(current_tables(), before);
    // A read stopped by a key leaves no backup.
    EXPECT_TRUE(home.backup_names().empty());
}

// Stopping after 11 acknowledgements means pages 0 to 10 were read. Even a stop after all 128
// acknowledgements leaves the tables unchanged.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadStop,
    ::testing::Values(
        stop_case{"while_waiting_for_the_radio", -1, [](const fake_pgm6&) { return true; }, 0},
        stop_case{"after_page_10", 0, [](const fake_pgm6& b) { return b.acks == 11; }, 11},
        stop_case{"after_the_last_page", 0, [](const fake_pgm6& b) { return b.acks == 128; }, 128}),
    [](const auto& info) { return std::string(info.param.name); });

// A key may cut short only a read's wait for the radio to begin a page:
// anywhere else a receive cut short would turn a stop into a failure.
struct slow_case {
    // slow_page picks the page whose exchange is held up for slow_slices slices; cut_waits and
    // pages are what the test expects afterwards.
    const char* name;
    transfer_direction direction;
    int slow_page;
    bool slow_answers;  // the answers to the PC's bytes are slow, not the box's frame
    int cut_waits;
    int pages;  // pages through before the stop
};

class SlowExchange : public Transfer, public ::testing::WithParamInterface<slow_case> {};

TEST_P(SlowExchange, KeyCutsOnlyTheWaitForTheRadio) {
    const slow_case& c = GetParam();
    const bool writing = c.direction == transfer_direction::write;
    if (!writing) {
        radio_holds_known_tables();
        box.press_ptt(0, c.slow_page == 0 ? 5 : 0);
    }
    box.slow_page = c.slow_page;
    box.slow_slices = 5;
    box.slow_answers = c.slow_answers;
    // The key comes during the first slice the box spends waiting, which is inside the slowed
    // exchange.
    keys.press_when = [&] { return box.slices_waited > 0; };
    writing ? write_all() : read_all();
    EXPECT_TRUE(keys.panels.empty()) << keys.panels[0].rows[10];
    EXPECT_EQ(keys.keys_taken, 1);
    // Only a read's wait for a page frame is cut, so only read_first_page and read_later_page
    // expect one cut wait.
    EXPECT_EQ(box.cut_waits, c.cut_waits);
    EXPECT_EQ(writing ? box.pages_stored : box.acks, c.pages);
    EXPECT_FALSE(box.has_breaker());
}

// Where the wait is not cut, the slow page still finishes before the stop: a write stores pages 0
// to 3 (4 pages), and a slow acknowledgement on page 3 still gives 4 acknowledgements. A cut wait
// on page 3 leaves 3.
INSTANTIATE_TEST_SUITE_P(
    Waits, SlowExchange,
    ::testing::Values(slow_case{"write_reply", transfer_direction::write, 3, false, 0, 4},
                      slow_case{"write_answers", transfer_direction::write, 3, true, 0, 4},
                      slow_case{"read_first_page", transfer_direction::read, 0, false, 1, 0},
                      slow_case{"read_later_page", transfer_direction::read, 3, false, 1, 3},
                      slow_case{"read_acknowledgement", transfer_direction::read, 3, true, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The port --------------------------------------------------------------

TEST_F(Transfer, PortThatCannotBeOpenedIsExplainedAndNothingChanges) {
    radio_holds_known_tables();
    box.press_ptt();
    // Opening the port fails with EACCES for group dialout, so the read stops before any transfer.
    open_error = port_outcome::failed(EACCES, "Permission denied", "dialout");
    const screen_cells screen_before = video_buffer;
    read_all();
    // One panel names the port, the device and the reason; a second one tells how to get access.
    ASSERT_EQ(keys.panels.size(), 2u);
    EXPECT_NE(keys.panels[0].rows[10].find("Cannot open COM1 (/dev/fake-com1): Permission denied"),
              std::string::npos);
    EXPECT_NE(keys.panels[1].rows[10].find("Join group dialout to use the port, then log in again"),
              std::string::npos);
    EXPECT_NE(keys.panels[0].rows[8].find("READ"), std::string::npos);
    EXPECT_EQ(current_tables(), before);
    EXPECT_TRUE(same_screen(video_buffer, screen_before));
    EXPECT_TRUE(home.backup_names().empty());
}

struct port_message_case {
    const char* name;
    port_choice port;
    port_outcome error;
    // Width 0 leaves the message as it is. A non-zero width shortens the device name from its left
    // so the line fits.
    std::size_t width;
    std::vector<std::string> messages;
};

class PortMessages : public ::testing::TestWithParam<port_message_case> {};

TEST_P(PortMessages, NameThePortTheDeviceAndTheWayOut) {
    const port_message_case& c = GetParam();
    EXPECT_EQ(port_failure_messages(c.port, c.error, c.width), c.messages);
}

// With width 68 the device is cut to "...A50285BI-if00-port0": 18 + 22 + 28 characters make
// exactly 68.
const std::string long_device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// The group hint appears for dialout but not for root, and a device chosen by path has no COM name
// in the message.
INSTANTIATE_TEST_SUITE_P(
    Errors, PortMessages,
    ::testing::Values(
        port_message_case{"no_permission",
                          {"COM1", "/dev/ttyUSB0"},
                          port_outcome::failed(EACCES, "Permission denied", "dialout"),
                          0,
                          {"Cannot open COM1 (/dev/ttyUSB0): Permission denied",
                           "Join group dialout to use the port, then log in again"}},
        port_message_case{"no_permission_root_group",
                          {"COM1", "/dev/ttyUSB0"},
                          port_outcome::failed(EACCES, "Permission denied", "root"),
                          0,
                          {"Cannot open COM1 (/dev/ttyUSB0): Permission denied"}},
        port_message_case{"busy",
                          {"COM2", "/dev/ttyUSB1"},
                          port_outcome::failed(EBUSY, "In use by another program"),
                          0,
                          {"Cannot open COM2 (/dev/ttyUSB1): In use by another program"}},
        port_message_case{"missing_com_device",
                          {"COM1", "/dev/ttyS0"},
                          port_outcome::failed(ENOENT, "No such file or directory"),
                          0,
                          {"Cannot open COM1 (/dev/ttyS0): No such file or directory"}},
        port_message_case{"missing_named_device",
                          {"", "/dev/ttyUSB7"},
                          port_outcome::failed(ENOENT, "No such file or directory"),
                          0,
                          {"Cannot open /dev/ttyUSB7: No such file or directory"}},
        port_message_case{"long_device_fits_the_panel",
                          {"COM1", long_device},
                          port_outcome::failed(EBUSY, "In use by another program"),
                          68,
                          {"Cannot open COM1 (...A50285BI-if00-port0): In use by another program"}}),
    [](const auto& info) { return std::string(info.param.name); });

// COM1 and COM2, in either case, map to the devices in EEP_COM1 and EEP_COM2. Any other argument,
// even COM3, is taken as a device path with no name. com_port_choice(7) falls back to COM1.
TEST(PortChoice, ComNamesMapToTheirDevicesAndAnythingElseIsAPath) {
    scoped_env com1("EEP_COM1", "/dev/ttyUSB3");
    scoped_env com2("EEP_COM2", "/dev/ttyACM0");
    struct choice_case {
        const char* argument;
        std::string name;
        std::string device;
    };
    const choice_case cases[] = {
        {"COM1", "COM1", "/dev/ttyUSB3"}, {"com2", "COM2", "/dev/ttyACM0"},
        {"/dev/ttyUSB0", "", "/dev/ttyUSB0"}, {"COM3", "", "COM3"},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.argument);
        port_choice choice = port_choice_from_argument(c.argument);
        EXPECT_EQ(choice.name, c.name);
        EXPECT_EQ(choice.device, c.device);
    }
    EXPECT_EQ(com_port_choice(7).name, "COM1");
}

// --- Backups of transfers ------------------------------------------------

TEST_F(Transfer, WriteAndCompleteReadLeaveBackups) {
    // Encoded before the write, so the backup must hold the image that was sent.
    const memory_image written = encode_image();
    write_all();
    ASSERT_EQ(home.backup_names().size(), 1u);
    const std::string write_backup = home.backup_names()[0];
    EXPECT_TRUE(write_backup.ends_with("-write.img")) << write_backup;
    EXPECT_EQ(file_contents(home.backups() + write_backup), image_bytes(written));

    // A fresh box whose memory is filled with 0x11, so the read backup can be told apart from the
    // write backup.
    box = fake_pgm6{};
    box.memory.fill(0x11);
    box.press_ptt();
    read_all();
    std::vector<std::string> names = home.backup_names();
    ASSERT_EQ(names.size(), 2u);
    // Removing the write backup leaves only the read backup's name to check.
    std::erase(names, write_backup);
    EXPECT_TRUE(names[0].ends_with("-read.img")) << names[0];
    EXPECT_EQ(file_contents(home.backups() + names[0]), image_bytes(box.memory));
}

// A backup that cannot be saved is reported, and the transfer still runs.
TEST_F(Transfer, BackupFailureIsShownButTheWriteGoesOn) {
    // A file named "backups" takes the place of the folder, so the backup cannot be saved.
    std::ofstream(home.path() + "backups") << "a file where the folder should be";
    write_all();
    ASSERT_EQ(keys.panels.size(), 1u);
    EXPECT_NE(keys.panels[0].rows[10].find("Backup Not Saved ( "), std::string::npos) << keys.panels[0].rows[10];
    // Even after the backup failed, the box holds the whole image.
    EXPECT_EQ(box.memory, encode_image());
}

}  // namespace
}  // namespace eep::test
