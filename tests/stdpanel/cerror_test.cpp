/*
 * Tests the critical error panel, cerror_panel. The tests cover its frame and texts for each error
 * code, the buttons shown for each set of allowed bits, key handling and focus, the beeps, the end
 * of the process when nothing is allowed, and how an injected device error in dos_write_file
 * reaches the panel through install_critical_error_panel. The run helper feeds keys to a
 * camera_keyboard, which keeps the screen as it was at the last key read. After the panel returns,
 * run checks that the screen, the cursor shape and the critical key list are as they were before.
 */
#include "stdpanel/cerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "panel_fixture.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "support/dos_tree.h"
#include "support/keys.h"
#include "support/recorders.h"
#include "support/screen_text.h"

namespace eep::test {
namespace {

constexpr int all_actions = critical_allow_ignore | critical_allow_retry | critical_allow_fail;
constexpr int retry_fail = critical_allow_retry | critical_allow_fail;

// The panel: screen row 8, column 19; buttons on dialog line 4.
constexpr int top = 8;
constexpr int left = 19;
constexpr int button_row = top + 4;
constexpr int ignore_column = left + 4;
constexpr int retry_column = left + 14;
constexpr int cancel_column = left + 23;

// The sound events the panel plays when it opens while beep_errors is on.
const std::vector<sound_event> error_beep = {{'t', 100}, {'d', 250}, {'s', 0}};

class CriticalErrorPanel : public panel_test {
protected:
    void SetUp() override {
        panel_test::SetUp();
        // A cursor shape and an outer key list set by the test, so run can check that the panel
        // puts both back.
        my_setcursor(0x0607);
        set_critical_key_list(outer_keys.data(), static_cast<int>(outer_keys.size()));
        before = video_buffer;
    }
    // Runs the panel on the keys; checks that it used them all and gave back
    // the screen, the cursor and the critical key list it found.
    int run(int error_code, int allowed, std::vector<key_code> keys) {
        // A new keyboard for each run, so the screen it keeps and remaining() belong to that run
        // only.
        keyboard = camera_keyboard();
        for (key_code key : keys) keyboard.push(key);
        set_keyboard(&keyboard);
        int answer = cerror_panel(error_code, allowed, "C:");
        // A key left over means the panel returned before it read every key.
        EXPECT_EQ(keyboard.remaining(), 0u) << "the panel ended before the last key";
        EXPECT_TRUE(same_screen(video_buffer, before)) << "the panel gives back what it covered";
        EXPECT_EQ(my_getcursor(), 0x0607u);
        EXPECT_EQ(std::vector<key_code>(critical_key_list, critical_key_list + critical_key_count), outer_keys);
        return answer;
    }

    // Where the focus was at the last key: the button drawn highlighted.
    int focused_column() const {
        // The cell just after a button's start column is highlighted only on the button that has
        // focus. If no button is highlighted the result is -1.
        for (int column : {ignore_column, retry_column, cancel_column}) {
            if (keyboard.cells[button_row * screen_columns + column + 1].attr == color_data.menu_highlight_color)
                return column;
        }
        return -1;
    }

    // The 40 columns of dialog line dialog_line, read from the screen the keyboard kept.
    std::string line(int dialog_line) const { return keyboard.rows[top + dialog_line].substr(left, 40); }

    const std::vector<key_code> outer_keys = {key::f10, key::f2};
};

TEST_F(CriticalErrorPanel, DriveNotReadyWithEveryAction) {
    // The focus starts on Ignore, so Enter answers Ignore.
    EXPECT_EQ(run(2, all_actions, {key::enter}), critical_ignore);
    // The button faces end in a lower half block, their shadows are upper
    // half blocks.
    const std::string rows[] = {
        cp437("┌────────────SYSTEM MESSAGE────────────╖"),
        cp437("│           Critical Error #2          ║"),
        cp437("│           \"Drive Not Ready\"          ║"),
        cp437("│                                      ║"),
        cp437("│    Ignore ") + "\xDC" + "  Retry \xDC Cancel<ESC>\xDC    " + cp437("║"),
        cp437("│    ") + std::string(8, '\xDF') + "  " + std::string(7, '\xDF') + "  " + std::string(11, '\xDF') +
            cp437("    ║"),
        cp437("╘══════════════════════════════════════╝"),
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keyboard.rows[top + i].substr(left, 40), rows[i]);
    }
    // Column 18 still shows the 0xB0 background, so the panel draws nothing left of its frame.
    EXPECT_EQ(keyboard.rows[top][left - 1], '\xB0') << "nothing drawn left of column 19";
    // Row 15 is untouched background, so the panel is 7 rows high.
    EXPECT_EQ(keyboard.rows[top + 7].substr(left, 40), std::string(40, '\xB0')) << "7 rows high";
    EXPECT_EQ(focused_column(), ignore_column);
    EXPECT_NE(keyboard.cursor, cursor_hidden) << "the cursor shape is back while the buttons wait";
    EXPECT_EQ(sound.events, error_beep);
}

TEST_F(CriticalErrorPanel, EachErrorCodeHasItsText) {
    const char* texts[] = {
        "Write Protect",    "Unknown Unit",         "Drive Not Ready", "Unknown Command",
        "Data Error (Bad CRC)", "Bad Request Length", "Seek Error",    "Unknown Media Type",
        "Sector Not Found", "Printer Out Of Paper", "Write Fault",     "Read Fault",
        "General Failure",
    };
    auto centred = [](const std::string& text) {
        // Centred over 39 columns from dialog column 1, inside the frame.
        std::string row(38, ' ');
        row.replace(static_cast<std::size_t>((39 - static_cast<int>(text.size())) / 2), text.size(), text);
        return row;
    };
    for (int code = 0; code <= 12; ++code) {
        SCOPED_TRACE(code);
        run(code, critical_allow_fail, {key::esc});
        EXPECT_EQ(line(1).substr(1, 38), centred("Critical Error #" + std::to_string(code)));
        EXPECT_EQ(line(2).substr(1, 38), centred('"' + std::string(texts[code]) + '"'));
    }
    // Codes outside 0 to 12, including a negative one, show the same fallback text.
    for (int code : {13, 255, -1}) {
        SCOPED_TRACE(code);
        run(code, critical_allow_fail, {key::esc});
        EXPECT_EQ(line(1).substr(1, 38), centred("Critical Error #" + std::to_string(code)));
        EXPECT_EQ(line(2).substr(1, 38), centred("(no message available)"));
    }
}

TEST_F(CriticalErrorPanel, OnlyTheAllowedButtonsAreOffered) {
    struct case_ {
        int allowed;
        bool ignore, retry, cancel;
        int focus;
        // Esc does nothing when only Retry or only Ignore is allowed, so those cases end with the
        // Alt letter of their one button.
        key_code key;  // a key that ends the panel
    };
    const case_ cases[] = {
        {all_actions, true, true, true, ignore_column, key::esc},
        {retry_fail, false, true, true, retry_column, key::esc},
        {critical_allow_fail, false, false, true, cancel_column, key::esc},
        {critical_allow_retry, false, true, false, retry_column, alt('r')},
        {critical_allow_ignore, true, false, false, ignore_column, alt('i')},
        {critical_allow_ignore | critical_allow_fail, true, false, true, ignore_column, key::esc},
        {critical_allow_ignore | critical_allow_retry, true, true, false, ignore_column, alt('r')},
        // Bits other than the three actions mean nothing.
        {all_actions | 0x00FF | 0x4000, true, true, true, ignore_column, key::esc},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.allowed);
        run(12, c.allowed, {c.key});
        const std::string row = keyboard.rows[button_row];
        // A button that is not allowed leaves its place blank, and the focus starts on the first
        // allowed button in the order Ignore, Retry, Cancel.
        EXPECT_EQ(row.substr(ignore_column, 8) == " Ignore ", c.ignore);
        EXPECT_EQ(row.substr(retry_column, 7) == " Retry ", c.retry);
        EXPECT_EQ(row.substr(cancel_column, 11) == "Cancel<ESC>", c.cancel);
        EXPECT_EQ(focused_column(), c.focus);
    }
}

TEST_F(CriticalErrorPanel, AnswersFromTheKeys) {
    struct case_ {
        const char* name;
        int allowed;
        std::vector<key_code> keys;
        int answer;
    };
    // Tab, Shift-Tab and the grey arrows move the focus in a cycle over the allowed buttons only,
    // while the plain arrows do not move it. A letter, or Alt with a letter, answers at once, but
    // only for a button that is offered.
    const case_ cases[] = {
        {"Enter on Ignore", all_actions, {key::enter}, critical_ignore},
        {"Space on Ignore", all_actions, {key::space}, critical_ignore},
        {"keypad Enter", all_actions, {key::keypad_enter}, critical_ignore},
        {"Esc", all_actions, {key::esc}, critical_fail},
        {"R from Ignore answers at once", all_actions, {typed('r')}, critical_retry},
        {"shifted R", all_actions, {typed('R')}, critical_retry},
        {"Alt-R", all_actions, {alt('r')}, critical_retry},
        {"I", all_actions, {key::tab, typed('i')}, critical_ignore},
        {"Alt-I", all_actions, {key::tab, alt('i')}, critical_ignore},
        {"Tab to Retry", all_actions, {key::tab, key::enter}, critical_retry},
        {"Tab, Tab to Cancel", all_actions, {key::tab, key::tab, key::space}, critical_fail},
        {"Tab wraps to Ignore", all_actions, {key::tab, key::tab, key::tab, key::enter}, critical_ignore},
        {"Shift-Tab wraps to Cancel", all_actions, {key::shift_tab, key::enter}, critical_fail},
        {"grey Right moves", all_actions, {key::grey_right, key::enter}, critical_retry},
        {"grey Down moves", all_actions, {key::grey_down, key::enter}, critical_retry},
        {"grey Left moves back", all_actions, {key::grey_left, key::enter}, critical_fail},
        {"grey Up moves back", all_actions, {key::grey_up, key::enter}, critical_fail},
        {"plain arrows stay", all_actions, {key::right, key::down, key::left, key::up, key::enter}, critical_ignore},
        {"other keys stay", all_actions, {key::f1, key::f10, key::home, typed('a'), key::enter}, critical_ignore},
        {"retry+fail: Enter on Retry", retry_fail, {key::enter}, critical_retry},
        {"retry+fail: Tab to Cancel", retry_fail, {key::tab, key::enter}, critical_fail},
        {"retry+fail: Tab, Tab back to Retry", retry_fail, {key::tab, key::tab, key::enter}, critical_retry},
        {"retry+fail: Shift-Tab to Cancel", retry_fail, {key::shift_tab, key::space}, critical_fail},
        {"retry+fail: I does nothing", retry_fail, {typed('i'), alt('i'), key::enter}, critical_retry},
        {"retry+fail: Esc", retry_fail, {key::esc}, critical_fail},
        {"fail only: Tab stays", critical_allow_fail, {key::tab, key::grey_right, key::enter}, critical_fail},
        {"fail only: Space", critical_allow_fail, {key::space}, critical_fail},
        {"fail only: R does nothing", critical_allow_fail, {typed('r'), key::esc}, critical_fail},
        {"retry only: Esc does nothing", critical_allow_retry, {key::esc, key::enter}, critical_retry},
        {"ignore+fail: Tab skips Retry", critical_allow_ignore | critical_allow_fail, {key::tab, key::enter},
         critical_fail},
        {"ignore+fail: back skips Retry", critical_allow_ignore | critical_allow_fail,
         {key::tab, key::grey_up, key::enter}, critical_ignore},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(0, c.allowed, c.keys), c.answer);
    }
}

TEST_F(CriticalErrorPanel, TheFocusIsShownWhereItIs) {
    // Focus moved to Retry and then Esc: the last screen shows Retry highlighted.
    run(0, all_actions, {key::tab, key::esc});
    EXPECT_EQ(focused_column(), retry_column);
    run(0, all_actions, {key::right, key::esc});
    EXPECT_EQ(focused_column(), ignore_column) << "the plain Right arrow leaves the focus";
    run(0, all_actions, {key::grey_right, key::esc});
    EXPECT_EQ(focused_column(), retry_column) << "the grey Right arrow moves it";
}

TEST_F(CriticalErrorPanel, SilentWithoutBeeps) {
    // With beep_errors 0 the panel opens without any sound.
    beep_errors = 0;
    run(2, all_actions, {key::esc});
    EXPECT_TRUE(sound.events.empty());
}

// The unrecoverable case ends the process; the child shows on stderr what
// the panel showed and sounded while it waited for its one key.
class alarm_witness : public scripted_keyboard {
public:
    // Before the panel reads its one key, writes to stderr the button line, the cursor state and
    // every sound so far. The death test can see only what the child process prints.
    alarm_witness(const recording_sound& sound) : scripted_keyboard{key::esc}, sound_(sound) {}
    key_code read_key() override {
        std::string sounds;
        for (const sound_event& event : sound_.events) sounds += event.kind + std::to_string(event.value) + ' ';
        std::fprintf(stderr, "line4=[%s] cursor=%s sounds=[%s]\n",
                     screen_row_text(button_row).substr(left + 1, 38).c_str(),
                     my_getcursor() == cursor_hidden ? "hidden" : "shown", sounds.c_str());
        return scripted_keyboard::read_key();
    }

private:
    const recording_sound& sound_;
};

// Nothing is allowed (0), so cerror_panel has to end the process itself. If it returned, exit(0)
// after "returned" would give code 0 and fail the check for code 3.
void stop_unrecoverably(int beeps) {
    init_tcua(0, 1);
    exploding_boxes = 0;
    beep_errors = beeps;
    recording_sound sound;
    set_sound(&sound);
    alarm_witness keyboard(sound);
    set_keyboard(&keyboard);
    set_end_handler(nullptr);
    cerror_panel(2, 0, "A:");
    std::fprintf(stderr, "returned\n");
    std::exit(0);
}

TEST(CriticalErrorPanelDeathTest, NothingAllowedStopsTheProgram) {
    // All the sound events heard before the key, with beeps on, as alarm_witness prints them.
    const std::string alarm = "t100 d250 s0 d500 t1000 d100 s0 d100 t1000 d100 s0 d100 t1000 d100 s0 d100 t1000 d100 s0 d100 ";
    EXPECT_EXIT(stop_unrecoverably(1), ::testing::ExitedWithCode(3),
                "line4=\\[ CANNOT CONTINUE, ERROR UNRECOVERABLE \\] cursor=hidden "
                "sounds=\\[" + alarm + "\\]\n"
                "Critical Error #2: Drive Not Ready\nCANNOT CONTINUE, ERROR UNRECOVERABLE\n$");
    // With beeps off the child still exits with 3, but it plays no sound at all.
    EXPECT_EXIT(stop_unrecoverably(0), ::testing::ExitedWithCode(3), "cursor=hidden sounds=\\[\\]\n");
}

// ----------------------------------------------- reached from the files

class DeviceErrorsAskThePanel : public CriticalErrorPanel {
protected:
    void SetUp() override {
        CriticalErrorPanel::SetUp();
        std::ofstream(drive.path() + "HF.TXT") << "old";
        install_critical_error_panel();
    }
    std::string contents() const {
        std::ifstream in(drive.path() + "HF.TXT");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    temporary_drive drive{"eep-cerror"};
};

TEST_F(DeviceErrorsAskThePanel, WriteProtectOffersRetryAndCancel) {
    keyboard = camera_keyboard{key::enter};
    set_keyboard(&keyboard);
    // EROFS shows as error #0, "Write Protect", with no Ignore button and the focus on Retry.
    // Enter retries and the second attempt writes the file.
    dos_inject_device_error(EROFS);
    // The lowercase name reaches the same file HF.TXT.
    EXPECT_TRUE(dos_write_file("D:\\hf.txt", "new").ok()) << "Enter on Retry writes again";
    EXPECT_EQ(contents(), "new");
    EXPECT_EQ(line(1).substr(12, 17), "Critical Error #0");
    EXPECT_NE(line(2).find("\"Write Protect\""), std::string::npos);
    EXPECT_EQ(keyboard.rows[button_row].substr(ignore_column, 8), std::string(8, ' ')) << "no Ignore";
    EXPECT_EQ(focused_column(), retry_column);
    EXPECT_EQ(keyboard.remaining(), 0u);

    keyboard = camera_keyboard{key::esc};
    set_keyboard(&keyboard);
    // EIO shows as "Write Fault". Esc answers Cancel, so the save fails and the file keeps "new".
    dos_inject_device_error(EIO);
    save_outcome status = dos_write_file("D:\\HF.TXT", "newer");
    EXPECT_FALSE(status.ok()) << "Cancel fails the save";
    EXPECT_EQ(contents(), "new");
    EXPECT_NE(line(2).find("\"Write Fault\""), std::string::npos);
    EXPECT_TRUE(same_screen(video_buffer, before));
}

}  // namespace
}  // namespace eep::test
