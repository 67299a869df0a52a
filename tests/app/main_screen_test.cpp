#include "app/main_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/startup.h"
#include "cua/screen.h"
#include "files/table_file.h"
#include "platform/file_io.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "radio/serial_link.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/scratch.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

constexpr std::string_view question = "Channel Table Not Saved.  Are You Sure?";

bool screen_shows(std::string_view text) {
    for (int y = 0; y < screen_rows; ++y)
        if (screen_row_text(y).find(text) != std::string::npos) return true;
    return false;
}

// Counts how many times the exit question came up, and keeps what the
// screen looked like at every wait.
class watching_keyboard : public scripted_keyboard {
public:
    key_code read_key() override {
        const bool shown = screen_shows(question);
        if (shown && !question_up) ++questions;
        question_up = shown;
        frames.push_back(video_buffer);
        return scripted_keyboard::read_key();
    }
    int questions = 0;
    bool question_up = false;
    std::vector<screen_cells> frames;
};

std::string filled_row(int slot, const char* frequency, int mode = 2) {
    std::string row;
    merge_channel(row, slot, frequency, frequency, mode, 1);
    return row;
}

// The desktop as start-up leaves it, and the main screen run on it with a
// script of keys that must all be used.
class MainScreen : public fresh_program_test {
protected:
    void SetUp() override {
        fresh_program_test::SetUp();
        start_up();
        desktop = video_buffer;
    }

    void run(std::initializer_list<std::vector<key_code>> script) {
        keyboard = watching_keyboard{};
        for (const auto& keys : script)
            for (key_code k : keys) keyboard.push(k);
        set_keyboard(&keyboard);
        run_app("");
        EXPECT_EQ(keyboard.remaining(), 0u) << "the loop ended before the script did";
    }
    static std::vector<key_code> k(std::initializer_list<key_code> keys) { return keys; }
    static std::vector<key_code> down(int n) { return std::vector<key_code>(n, key::down); }

    // A private EEP_HOME, so start-up reads no stray "EEP.CFG".
    temporary_home home;
    watching_keyboard keyboard;
    screen_cells desktop{};
};

TEST_F(MainScreen, ShowsTheChannelListUnderItsHeader) {
    run({k({alt('x')})});
    const screen_cells& first = keyboard.frames.at(0);
    EXPECT_EQ(row_text(first, 1).substr(0, 52), cp437("░┌────────────────────UNTITLED────────────────────╖░"));
    EXPECT_EQ(row_text(first, 2).substr(1, 50), cp437("│ Channel │ Recv_Frq │ Send_Frq │ MODE  │ POWER  ║"));
    EXPECT_EQ(row_text(first, 3).substr(1, 50), cp437("│►  000   │          │          │       │       ↑║"));
    EXPECT_EQ(row_text(first, 11).substr(1, 50), cp437("││  008   │          │          │       │       ↓║"));
    EXPECT_EQ(row_text(first, 12).substr(1, 50), cp437("╘════════════════════════════════════════════════╝"));
    EXPECT_EQ(row_text(first, 5).substr(58, 16), cp437("│Com Port: COM1│")) << "the STATUS box stays in view";
    EXPECT_EQ(row_text(first, 16).substr(26, 26), "EEPROM Programmer Software") << "so does the heading";
}

TEST_F(MainScreen, ALongFileNameStaysInsideTheTopBorder) {
    // Room for 48 characters between the corners in columns 1 and 50.
    for (const int length : {36, 48, 49, 80}) {
        const std::string name = "C:\\RADIO\\" + std::string(static_cast<std::size_t>(length - 13), 'F') + ".TXT";
        SCOPED_TRACE(name);
        filename = name;
        run({k({alt('x')})});
        const std::string top = row_text(keyboard.frames.at(0), 1);
        const std::string shown = name.substr(0, 48);
        const std::size_t start = 2 + (48 - shown.size()) / 2;
        EXPECT_EQ(top.substr(0, 2), cp437("░┌"));
        EXPECT_EQ(top.substr(start, shown.size()), shown);
        EXPECT_EQ(top.substr(50, 2), cp437("╖░"));
        EXPECT_EQ(top.substr(2, 48).find_first_not_of(cp437("─")), start - 2) << "the border up to the name";
    }
}

TEST_F(MainScreen, HeaderBarsLineUpWithTheRowBars) {
    channel_list[0] = filled_row(0, "145.5000");
    run({k({alt('x')})});
    const std::string header = row_text(keyboard.frames.at(0), 2);
    const std::string first_row = row_text(keyboard.frames.at(0), 3);
    for (int x = 3; x < 48; ++x)
        EXPECT_EQ(header[x] == column_bar, first_row[x] == column_bar) << "column " << x;
}

TEST_F(MainScreen, LeavingRestoresTheDesktop) {
    run({down(20), k({alt('x')})});
    EXPECT_TRUE(same_screen(video_buffer, desktop));
}

TEST_F(MainScreen, EnterEditsTheSelectedChannelAndTheListShowsIt) {
    channel_start = 40;
    channel_select = 43;  // the row numbered 042
    run({k({key::enter, key::enter}), k({alt('x'), alt('y')})});
    EXPECT_EQ(channel_list[42], filled_row(42, "007.1000", 1));
    EXPECT_TRUE(is_blank_channel(channel_list[41]) && is_blank_channel(channel_list[43]));
    EXPECT_EQ(channel_start, 40) << "the list keeps its place";
    EXPECT_EQ(channel_select, 43);
}

TEST_F(MainScreen, TypedFrequencyIsStoredAndShownAtTheNextPass) {
    run({k({key::enter}), typing("14.2"), k({key::enter}), k({alt('x'), alt('y')})});
    EXPECT_EQ(channel_list[0].substr(9, 10), " 014.2000 ");
    EXPECT_EQ(row_text(keyboard.frames.back(), 3).substr(2, 21), cp437("►  000   │ 014.2000 │"))
        << "the list after the edit, under the question";
}

TEST_F(MainScreen, CancelledEditChangesNothing) {
    run({k({key::enter}), typing("14.2"), k({key::esc, alt('x')})});
    EXPECT_TRUE(is_blank_channel(channel_list[0]));
    EXPECT_EQ(is_saved, 1);
    EXPECT_EQ(keyboard.questions, 0);
}

// Both Del keys blank the selected row after "Blank Channel?"; once every
// table is blank again, leaving asks nothing.
TEST_F(MainScreen, DelBlanksTheSelectedRowAfterTheQuestion) {
    for (key_code del : {key::del, key::keypad_del}) {
        start_up();
        channel_select = 4;
        channel_list[3] = filled_row(3, "003.5000");
        is_saved = 0;
        run({k({del}), k({alt('y'), alt('x')})});
        EXPECT_TRUE(is_blank_channel(channel_list[3])) << std::hex << del;
        EXPECT_EQ(channel_list[3], blank_channel_row(3));
        EXPECT_EQ(keyboard.questions, 0) << "nothing left to lose";
    }
}

TEST_F(MainScreen, DelAnsweredNoKeepsTheRow) {
    channel_list[0] = filled_row(0, "003.5000");
    is_saved = 0;
    run({k({key::del, alt('n')}), k({alt('x'), alt('y')})});
    EXPECT_EQ(channel_list[0], filled_row(0, "003.5000"));
}

TEST_F(MainScreen, DelOnABlankRowAsksNothing) {
    run({k({key::del, alt('x')})});
    EXPECT_EQ(is_saved, 1);
}

// The state the tables are in when Alt-X is pressed, the keys from there on,
// and how often the question comes up.
struct exit_case {
    const char* what;
    bool changed_channel;
    bool changed_call_and_band;
    int saved;
    std::initializer_list<key_code> keys;
    int questions;
    int saved_after;  // a Yes marks the tables saved; no question leaves the flag
};

TEST_F(MainScreen, ExitAsksOnlyWhenUnsavedRowsWouldBeLost) {
    const exit_case cases[] = {
        {"untouched", false, false, 1, {alt('x')}, 0, 1},
        {"saved since the change", true, false, 1, {alt('x')}, 0, 1},
        {"changed, then all blanked", false, false, 0, {alt('x')}, 0, 0},
        {"changed: Yes leaves", true, false, 0, {alt('x'), alt('y')}, 1, 1},
        {"changed: No stays, the next Alt-X asks again", true, false, 0, {alt('x'), alt('n'), alt('x'), alt('y')}, 2, 1},
        {"every table changed: asked once", true, true, 0, {alt('x'), alt('y')}, 1, 1},
    };
    for (const exit_case& c : cases) {
        start_up();
        if (c.changed_channel) channel_list[7] = filled_row(7, "007.0500");
        if (c.changed_call_and_band) {
            merge_call(call_list[0], "010.0000", "010.0000", 1, 1);
            merge_band(band_list[2], 2, "007.0000", "007.2000");
        }
        is_saved = c.saved;
        run({std::vector<key_code>(c.keys)});
        EXPECT_EQ(keyboard.questions, c.questions) << c.what;
        EXPECT_EQ(is_saved, c.saved_after) << c.what;
        if (c.changed_channel) {
            EXPECT_EQ(channel_list[7], filled_row(7, "007.0500")) << c.what;
        }
    }
}

TEST_F(MainScreen, QuestionIsAskedOnRowEightWithTwoSpaces) {
    channel_list[7] = filled_row(7, "007.0500");
    is_saved = 0;
    run({k({alt('x'), alt('n'), alt('x'), alt('y')})});
    const screen_cells& asking = keyboard.frames.at(1);
    bool found = false;
    for (int y = 8; y < 12; ++y) found = found || row_text(asking, y).find(question) != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(MainScreen, FileMenuExitAsksTheSameQuestion) {
    channel_list[7] = filled_row(7, "007.0500");
    is_saved = 0;
    run({k({alt('f'), typed('x'), alt('n'), alt('f'), typed('x'), alt('y')})});
    EXPECT_EQ(keyboard.questions, 2);
}

TEST_F(MainScreen, MenusCloseBackIntoTheList) {
    run({k({key::f10, key::esc, alt('f'), key::esc, key::down, alt('x')})});
    EXPECT_EQ(channel_select, 2) << "the list ran again after each menu";
    EXPECT_TRUE(same_screen(video_buffer, desktop));
}

// Esc is not a key of the main screen, and typed characters search the
// list: neither leaves the loop.
TEST_F(MainScreen, EscAndTypedKeysStayInTheList) {
    run({k({key::esc, typed('a'), typed('5'), key::esc, alt('x')})});
    EXPECT_EQ(keyboard.questions, 0);
}

struct program_ended {
    int status;
};

[[noreturn]] void throw_on_end(int status) { throw program_ended{status}; }

// Before each key of the script, the terminal is too small and the user
// presses Ctrl-C: notes 'q' where that ended the program, '-' where it did
// not (and the program goes on with the script once the terminal is back).
class small_terminal_keyboard : public scripted_keyboard {
public:
    using scripted_keyboard::scripted_keyboard;
    key_code read_key() override {
        end_handler previous = set_end_handler(throw_on_end);
        notes.push_back(current_quit_note() != nullptr ? current_quit_note() : "");
        try {
            key_at_small_terminal(key::ctrl_c);
            quits += '-';
        } catch (const program_ended& ended) {
            quits += ended.status == 0 ? 'q' : '?';
        }
        set_end_handler(previous);
        return scripted_keyboard::read_key();
    }
    std::string quits;
    std::vector<std::string> notes;
};

std::vector<std::string> rescue_copies(const temporary_home& home) {
    std::vector<std::string> names;
    for (const folder_file& file : regular_files_in(home.file("rescue")))
        if (file.name.front() != '.') names.push_back(file.name);
    return names;
}

// Ctrl-C at a terminal too small for the screen always quits; unsaved
// tables are first kept in a rescue copy, and the note says so.
TEST_F(MainScreen, CtrlCAtASmallTerminalQuitsKeepingUnsavedTables) {
    small_terminal_keyboard keys{key::enter};
    for (key_code k : typing("7.05")) keys.push(k);
    for (key_code k : {key::enter, key::del, alt('y'), alt('x')}) keys.push(k);
    set_keyboard(&keys);
    run_app("");
    EXPECT_EQ(keys.quits, "qqqqqqqqq");
    EXPECT_EQ(keys.remaining(), 0u);
    // The list, the channel panel and its four typed keys: nothing unsaved;
    // then the edited row in the list and at the Blank Channel question.
    const std::string keeping = "Alt-X or Ctrl-C: Exit, keeping the unsaved tables in a rescue copy";
    EXPECT_EQ(keys.notes, (std::vector<std::string>{"", "", "", "", "", "", keeping, keeping, ""}));
    const std::vector<std::string> copies = rescue_copies(home);
    ASSERT_EQ(copies.size(), 1u) << "the first quit kept the tables; nothing was lost after it";
    EXPECT_EQ(copies[0].substr(0, 9), "UNTITLED-");
    std::string text;
    ASSERT_TRUE(read_whole_file(home.file("rescue/") + copies[0], text).ok());
    EXPECT_NE(text.find("007.0500"), std::string::npos) << text;
}

// When no copy can be written, the program stays and says what to do.
TEST_F(MainScreen, CtrlCAtASmallTerminalStaysWhenTheTablesCannotBeKept) {
    scoped_env blocked("EEP_HOME", (home.file("file") + "/eep").c_str());
    std::ofstream(home.file("file")) << "in the way";
    is_saved = 0;
    channel_list[7] = filled_row(7, "007.0500");
    small_terminal_keyboard keys{alt('x'), alt('y')};
    set_keyboard(&keys);
    run_app("");
    EXPECT_EQ(keys.quits, "--");
    EXPECT_EQ(keys.notes.back(), "Channel Table Not Saved: enlarge the terminal to save it.");
}

TEST(AreYouSure, AskedOnlyForUnsavedRows) {
    blank_tables();
    channel_list[1] = filled_row(1, "001.8000");
    is_saved = 0;
    scripted_keyboard answer_no{alt('n')};
    set_keyboard(&answer_no);
    EXPECT_EQ(are_you_sure_dialog(), 0);
    EXPECT_EQ(is_saved, 0);
    scripted_keyboard answer_yes{alt('y')};
    set_keyboard(&answer_yes);
    EXPECT_EQ(are_you_sure_dialog(), 1);
    EXPECT_EQ(is_saved, 1);
    scripted_keyboard no_keys;
    set_keyboard(&no_keys);
    EXPECT_EQ(are_you_sure_dialog(), 1) << "saved: nothing asked";
    set_keyboard(nullptr);
}

}  // namespace
}  // namespace eep::test
