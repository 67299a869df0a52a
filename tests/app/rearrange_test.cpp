// Rearranging the channel list and the send-range list by key: copy, cut,
// paste, move, insert, close a gap and undo, run through the whole command
// loop on the headless platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app/list_keys.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/startup.h"
#include "cua/screen.h"
#include "files/open_save.h"
#include "files/table_file.h"
#include "platform/keyboard.h"
#include "radio/serial_link.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/recorders.h"
#include "support/scratch.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"
#include "tables/rearrange.h"
#include "tables/undo.h"

namespace eep::test {
namespace {

// Rows told apart by their receive frequency in whole MHz; mode and power
// vary with it, so a row rebuilt from the wrong fields shows.
using plan = std::map<int, int>;  // slot -> MHz; every other slot blank

std::string frequency(int mhz) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.3d.%4.4d", mhz % 1000, mhz * 10 % 10000);
    return text;
}

std::string channel_row(int slot, int mhz) {
    std::string row;
    merge_channel(row, slot, frequency(mhz), frequency(mhz + 1), mhz % 3 + 1, mhz % 2 + 1);
    return row;
}

std::string band_row(int slot, int mhz) {
    std::string row;
    merge_band(row, slot, frequency(mhz), frequency(mhz + 1));
    return row;
}

void set_channels(const plan& rows) {
    new_channel_list();
    for (auto [slot, mhz] : rows) channel_list[static_cast<std::size_t>(slot)] = channel_row(slot, mhz);
}

void set_bands(const plan& rows) {
    new_band_list();
    for (auto [slot, mhz] : rows) band_list[static_cast<std::size_t>(slot)] = band_row(slot, mhz);
}

// The filled rows as "slot=MHz", each marked "!" unless it is exactly the
// row its slot would hold (number, fields, columns); blank rows show only
// when they are not the blank row of their slot.
template <std::size_t N>
std::string describe(const std::array<std::string, N>& rows, bool (*is_blank)(std::string_view),
                     std::string (*blank)(int), std::string (*filled)(int, int)) {
    std::string text;
    for (int slot = 0; slot < static_cast<int>(N); ++slot) {
        const std::string& row = rows[static_cast<std::size_t>(slot)];
        if (is_blank(row)) {
            if (row != blank(slot)) text += std::to_string(slot) + "=blank! ";
            continue;
        }
        const int mhz = std::stoi(row.substr(10, 3));
        text += std::to_string(slot) + "=" + std::to_string(mhz) + (row == filled(slot, mhz) ? " " : "! ");
    }
    return text;
}

std::string channels() { return describe(channel_list, is_blank_channel, blank_channel_row, channel_row); }
std::string bands() { return describe(band_list, is_blank_band, blank_band_row, band_row); }

std::string describe(const plan& rows) {
    std::string text;
    for (auto [slot, mhz] : rows) text += std::to_string(slot) + "=" + std::to_string(mhz) + " ";
    return text;
}

class Rearranging : public fresh_program_test {
protected:
    void SetUp() override {
        fresh_program_test::SetUp();
        start_up();
    }

    void script(std::initializer_list<std::vector<key_code>> parts) {
        keyboard = recording_keyboard{};
        for (const auto& keys : parts)
            for (key_code k : keys) keyboard.push(k);
        set_keyboard(&keyboard);
    }
    // The main list with the keys, then Alt-X; leave_asks: the tables hold
    // unsaved changes, so leaving asks and Y answers.
    void main_list(const std::vector<key_code>& keys, bool leave_asks) {
        script({keys, {alt('x')}, leave_asks ? std::vector<key_code>{alt('y')} : std::vector<key_code>{}});
        run_app("");
        EXPECT_EQ(keyboard.remaining(), 0u) << "the script and the questions asked differ";
    }
    // The Send Frq. Range panel with the keys, then Esc.
    void band_panel(const std::vector<key_code>& keys) {
        script({keys, {key::esc}});
        band_option();
        EXPECT_EQ(keyboard.remaining(), 0u);
    }

    temporary_home home;
    recording_keyboard keyboard;
};

// One key script in the main list: the rows before and after, the row
// selected before and after (1-based), whether leaving asks about unsaved
// changes afterwards, and the question or message shown on the way.
struct list_case {
    const char* what;
    plan before;
    int select;
    std::vector<key_code> keys;
    plan after;
    int select_after;
    bool leave_asks;  // unsaved changes that leaving would lose
    const char* shown;  // or null
};

const list_case list_cases[] = {
    // Moving: the row and its neighbour change places and slots.
    {"Ctrl-Up exchanges with the row above", {{4, 3}, {5, 7}}, 6, {key::ctrl_up}, {{4, 7}, {5, 3}}, 5, true, nullptr},
    {"Ctrl-Down exchanges with the row below", {{4, 3}, {5, 7}}, 5, {key::ctrl_down}, {{4, 7}, {5, 3}}, 6, true,
     nullptr},
    {"a row moves past a blank one", {{3, 5}}, 4, {key::ctrl_down, key::ctrl_down}, {{5, 5}}, 6, true, nullptr},
    {"Ctrl-Up on the first row moves nothing", {{0, 1}, {1, 2}}, 1, {key::ctrl_up}, {{0, 1}, {1, 2}}, 1, false,
     nullptr},
    {"Ctrl-Down on the last row moves nothing", {{98, 1}, {99, 2}}, 100, {key::ctrl_down}, {{98, 1}, {99, 2}}, 100,
     false, nullptr},
    {"the last row moves up", {{99, 2}}, 100, {key::ctrl_up}, {{98, 2}}, 99, true, nullptr},
    {"the first row moves down", {{0, 1}}, 1, {key::ctrl_down}, {{1, 1}}, 2, true, nullptr},
    {"two blank rows: the selection moves, nothing changes", {{0, 1}}, 5, {key::ctrl_down}, {{0, 1}}, 6, false,
     nullptr},
    {"moving below the view scrolls it", {{8, 8}}, 9, {key::ctrl_down}, {{9, 8}}, 10, true, nullptr},

    // Copy and paste.
    {"paste onto a blank row asks nothing", {{0, 1}}, 1, {key::ctrl_c, key::down, key::down, key::ctrl_v},
     {{0, 1}, {2, 1}}, 3, true, nullptr},
    {"paste onto a row in use, Yes", {{0, 1}, {1, 2}}, 1, {key::ctrl_c, key::down, key::ctrl_v, alt('y')},
     {{0, 1}, {1, 1}}, 2, true, overwrite_channel_question},
    {"paste onto a row in use, No", {{0, 1}, {1, 2}}, 1, {key::ctrl_c, key::down, key::ctrl_v, alt('n')},
     {{0, 1}, {1, 2}}, 2, false, overwrite_channel_question},
    {"a copied blank row blanks, Yes", {{1, 2}}, 1, {key::ctrl_c, key::down, key::ctrl_v, alt('y')}, {}, 2, false,
     blank_channel_question},
    {"a copied blank row blanks, No", {{1, 2}}, 1, {key::ctrl_c, key::down, key::ctrl_v, alt('n')}, {{1, 2}}, 2, false,
     blank_channel_question},
    {"a blank row onto a blank row: nothing", {{5, 5}}, 1, {key::ctrl_c, key::down, key::ctrl_v}, {{5, 5}}, 2, false,
     nullptr},
    {"nothing copied yet", {{0, 1}}, 2, {key::ctrl_v, key::esc}, {{0, 1}}, 2, false, nothing_to_paste},

    // Cut: a copy, then Del's question.
    {"cut, Yes, then paste: the row moved", {{2, 4}}, 3, {key::ctrl_x, alt('y'), key::up, key::up, key::ctrl_v},
     {{0, 4}}, 1, true, blank_channel_question},
    {"cut, No: the row stays and is copied", {{2, 4}}, 3, {key::ctrl_x, alt('n'), key::down, key::ctrl_v},
     {{2, 4}, {3, 4}}, 4, true, blank_channel_question},
    {"a cut blank row blanks where it is pasted", {{2, 4}, {3, 5}}, 1,
     {key::ctrl_x, key::down, key::down, key::ctrl_v, alt('y')}, {{3, 5}}, 3, true, blank_channel_question},

    // Opening and closing a gap.
    {"Ins opens a gap, the rows below move down", {{0, 1}, {1, 2}, {2, 3}, {98, 9}}, 2, {key::insert},
     {{0, 1}, {2, 2}, {3, 3}, {99, 9}}, 2, true, nullptr},
    {"Ins on the first row", {{0, 1}}, 1, {key::insert}, {{1, 1}}, 1, true, nullptr},
    {"Ins on the last row, blank", {{98, 5}}, 100, {key::insert}, {{98, 5}}, 100, false, nullptr},
    {"Ins refused: the last row is in use", {{0, 1}, {99, 9}}, 1, {key::insert, key::esc}, {{0, 1}, {99, 9}}, 1,
     false, "Channel 099 In Use.  Cannot Insert"},
    {"Ctrl-Y closes a blank gap without asking", {{0, 1}, {2, 3}, {99, 9}}, 2, {key::ctrl_y},
     {{0, 1}, {1, 3}, {98, 9}}, 2, true, nullptr},
    {"Ctrl-Y on a row in use, Yes", {{0, 1}, {1, 2}}, 1, {key::ctrl_y, alt('y')}, {{0, 2}}, 1, true,
     remove_channel_question},
    {"Ctrl-Y on a row in use, No", {{0, 1}, {1, 2}}, 1, {key::ctrl_y, alt('n')}, {{0, 1}, {1, 2}}, 1, false,
     remove_channel_question},
    {"Ctrl-Y on the last row", {{98, 8}, {99, 9}}, 100, {key::ctrl_y, alt('y')}, {{98, 8}}, 100, true,
     remove_channel_question},

    // Undo puts the rows back and selects the row it changed; the tables
    // still count as changed.
    {"undo a move", {{4, 3}, {5, 7}}, 5, {key::ctrl_down, key::ctrl_backspace}, {{4, 3}, {5, 7}}, 5, true, nullptr},
    {"undo a paste", {{0, 1}}, 1, {key::ctrl_c, key::end, key::ctrl_v, key::home, key::ctrl_backspace}, {{0, 1}},
     100, true, nullptr},
    {"undo a close, then an insert", {{0, 1}, {1, 2}}, 1,
     {key::insert, key::down, key::down, key::ctrl_y, alt('y'), key::ctrl_backspace, key::ctrl_backspace},
     {{0, 1}, {1, 2}}, 1, true, nullptr},
    {"undo a Del", {{3, 3}}, 4, {key::del, alt('y'), key::home, key::ctrl_backspace}, {{3, 3}}, 4, true, nullptr},
    {"undo a cut", {{3, 3}}, 4, {key::ctrl_x, alt('y'), key::ctrl_backspace}, {{3, 3}}, 4, true, nullptr},
    {"nothing to undo", {{3, 3}}, 4, {key::ctrl_backspace, key::esc}, {{3, 3}}, 4, false, nothing_to_undo},
};

TEST_F(Rearranging, KeyScriptsInTheChannelList) {
    for (const list_case& c : list_cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_channels(c.before);
        is_saved = 1;
        channel_select = c.select;
        channel_start = c.select > 9 ? c.select - 8 : 1;
        main_list(c.keys, c.leave_asks);
        EXPECT_EQ(channels(), describe(c.after));
        EXPECT_EQ(channel_select, c.select_after);
        EXPECT_TRUE(channel_start <= channel_select && channel_select <= channel_start + 8) << "the selection in view";
        if (c.shown != nullptr) {
            EXPECT_TRUE(keyboard.showed(c.shown)) << c.shown;
        }
    }
}

// Every key the help names for an action does it: a key missing from the
// list's key list would be swallowed by the list.
struct alias_case {
    const char* action;
    std::vector<key_code> before;
    std::vector<key_code> keys;  // each in turn
    std::vector<key_code> after;
    plan rows_after;  // from {0=1, 1=2} with the second row selected
    int select_after;
};

const alias_case alias_cases[] = {
    {"copy", {}, {key::ctrl_c, key::ctrl_insert, key::grey_ctrl_insert}, {key::down, key::ctrl_v},
     {{0, 1}, {1, 2}, {2, 2}}, 3},
    {"paste", {key::up, key::ctrl_c, key::down, key::down}, {key::ctrl_v, key::shift_insert}, {},
     {{0, 1}, {1, 2}, {2, 1}}, 3},
    {"cut", {}, {key::ctrl_x, key::shift_del}, {alt('y'), key::down, key::ctrl_v}, {{0, 1}, {2, 2}}, 3},
    {"move up", {}, {key::ctrl_up, key::grey_ctrl_up, key::ctrl_u}, {}, {{0, 2}, {1, 1}}, 1},
    {"move down", {}, {key::ctrl_down, key::grey_ctrl_down, key::ctrl_d}, {}, {{0, 1}, {2, 2}}, 3},
    {"open a gap", {}, {key::insert, grey_form(key::insert), key::keypad_insert}, {}, {{0, 1}, {2, 2}}, 2},
};

TEST_F(Rearranging, EveryKeyOfAnActionDoesIt) {
    for (const alias_case& c : alias_cases) {
        for (key_code k : c.keys) {
            SCOPED_TRACE(std::string(c.action) + " by key " + std::to_string(k));
            SetUp();
            set_channels({{0, 1}, {1, 2}});
            is_saved = 1;
            channel_select = 2;
            std::vector<key_code> keys = c.before;
            keys.push_back(k);
            keys.insert(keys.end(), c.after.begin(), c.after.end());
            main_list(keys, true);
            EXPECT_EQ(channels(), describe(c.rows_after));
            EXPECT_EQ(channel_select, c.select_after);
        }
    }
}

// The send ranges have the same keys on a clipboard and a history of their
// own.
struct band_case {
    const char* what;
    plan before;
    int select;
    std::vector<key_code> keys;
    plan after;
    int select_after;
    bool unsaved;
    const char* shown;  // or null
};

const band_case band_cases[] = {
    {"Ctrl-Up", {{3, 14}}, 4, {key::ctrl_up}, {{2, 14}}, 3, true, nullptr},
    {"Ctrl-D on the last band moves nothing", {{9, 20}}, 10, {key::ctrl_d}, {{9, 20}}, 10, false, nullptr},
    {"copy and paste", {{0, 7}, {1, 3}}, 1, {key::ctrl_c, key::down, key::ctrl_v, alt('y')}, {{0, 7}, {1, 7}}, 2, true,
     overwrite_channel_question},
    {"cut and paste", {{0, 7}}, 1, {key::ctrl_x, alt('y'), key::end, key::shift_insert}, {{9, 7}}, 10, true,
     blank_channel_question},
    {"Ins", {{0, 7}, {8, 9}}, 1, {key::insert}, {{1, 7}, {9, 9}}, 1, true, nullptr},
    {"Ins refused", {{0, 7}, {9, 9}}, 1, {key::insert, key::esc}, {{0, 7}, {9, 9}}, 1, false,
     "Band 009 In Use.  Cannot Insert"},
    {"Ctrl-Y", {{1, 7}, {9, 9}}, 1, {key::ctrl_y}, {{0, 7}, {8, 9}}, 1, true, nullptr},
    {"undo", {{1, 7}}, 2, {key::ctrl_u, key::ctrl_backspace}, {{1, 7}}, 2, true, nullptr},
    {"Del is an undo step", {{1, 7}}, 2, {key::del, alt('y'), key::ctrl_backspace}, {{1, 7}}, 2, true, nullptr},
};

TEST_F(Rearranging, KeyScriptsInTheSendRangeList) {
    for (const band_case& c : band_cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_bands(c.before);
        is_saved = 1;
        band_select = c.select;
        band_panel(c.keys);
        EXPECT_EQ(bands(), describe(c.after));
        EXPECT_EQ(band_select, c.select_after);
        EXPECT_EQ(is_saved, c.unsaved ? 0 : 1);
        if (c.shown != nullptr) {
            EXPECT_TRUE(keyboard.showed(c.shown)) << c.shown;
        }
        EXPECT_EQ(channels(), "") << "the channels are left alone";
    }
}

// A row copied in one list cannot be pasted into the other, and undo in one
// list leaves the other's changes.
TEST_F(Rearranging, EachListHasItsOwnClipboardAndHistory) {
    set_channels({{0, 1}});
    set_bands({{0, 7}});
    is_saved = 1;
    main_list({key::ctrl_c, key::ctrl_down}, true);
    EXPECT_EQ(channels(), "1=1 ");

    band_panel({key::ctrl_v, key::esc, key::ctrl_backspace, key::esc});
    EXPECT_TRUE(keyboard.showed(nothing_to_paste));
    EXPECT_TRUE(keyboard.showed(nothing_to_undo));
    EXPECT_EQ(bands(), "0=7 ");
    EXPECT_EQ(channels(), "1=1 ");

    band_panel({key::ctrl_c, key::ctrl_d});
    EXPECT_EQ(bands(), "1=7 ");
    main_list({key::up, key::ctrl_v}, true);
    EXPECT_EQ(channels(), "0=1 1=1 ") << "the channel clipboard still holds channel 1";
    main_list({key::ctrl_backspace, key::ctrl_backspace, key::ctrl_backspace, key::esc}, true);
    EXPECT_TRUE(keyboard.showed(nothing_to_undo)) << "the paste and the move undone, then nothing";
    EXPECT_EQ(channels(), "0=1 ");
    EXPECT_EQ(bands(), "1=7 ") << "the send ranges keep their change";
}

// Accepted edits are undo steps; a cancelled one is not.
TEST_F(Rearranging, EditsAreUndoneStepByStep) {
    set_channels({{2, 5}});
    set_bands({{4, 5}});
    is_saved = 1;
    channel_select = 3;
    main_list({key::enter, key::esc,                   // cancelled
               key::enter, typed('9'), key::enter,         // 9
               key::enter, typed('3'), key::enter,         // then 3
               key::ctrl_backspace},
              true);
    EXPECT_EQ(channel_list[2].substr(10, 8), "009.0000");
    EXPECT_EQ(channel_list[2].substr(21, 8), frequency(6));

    band_select = 5;
    band_panel({key::enter, typed('9'), key::enter, key::ctrl_backspace, key::ctrl_backspace, key::esc});
    EXPECT_EQ(bands(), "4=5 ");
    EXPECT_TRUE(keyboard.showed(nothing_to_undo)) << "one edit, one step";
    EXPECT_EQ(channel_list[2].substr(10, 8), "009.0000") << "the band undo left the channels";
}

// In the current directory, which C: stands for.
class current_directory {
public:
    explicit current_directory(const std::string& path) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~current_directory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

void write_table_file(const std::string& path, const plan& rows) {
    set_channels(rows);
    new_call_list();
    new_band_list();
    std::ofstream(path, std::ios::binary) << format_table_file();
}

// Undo goes back to the table as it was opened, and no further: the change
// made before the Open is not undone.
TEST_F(Rearranging, UndoStopsAtTheLastOpen) {
    current_directory here(home.path());
    write_table_file(home.file("hf.txt"), {{0, 1}, {1, 2}, {2, 3}});
    set_channels({{5, 5}});
    is_saved = 1;
    channel_select = 6;
    main_list({key::ctrl_up}, true);  // a step before the Open
    open_file("HF.TXT");
    ASSERT_EQ(channels(), "0=1 1=2 2=3 ");

    channel_select = channel_start = 1;
    main_list({key::ctrl_down,                  // 0=2 1=1 2=3, the second row selected
               key::insert,                     // 0=2 2=1 3=3
               key::ctrl_y,                     // 0=2 1=1 2=3
               key::enter, typed('9'), key::enter,  // 1=9
               key::home, key::del, alt('y'),      // 1=9 2=3
               key::ctrl_backspace, key::ctrl_backspace, key::ctrl_backspace, key::ctrl_backspace,
               key::ctrl_backspace, key::ctrl_backspace, key::esc},
              true);
    EXPECT_EQ(channels(), "0=1 1=2 2=3 ");
    EXPECT_EQ(channel_select, 1) << "the first change was made on the first row";
    EXPECT_TRUE(keyboard.showed(nothing_to_undo)) << "five changes, five steps";
}

// New starts both histories afresh: its Yes dropped what they lead back to.
TEST_F(Rearranging, UndoStopsAtNew) {
    set_channels({{0, 1}});
    set_bands({{0, 7}});
    is_saved = 1;
    band_panel({key::ctrl_down});
    main_list({key::ctrl_down, alt('f'), typed('n'), alt('y'), key::ctrl_backspace, key::esc}, false);
    EXPECT_TRUE(keyboard.showed(nothing_to_undo));
    EXPECT_EQ(channels(), "");
    band_panel({key::ctrl_backspace, key::esc});
    EXPECT_TRUE(keyboard.showed(nothing_to_undo));
    EXPECT_EQ(bands(), "1=7 ");
}

// Rows moved, pasted and shifted are saved with the numbers of their new
// slots, so the file reads back as the screen showed it.
TEST_F(Rearranging, ASaveAfterMovesReadsBackTheSameRows) {
    current_directory here(home.path());
    set_channels({{0, 1}, {1, 2}, {2, 3}, {50, 50}, {99, 99}});
    set_bands({{0, 10}, {9, 19}});
    is_saved = 1;
    filename = "MOVED.TXT";
    band_panel({key::ctrl_d, key::end, key::ctrl_u});
    main_list({key::ctrl_down,               // 0=2 1=1 2=3
               key::ctrl_c,                  // channel 1 (MHz 1)
               key::end, key::ctrl_up,       // 98=99
               key::down, key::ctrl_v,       // 99=1
               key::home, key::ctrl_y, alt('y'),  // all up one: 0=1 1=3 49=50 97=99 98=1
               key::f2},
              false);
    const std::string expected = "0=1 1=3 49=50 97=99 98=1 ";
    ASSERT_EQ(channels(), expected);
    ASSERT_EQ(bands(), "1=10 8=19 ");
    const std::array<std::string, channel_count> shown = channel_list;

    new_channel_list();
    new_band_list();
    script({});
    open_file("MOVED.TXT");
    EXPECT_EQ(channels(), expected);
    EXPECT_EQ(bands(), "1=10 8=19 ");
    EXPECT_EQ(channel_list, shown);
}

}  // namespace
}  // namespace eep::test
