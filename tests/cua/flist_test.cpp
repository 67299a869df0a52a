/*
 * Tests the directory-list control through the keyloop fixture. DirectoryListTest builds the file
 * panel's dialog, a string field and a list over fixed-format entries, then runs dialog_flist on a
 * scripted key sequence. Each test checks screen text, attribute letters and captured frames, the
 * start and selected positions written back through pointers, and the text the list puts in the
 * field. open must come before run. close removes list, field and dialog in reverse order of
 * creation, and TearDown calls it so a test that stops early still cleans up. Entries are shown
 * two per row over twelve rows, 24 at a time.
 */
#include "cua/flist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {

// The file panel's arrangement: a dialog framed at (2, 7), the list at
// relative (3, 1) with height 14 — its frame on screen rows 5-18, columns
// 8-38, twelve visible rows from row 6 with names in columns 10 and 25, the
// scroll bar in column 38 — the description line at screen (19, 9) and the
// field at screen (3, 14).
constexpr int frame_top = 5;
constexpr int frame_bottom = 18;
constexpr int frame_left = 8;
constexpr int frame_width = 31;
constexpr int first_row = 6;
// The first column inside the frame. The no-files message and the type-ahead cursor arithmetic
// start here.
constexpr int interior = 9;
constexpr int left_name = 10;
constexpr int right_name = 25;
constexpr int scroll_column = 38;
constexpr int info_row = 19;
constexpr int info_column = 9;
constexpr int field_row = 3;
constexpr int field_column = 14;

// Sets the 0xE0 bits in the code. The cases built with it expect the same movement as the plain
// key.
key_code grey(key_code k) { return static_cast<key_code>(k | 0xE0); }

// Entries as the file panel makes them: the name in twelve, then details.
std::string entry(const std::string& name, long size = 100) {
    char text[64];
    std::snprintf(text, sizeof text, "%-12s %9ld  01-02-99 10:30a A", name.c_str(), size);
    return text;
}

std::vector<std::string> numbered_entries(int count) {
    std::vector<std::string> entries;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        // Two-digit numbering keeps F01 to F99 in entry order and all names the same width.
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        entries.push_back(entry(name, i));
    }
    return entries;
}

class DirectoryListTest : public keyloop_test {
protected:
    void TearDown() override {
        close();
        keyloop_test::TearDown();
    }

    // s and e seed start and selected, which the list reads on creation and writes back when a run
    // ends. path is put in front of the chosen name in the field.
    void open(const std::vector<std::string>& entries, int s = 1, int e = 1, std::string path = "C:\\DIR\\") {
        start = s;
        selected = e;
        dialog = create_dialog(2, 7, 19, 64, "OPEN FILE", key_list.data(), static_cast<int>(key_list.size()));
        field = create_string(dialog, 1, 7, 51, field_text, 80, nullptr, nullptr);
        // The literal is split so that the hex escape cannot absorb the following '5' as another
        // hex digit.
        flist = create_flist(dialog, 3, 1, 14, "C:\\DIR\\*.*", "C:1204K\xCD" "5 files", entries.data(),
                             static_cast<int>(entries.size()), &start, &selected, 17, 2, path, field);
    }
    void close() {
        if (flist != nullptr) remove_flist(flist);
        if (field != nullptr) remove_string(field);
        if (dialog != nullptr) remove_dialog(dialog);
        // Resetting to null makes TearDown's close do nothing after a test has already closed.
        flist = nullptr;
        field = nullptr;
        dialog = nullptr;
    }
    key_code run(std::initializer_list<key_code> keys) {
        script(keys);
        // Returns the key that ended the run, which must be one of key_list.
        return dialog_flist(flist);
    }

    const std::vector<key_code> key_list{key::enter, key::esc, key::tab, key::shift_tab, key::ctrl_backspace};
    Dialog dialog = nullptr;
    String field = nullptr;
    Flist flist = nullptr;
    std::string field_text = "typed";
    int start = 1;
    int selected = 1;
};

TEST_F(DirectoryListTest, DrawsFrameTitleSummaryNamesAndDescription) {
    const auto entries = numbered_entries(5);
    // With selected at 2, the selection is the right-hand cell of the first row.
    open(entries, 1, 2);

    EXPECT_EQ(text(frame_top, frame_left, frame_width), cp437("╔═════════C:\\DIR\\*.*══════════╗"));
    EXPECT_EQ(text(frame_bottom, frame_left, frame_width), cp437("╚C:1204K═5 files══════════════╝"));
    EXPECT_EQ(text(first_row, frame_left, frame_width), cp437("║ F01.TXT        F02.TXT      ║"));
    EXPECT_EQ(text(first_row + 1, frame_left, frame_width), cp437("║ F03.TXT        F04.TXT      ║"));
    EXPECT_EQ(text(first_row + 2, frame_left, frame_width), cp437("║ F05.TXT                     ║"));
    EXPECT_EQ(attrs(first_row, left_name, 12), std::string(12, 'r'));
    EXPECT_EQ(attrs(first_row, right_name, 12), std::string(12, 'c'));  // the selected entry
    EXPECT_EQ(attrs(frame_top, frame_left, frame_width), std::string(frame_width, 'r'));

    // The description line shows the selected entry's whole text, padded to 44 columns.
    std::string info = entries[1];
    info.resize(44, ' ');
    EXPECT_EQ(text(info_row, info_column, 44), info);
    EXPECT_EQ(attrs(info_row, info_column, 44), std::string(44, 't'));
    EXPECT_EQ(field_text, "typed");  // only a run names the selection
}

TEST_F(DirectoryListTest, ScrollBarOnlyWhenEntriesExceedTheVisibleCells) {
    struct scroll_case {
        int count;
        bool bar;
    };
    // Twelve rows of two hold 24 entries. The 25th entry brings up the scroll bar, whose arrows
    // replace the frame side on the first and last visible rows.
    for (const scroll_case& c : {scroll_case{24, false}, scroll_case{25, true}}) {
        SCOPED_TRACE(c.count);
        clear_screen(' ', background);
        const auto entries = numbered_entries(c.count);
        open(entries);
        EXPECT_EQ(text(first_row, scroll_column, 1), c.bar ? cp437("↑") : cp437("║"));
        EXPECT_EQ(text(first_row + 11, scroll_column, 1), c.bar ? cp437("↓") : cp437("║"));
        close();
    }
}

TEST_F(DirectoryListTest, NoEntriesShowsNoFilesFoundAndLeavesFieldAndPositionsAlone) {
    const std::vector<std::string> none;
    // With no entries, no key moves anything, and the seeded positions 3 and 5 are kept as given,
    // not clamped.
    open(none, 3, 5);
    EXPECT_EQ(text(first_row, interior, 17), "No Files Found...");
    EXPECT_EQ(attrs(first_row, interior, 17), std::string(17, 'r'));

    EXPECT_EQ(run({key::home, key::up, key::left, key::pgup, key::down, typed('a'), key::tab}), key::tab);
    EXPECT_EQ(field_text, "typed");
    EXPECT_EQ(start, 3);
    EXPECT_EQ(selected, 5);
    // During the run the message takes the 'c' attribute, and the cell after it stays 'r', so no
    // empty cell is highlighted.
    EXPECT_EQ(attrs(frames()[0].cells, first_row, interior, 17), std::string(17, 'c'));
    EXPECT_EQ(attrs(frames()[0].cells, first_row, interior + 17, 1), "r");  // nothing highlighted
    EXPECT_EQ(text(first_row, interior, 17), "No Files Found...");
    EXPECT_EQ(attrs(first_row, interior, 17), std::string(17, 'r'));
}

TEST_F(DirectoryListTest, RunLightsOutlineShowsHelpLineAndHighlightsSelection) {
    const auto entries = numbered_entries(30);
    open(entries, 1, 4);
    run({key::esc});
    // The first captured frame is the screen while the first key is awaited.
    const screen_cells& shot = frames()[0].cells;
    EXPECT_EQ(attrs(shot, frame_top, frame_left, frame_width), std::string(frame_width, 'c'));
    EXPECT_EQ(attrs(shot, frame_bottom, frame_left, frame_width), std::string(frame_width, 'c'));
    EXPECT_EQ(attrs(shot, first_row + 3, frame_left, 1), "c");
    // Entry 4 is the right-hand cell of the second row: the name and one
    // cell on each side.
    EXPECT_EQ(attrs(shot, first_row + 1, right_name - 1, 14), std::string(14, 'H'));
    // The cursor sits on the first character of the selected name.
    EXPECT_EQ(frames()[0].cursor.row, first_row + 1);
    EXPECT_EQ(frames()[0].cursor.column, right_name);
    const std::string help = "DIR LIST: Next field<TAB>, Previous<ShftTAB>, Parent dir<CtrlBS>, Select<ENTER>";
    EXPECT_EQ(text(shot, 24, 0, 80), help + std::string(80 - help.size(), ' '));
    EXPECT_EQ(attrs(shot, 24, 0, 10), "NNNNNNNNNl");

    // Back at rest: outline and side cells in the resting colour.
    EXPECT_EQ(attrs(frame_top, frame_left, frame_width), std::string(frame_width, 'r'));
    EXPECT_EQ(attrs(first_row + 1, right_name - 1, 14), "r" + std::string(12, 'c') + "r");
    EXPECT_EQ(attrs(shot, first_row + 1, scroll_column, 1), "c");  // the scroll bar's track
    EXPECT_EQ(attrs(first_row + 1, scroll_column, 1), "r");
}

// start is always the first entry of a row, so it stays odd. Up and down move by one row, 2
// entries. Page keys move both positions by 22 and then clamp. For example, 71/80 with 100 entries
// goes to 102, clamped to 100, and start goes to 100 - 23 = 77. Page up from 7/30 gives 8, with
// start clamped to 1. A selection that leaves the view scrolls it by a row: right from 24 with
// start 1 gives 25 and start 3. End with 30 entries puts 29 and 30 on the last row, so start is 30
// - 23 = 7.
TEST_F(DirectoryListTest, KeysMoveSelectionAndView) {
    struct move_case {
        const char* name;
        int count, s, e;
        key_code key;
        int want_s, want_e;
    };
    const move_case cases[] = {
        {"up from entry 2", 30, 1, 2, key::up, 1, 1},
        {"up from entry 14", 30, 1, 14, key::up, 1, 12},
        {"up past the top row", 30, 3, 4, key::up, 1, 2},
        {"left from entry 1", 30, 1, 1, key::left, 1, 1},
        {"left past the top row", 30, 3, 3, key::left, 1, 2},
        {"right", 30, 1, 1, key::right, 1, 2},
        {"right past the last cell", 30, 1, 24, key::right, 3, 25},
        {"right at the last entry", 30, 7, 30, key::right, 7, 30},
        {"down", 30, 1, 1, key::down, 1, 3},
        {"down past the last row", 30, 1, 23, key::down, 3, 25},
        {"down at the end", 30, 7, 29, key::down, 7, 30},
        {"home", 30, 7, 29, key::home, 1, 1},
        {"end of 30", 30, 1, 1, key::end, 7, 30},
        {"end of 29", 29, 1, 1, key::end, 7, 29},
        {"end of 5", 5, 1, 1, key::end, 1, 5},
        {"page up from the end", 30, 7, 30, key::pgup, 1, 8},
        {"page down from the top", 30, 1, 1, key::pgdn, 7, 23},
        {"page down of 100", 100, 1, 3, key::pgdn, 23, 25},
        {"page down near the end", 100, 71, 80, key::pgdn, 77, 100},
        {"grey up", 30, 1, 2, grey(key::up), 1, 1},
        {"grey end", 30, 1, 1, grey(key::end), 7, 30},
        {"grey page down", 30, 1, 1, grey(key::pgdn), 7, 23},
        {"grey right", 30, 1, 1, grey(key::right), 1, 2},
        {"other key", 30, 1, 5, key::f2, 1, 5},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = numbered_entries(c.count);
        open(entries, c.s, c.e);
        // Enter ends every run, so the written-back positions are those left after the one key
        // under test.
        EXPECT_EQ(run({c.key, key::enter}), key::enter);
        EXPECT_EQ(start, c.want_s);
        EXPECT_EQ(selected, c.want_e);
        close();
    }
}

// After End, the view runs from entry 7 to entry 30, and the field gets the path plus the last
// name.
TEST_F(DirectoryListTest, EndShowsTheLastEntriesOnTheLastRow) {
    const auto entries = numbered_entries(30);
    open(entries);
    run({key::end, key::esc});
    EXPECT_EQ(text(first_row, frame_left, frame_width), cp437("║ F07.TXT        F08.TXT      ↑"));
    EXPECT_EQ(text(first_row + 11, left_name, 27), "F29.TXT        F30.TXT     ");
    EXPECT_EQ(attrs(first_row + 11, right_name, 12), std::string(12, 'c'));
    EXPECT_EQ(field_text, "C:\\DIR\\F30.TXT");
}

// Typed characters build a case-blind prefix. A character that matches nothing is dropped, and the
// next one is tried in its place. Any movement key clears the prefix. The cursor sits after the
// accepted characters: for "c h", entry 3 is a left cell (offset 2 is even), so the column is 9 +
// 0 + 2 + 1 = 12.
TEST_F(DirectoryListTest, TypingFindsNamesIgnoringCaseAndDropsCharactersThatMatchNothing) {
    const std::vector<std::string> entries{entry("ALPHA.TXT"), entry("CAT.TXT"), entry("CHAN.TXT"),
                                           entry("CHAN2.TXT"), entry("chart.txt")};
    struct typing_case {
        const char* name;
        std::vector<key_code> keys;
        int want_e;
        int cursor_offset;  // characters accepted, shown by the cursor
    };
    const typing_case cases[] = {
        {"c", {typed('c')}, 2, 1},
        {"c h", {typed('c'), typed('h')}, 3, 2},
        {"c H", {typed('c'), typed('H')}, 3, 2},
        {"c h q stays", {typed('c'), typed('h'), typed('q')}, 3, 2},
        {"c h q a replaces q", {typed('c'), typed('h'), typed('q'), typed('a')}, 3, 3},
        {"unmatched first character", {typed('q')}, 1, 0},
        {"a move starts again", {typed('c'), typed('h'), key::home, typed('a')}, 1, 1},
    };
    for (const typing_case& c : cases) {
        SCOPED_TRACE(c.name);
        open(entries);
        // The keys come as a vector, so the queue is started empty and filled one key at a time.
        script({});
        for (key_code k : c.keys) keyboard.push(k);
        keyboard.push(key::tab);
        EXPECT_EQ(dialog_flist(flist), key::tab);
        EXPECT_EQ(selected, c.want_e);
        const frame& last = frames().back();
        const int offset = c.want_e - 1;
        const int cell = interior + (offset % 2 == 0 ? 0 : 15);
        EXPECT_EQ(last.cursor.column, cell + c.cursor_offset + 1);
        close();
    }
}

TEST_F(DirectoryListTest, TypeAheadBringsAFarEntryIntoView) {
    auto entries = numbered_entries(60);
    entries[49] = entry("ZED.TXT");
    open(entries);
    run({typed('z'), key::esc});
    EXPECT_EQ(selected, 50);
    // Entry 50 ends up on the last visible row. start is the first entry of that view, 50 - 23 =
    // 27, which is odd and so begins the row holding 49 and 50.
    EXPECT_EQ(start, 27);  // 50 - 22 = 28, lowered to odd
}

TEST_F(DirectoryListTest, FieldNamesPathAndBareNameOnEveryMove) {
    const auto entries = numbered_entries(5);
    open(entries);
    // Three keys give three waiting frames: F01 at the start, F02 after Right, and F04 after Down
    // (2 + 2).
    run({key::right, key::down, key::esc});
    ASSERT_EQ(frames().size(), 3u);
    const char* want[] = {"C:\\DIR\\F01.TXT", "C:\\DIR\\F02.TXT", "C:\\DIR\\F04.TXT"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::string shown = want[i];
        // Past the name, the 51-column field shows the filler character the string control draws.
        shown.resize(51, '\xF9');
        EXPECT_EQ(text(frames()[i].cells, field_row, field_column, 51), shown);
        EXPECT_EQ(attrs(frames()[i].cells, field_row, field_column, 1), "b");
    }
    EXPECT_EQ(field_text, "C:\\DIR\\F04.TXT");
    std::string info = entries[3];
    info.resize(44, ' ');
    EXPECT_EQ(text(info_row, info_column, 44), info);
}

TEST_F(DirectoryListTest, FieldKeepsWithinItsLimit) {
    const std::vector<std::string> entries{entry("LONGNAME.TXT")};
    // The path is 74 characters. With the 12-character name that makes 86, which is cut to the
    // field's limit of 80 set in open.
    const std::string path = "C:\\" + std::string(70, 'D') + "\\";
    open(entries, 1, 1, path);
    run({key::esc});
    EXPECT_EQ(field_text.size(), 80u);
    EXPECT_EQ(field_text, (path + "LONGNAME.TXT").substr(0, 80));
}

TEST_F(DirectoryListTest, PositionsAreWrittenBackAndReusedByTheNextRun) {
    const auto entries = numbered_entries(40);
    open(entries);
    // Page Down from 1/1 with 40 entries gives selected 23. start would be 23 but is clamped to 40
    // - 23 = 17.
    run({key::pgdn, key::tab});
    EXPECT_EQ(start, 17);
    EXPECT_EQ(selected, 23);
    close();
    open(entries, start, selected);
    // Entry 23 is the seventh from entry 17: the left cell of the fourth row.
    EXPECT_EQ(text(first_row + 3, left_name, 7), "F23.TXT");
    EXPECT_EQ(attrs(first_row + 3, left_name, 12), std::string(12, 'c'));
}

}  // namespace
}  // namespace eep::test
