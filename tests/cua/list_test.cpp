/*
 * Exercises a dialog's list box against a scripted keyboard and a recorded screen. Each test opens
 * a dialog and a list, feeds keys and runs dialog_list. It then checks characters, attribute
 * letters and the cursor, both in frames() and in video_buffer after the loop. The list reads and
 * writes its first visible row and its selected row through the fixture's start and selected
 * fields, so tests set those before open and read them afterwards. A list is removed before its
 * dialog, which close does and TearDown calls.
 */
#include "cua/list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {


// The same cursor key as the grey block of an extended keyboard sends it.
key_code grey(key_code k) { return (k & 0xFF) == 0 ? static_cast<key_code>(k | 0xE0) : k; }

// Rows read "row 001", "row 002" and so on, so a row's text gives its 1-based index and every row
// begins with 'r'.
std::vector<std::string> numbered_rows(int count) {
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "row %03d", i);
        rows.emplace_back(text);
    }
    return rows;
}

// Frequencies in which "1" first matches row 2 and "14" first matches row 6.
const std::vector<std::string> frequency_rows{"007.0500", "118.0000", "014.0700", "014.2000",
                                              "021.0000", "144.3000", "145.5000"};

// The dialog's frame is at (1, 1); a list at relative (2, 2) of width 20
// has its rows from screen row 3, its left edge (the marker column) in
// column 3, its text in columns 4-21 and its right edge in column 22.
constexpr int list_row = 3;
constexpr int left_edge = 3;
constexpr int text_column = 4;
constexpr int right_edge = 22;
// The width counts both edges, so the text is list_width - 2 = 18 columns wide, the width handed
// to put_list further down.
constexpr int list_width = 20;

// Owns at most one dialog and one list at a time; key_list holds the keys that end dialog_list.
class ListBoxTest : public keyloop_test {
protected:
    // Closing first means a test that stops on a failed assertion still removes its list and
    // dialog before the base fixture tears down.
    void TearDown() override {
        close();
        keyloop_test::TearDown();
    }

    // The dialog is built from key_list, so a test that changes key_list must do so before open.
    // count is given apart from rows: it can be smaller than the vector, 0 for an empty list or -1
    // for an unavailable one. initial seeds the type-ahead search.
    void open(const std::vector<std::string>& rows, int count, int height, std::string_view initial = {}) {
        dialog = create_dialog(1, 1, 14, 40, "TEST", key_list.data(), static_cast<int>(key_list.size()));
        // start and selected are passed by address. create_list already writes back the row that
        // initial selects, and dialog_list updates both as keys move.
        list = create_list(dialog, 2, 2, height, list_width, rows.data(), count, &start, &selected, initial);
    }
    // The list goes before its dialog, and both pointers are nulled so close can run again from
    // TearDown after a test has closed.
    void close() {
        if (list != nullptr) remove_list(list);
        if (dialog != nullptr) remove_dialog(dialog);
        list = nullptr;
        dialog = nullptr;
    }

    // Runs the list over the keys followed by Enter; returns the ending key.
    key_code run(std::initializer_list<key_code> keys) {
        // Enter is in key_list, so queuing it last lets the loop use every scripted key and then
        // return Enter.
        script(keys);
        keyboard.push(key::enter);
        return dialog_list(list);
    }

    std::vector<key_code> key_list{key::enter, key::esc, key::tab};
    Dialog dialog = nullptr;
    List list = nullptr;
    // 1-based row indices; 1 and 1 show the first row at the top, selected.
    int start = 1;
    int selected = 1;
};

TEST_F(ListBoxTest, DrawsRowsWithMarkerAndScrollBar) {
    const auto rows = numbered_rows(100);
    // 100 rows overflow a height of 9, so the right edge becomes a scroll bar: arrows on list rows
    // 3 and 11, with the thumb on row 4 for selection 1.
    open(rows, 100, 9);

    EXPECT_EQ(text(3, left_edge, 20), cp437("►row 001           ↑"));
    EXPECT_EQ(text(4, left_edge, 20), cp437("│row 002           ▓"));
    EXPECT_EQ(text(5, left_edge, 20), cp437("│row 003           ░"));
    EXPECT_EQ(text(10, left_edge, 20), cp437("│row 008           ░"));
    EXPECT_EQ(text(11, left_edge, 20), cp437("│row 009           ↓"));
    // Only 19 cells are compared, leaving out the scroll bar column; the selected row is 'c' there
    // and the others 'r'.
    EXPECT_EQ(attrs(3, left_edge, 19), std::string(19, 'c'));
    EXPECT_EQ(attrs(4, left_edge, 19), std::string(19, 'r'));
    // The dialog's own lines above and below the list are left alone.
    EXPECT_EQ(text(2, left_edge, 20), std::string(20, ' '));
    EXPECT_EQ(text(12, left_edge, 20), std::string(20, ' '));
}

TEST_F(ListBoxTest, RowsAreCutOrFilledToTheTextWidth) {
    const std::vector<std::string> rows{"", "short", "a row much longer than the list is wide"};
    // The empty row draws as spaces, and the long row is cut after 18 characters, "a row much
    // longer " with its trailing space.
    open(rows, 3, 5);

    EXPECT_EQ(text(3, left_edge, 20), cp437("►                  │"));
    EXPECT_EQ(text(4, left_edge, 20), cp437("│short             │"));
    EXPECT_EQ(text(5, left_edge, 20), cp437("│a row much longer │"));
    // Fewer rows than the height: no scroll bar, and the rows below the
    // last are blank.
    EXPECT_EQ(text(6, left_edge, 20), cp437("│                  │"));
    EXPECT_EQ(text(7, left_edge, 20), cp437("│                  │"));
}

TEST_F(ListBoxTest, CursorKeysMoveSelectionAndView) {
    struct move_case {
        const char* name;
        int count, start, selected;
        std::vector<key_code> keys;
        int expected_start, expected_selected;
    };
    // Height 9 throughout; a page is 8 rows.
    const move_case cases[] = {
        {"PgDn from the top", 100, 1, 1, {key::pgdn}, 9, 9},
        {"End", 100, 1, 1, {key::end}, 92, 100},
        {"PgDn at the end stays", 100, 1, 1, {key::end, key::pgdn}, 92, 100},
        {"Down on the last row stays", 100, 1, 1, {key::end, key::down}, 92, 100},
        {"PgDn stops at the last page", 100, 90, 95, {key::pgdn}, 92, 100},
        {"Home", 100, 50, 55, {key::home}, 1, 1},
        {"Up on the first row stays", 100, 1, 1, {key::up}, 1, 1},
        {"Up from the top visible row scrolls by one", 100, 50, 50, {key::up}, 49, 49},
        {"Up inside the view", 100, 50, 55, {key::up, key::up}, 50, 53},
        {"Down inside the view", 100, 1, 1, {key::down, key::down}, 1, 3},
        {"Down from the last visible row scrolls by one", 100, 1, 9, {key::down}, 2, 10},
        {"PgUp keeps the offset", 100, 50, 55, {key::pgup}, 42, 47},
        {"PgUp near the top stops at 1", 100, 3, 5, {key::pgup}, 1, 1},
        {"PgDn then PgUp comes back", 100, 1, 1, {key::pgdn, key::pgup}, 1, 1},
        {"End in a short list", 3, 1, 1, {key::end}, 1, 3},
        {"PgDn in a short list", 3, 1, 1, {key::pgdn}, 1, 3},
        {"Down in a short list stops at its end", 3, 1, 2, {key::down, key::down}, 1, 3},
    };
    // For example, End on 100 rows gives start 100 - 9 + 1 = 92. PgUp from start 50, selected 55
    // moves both by 8, to 42 and 47. From 3 and 5 both would drop below 1, so both end at 1.
    const auto rows = numbered_rows(100);
    for (const move_case& c : cases) {
        // grey() puts 0xE0 into a key's low byte when that byte is zero, so each case must give
        // the same result with either encoding of its keys.
        for (bool grey_keys : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (grey_keys ? " (grey keys)" : ""));
            start = c.start;
            selected = c.selected;
            open(rows, c.count, 9);
            // No keys are scripted up front; the case's keys are pushed one by one so that the
            // grey form can be chosen per key.
            script({});
            for (key_code k : c.keys) keyboard.push(grey_keys ? grey(k) : k);
            // Tab is in key_list and ends the loop without moving anything, so start and selected
            // reflect only the case's keys.
            keyboard.push(key::tab);
            EXPECT_EQ(dialog_list(list), key::tab);
            EXPECT_EQ(start, c.expected_start);
            EXPECT_EQ(selected, c.expected_selected);
            // The marker follows the selection on screen.
            EXPECT_EQ(text(list_row + selected - start, left_edge, 1), cp437("►"));
            // Closing each pass lets the next open start from that case's own start and selected.
            close();
        }
    }
}

// The track of a 9-row list is rows 4-10 of column 22.
int thumb_row(const screen_cells& cells) {
    // With height 9 the arrows take rows 3 and 11, leaving a seven-row track; the function returns
    // the first row holding the thumb, or -1 if there is none.
    for (int y = 4; y <= 10; ++y)
        if (text(cells, y, right_edge, 1) == cp437("▓")) return y;
    return -1;
}

TEST_F(ListBoxTest, ScrollBarThumbFollowsTheSelection) {
    const auto rows = numbered_rows(100);
    open(rows, 100, 9);
    EXPECT_EQ(thumb_row(video_buffer), 4);
    // Six PgDn move the selection to 1 + 6 * 8 = 49, about halfway through 100 rows, and the thumb
    // sits mid-track on row 7; End puts it on row 10, the last track row.
    run({key::pgdn, key::pgdn, key::pgdn, key::pgdn, key::pgdn, key::pgdn});  // row 49
    EXPECT_EQ(thumb_row(video_buffer), 7);
    run({key::end});
    EXPECT_EQ(thumb_row(video_buffer), 10);
}

TEST_F(ListBoxTest, ScrollBarThumbFollowsTheSelectionNotTheView) {
    // Ten rows in nine: the view hardly moves while the selection does.
    const auto rows = numbered_rows(10);
    open(rows, 10, 9);
    // Eight Downs move the selection from 1 to 9, the last visible row, so start stays 1. The
    // thumb is still at the bottom both while Enter was awaited and after the loop.
    run({key::down, key::down, key::down, key::down, key::down, key::down, key::down, key::down});
    EXPECT_EQ(start, 1);
    EXPECT_EQ(selected, 9);
    EXPECT_EQ(thumb_row(frames().back().cells), 10);
    EXPECT_EQ(thumb_row(video_buffer), 10);
}

TEST_F(ListBoxTest, FocusHighlightsCurrentRowEdgesAndKeySummary) {
    const auto rows = numbered_rows(100);
    open(rows, 100, 9);
    run({key::down});
    // One frame per awaited key: the first before Down, the second before Enter.
    ASSERT_EQ(frames().size(), 2u);

    const screen_cells& first = frames()[0].cells;
    // With the focus, the selected row is all 'H', while other rows keep 'c' on the edge and 'r'
    // on the text, and the track turns 'c'.
    EXPECT_EQ(attrs(first, 3, left_edge, 19), std::string(19, 'H'));
    EXPECT_EQ(attrs(first, 4, left_edge, 19), "c" + std::string(18, 'r'));
    EXPECT_EQ(attrs(first, 5, right_edge, 1), "c");  // scroll bar track
    std::string summary = cp437("LIST BOX: Next field<TAB>, Previous<ShftTAB>, ↑↓<PgUp><PgDn><Home><End>");
    summary.resize(80, ' ');
    // The 9 characters of "LIST BOX:" take 'N' and the rest of the 80-column line takes 'l'.
    EXPECT_EQ(text(first, 24, 0, 80), summary);
    EXPECT_EQ(attrs(first, 24, 0, 80), std::string(9, 'N') + std::string(71, 'l'));
    // The cursor stands on the selected row in its first text column, one to the right of the
    // marker.
    EXPECT_EQ(frames()[0].cursor.row, 3);
    EXPECT_EQ(frames()[0].cursor.column, text_column);

    // After Down the marker has moved and the old row is back at rest.
    const screen_cells& second = frames()[1].cells;
    EXPECT_EQ(text(second, 3, left_edge, 8), cp437("│row 001"));
    EXPECT_EQ(attrs(second, 3, left_edge, 19), "c" + std::string(18, 'r'));
    EXPECT_EQ(text(second, 4, left_edge, 8), cp437("►row 002"));
    EXPECT_EQ(attrs(second, 4, left_edge, 19), std::string(19, 'H'));
    EXPECT_EQ(frames()[1].cursor.row, 4);

    // Without the focus the selected row keeps its marker in the bold colour.
    EXPECT_EQ(text(4, left_edge, 8), cp437("►row 002"));
    EXPECT_EQ(attrs(4, left_edge, 19), std::string(19, 'c'));
    EXPECT_EQ(attrs(5, left_edge, 19), std::string(19, 'r'));
    EXPECT_EQ(attrs(5, right_edge, 1), "r");
}

TEST_F(ListBoxTest, KeySummaryOnlyWithHelpLine) {
    // With is_help_line at 0, row 24 keeps '.' in every attribute cell, so no key summary is
    // drawn.
    is_help_line = 0;
    const auto rows = numbered_rows(3);
    open(rows, 3, 5);
    run({});
    EXPECT_EQ(attrs(frames()[0].cells, 24, 0, 80), std::string(80, '.'));
}

TEST_F(ListBoxTest, NavigationKeyThatIsCriticalMovesAndEnds) {
    // Down is both a cursor key and in key_list: it moves the selection from 1 to 2 and then ends
    // the loop. The typed 'x' before it matches no row and changes nothing.
    key_list = {key::enter, key::down};
    const auto rows = numbered_rows(20);
    open(rows, 20, 9);
    script({typed('x'), key::down});
    EXPECT_EQ(dialog_list(list), key::down);
    EXPECT_EQ(selected, 2);
}

TEST_F(ListBoxTest, TypingSearchesRowsByPrefix) {
    struct typing_case {
        const char* name;
        int start, selected;
        std::vector<key_code> keys;
        int expected_start, expected_selected;
        int typed_length;  // where the cursor stands in the row
    };
    // Height 4: rows 1-4 are visible at first.
    const typing_case cases[] = {
        {"one digit", 1, 1, {typed('1')}, 1, 2, 1},
        {"two digits reach a row out of view", 1, 1, {typed('1'), typed('4')}, 3, 6, 2},
        {"three digits", 1, 1, {typed('1'), typed('4'), typed('5')}, 4, 7, 3},
        {"a character no row continues with is dropped", 1, 1, {typed('1'), typed('4'), typed('x')}, 3, 6, 2},
        {"no match at all", 1, 1, {typed('9')}, 1, 1, 0},
        {"a match above the view", 4, 7, {typed('0')}, 1, 1, 1},
        {"a cursor key starts a new search", 1, 1, {typed('1'), key::down, typed('0')}, 1, 1, 1},
        {"Home empties the prefix", 1, 1, {typed('1'), key::home}, 1, 1, 0},
    };
    // "14" first matches row 6, "144.3000", which is out of view, so start becomes 6 - 4 + 1 = 3.
    // After "1" and Down the prefix is empty, and "0" gives row 1 even though row 3, "014.0700",
    // also begins with 0. So the search runs from the first row, not from the selection.
    for (const typing_case& c : cases) {
        SCOPED_TRACE(c.name);
        start = c.start;
        selected = c.selected;
        open(frequency_rows, 7, 4);
        script({});
        for (key_code k : c.keys) keyboard.push(k);
        keyboard.push(key::enter);
        dialog_list(list);
        EXPECT_EQ(start, c.expected_start);
        EXPECT_EQ(selected, c.expected_selected);
        // The column counts the prefix that was kept: 2 when 'x' is dropped after "14", and 0 when
        // nothing matched.
        const cursor_state& cursor = frames().back().cursor;
        EXPECT_EQ(cursor.row, list_row + selected - start);
        EXPECT_EQ(cursor.column, text_column + c.typed_length);
        close();
    }
}

TEST_F(ListBoxTest, TypedPrefixStopsOneShortOfTheTextWidth) {
    // Width 6 leaves 4 text columns, so at most 3 characters are kept and a
    // fourth replaces the third.
    const std::vector<std::string> rows{"abc1", "abd2"};
    dialog = create_dialog(1, 1, 14, 40, "TEST", key_list.data(), static_cast<int>(key_list.size()));
    list = create_list(dialog, 2, 2, 2, 6, rows.data(), 2, &start, &selected, {});
    // "abc" still selects "abc1"; 'd' replaces the 'c', and "abd" first matches "abd2".
    script({typed('a'), typed('b'), typed('c'), typed('d'), key::enter});
    dialog_list(list);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(frames().back().cursor.column, text_column + 3);
}

TEST_F(ListBoxTest, InitialTextSelectsAndSeedsOnlyTheFirstLoop) {
    // The match on row 6 is scrolled into view as typing would do, ending on the fourth and last
    // visible row, list_row + 3.
    open(frequency_rows, 7, 4, "14");
    EXPECT_EQ(selected, 6);
    EXPECT_EQ(start, 3);  // the match shows on the last visible row
    EXPECT_EQ(text(list_row + 3, left_edge, 9), cp437("►144.3000"));

    // The first loop goes on from "14"...
    run({typed('5')});
    // While '5' was awaited the cursor stood two columns in, after the seeded "14"; "145" then
    // selects row 7.
    EXPECT_EQ(frames()[0].cursor.column, text_column + 2);
    EXPECT_EQ(selected, 7);

    // ...the next one starts afresh, and no row begins with 5.
    run({typed('5')});
    // Here the prefix starts empty: the cursor is at the first text column, '5' matches no row and
    // row 7 stays selected.
    EXPECT_EQ(frames()[0].cursor.column, text_column);
    EXPECT_EQ(selected, 7);
}

TEST_F(ListBoxTest, InitialTextStopsAtTheFirstCharacterWithoutMatch) {
    // Application stops at 'x', leaving the prefix "14" on row 6; had the trailing 5 been applied,
    // "145" would have selected row 7.
    open(frequency_rows, 7, 4, "14x5");
    EXPECT_EQ(selected, 6);
    run({});
    EXPECT_EQ(frames()[0].cursor.column, text_column + 2);
}

TEST_F(ListBoxTest, EmptyListShowsNoneAvailableAndIgnoresKeys) {
    const std::vector<std::string> rows;
    // A count of 0 shows "(none available)" in 'c' on the first row. The initial text and every
    // key are ignored, and start and selected stay at 1.
    open(rows, 0, 5, "1");
    EXPECT_EQ(text(3, left_edge, 20), cp437("│(none available)  │"));
    EXPECT_EQ(attrs(3, left_edge, 20), "r" + std::string(16, 'c') + "rrr");

    EXPECT_EQ(run({key::down, key::end, key::pgdn, typed('1')}), key::enter);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(selected, 1);
    // While the list is focused the message takes 'H' and both edges take 'c', with the cursor at
    // the first text column; afterwards it is back at rest.
    EXPECT_EQ(attrs(frames()[0].cells, 3, left_edge, 20), "c" + std::string(16, 'H') + "rrc");
    EXPECT_EQ(frames().back().cursor.row, 3);
    EXPECT_EQ(frames().back().cursor.column, text_column);
    EXPECT_EQ(attrs(3, left_edge, 20), "r" + std::string(16, 'c') + "rrr");
}

TEST_F(ListBoxTest, UnavailableListShowsNothingAndHidesTheCursor) {
    const std::vector<std::string> rows;
    // With a count of -1 the list is blank between its edges and keys are ignored. The cursor is
    // hidden in every frame, and after the loop it is back to the adapter's insert shape.
    open(rows, -1, 5);
    for (int y = 3; y < 8; ++y) EXPECT_EQ(text(y, left_edge, 20), cp437("│                  │")) << "row " << y;

    EXPECT_EQ(run({key::end, key::pgdn, key::down, typed('1')}), key::enter);
    for (const frame& f : frames()) EXPECT_EQ(f.cursor.shape, cursor_hidden);
    EXPECT_EQ(video_cursor.shape, video_data[video_adapter].insert_cursor);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(text(3, left_edge, 20), cp437("│                  │"));
}

TEST_F(ListBoxTest, RecreatedListComesBackAtTheSamePlace) {
    const auto rows = numbered_rows(100);
    open(rows, 100, 9);
    // PgDn, PgDn and Down leave start 17 and selected 18; '0' matches no row, since every row
    // begins with "row".
    run({key::pgdn, key::pgdn, key::down, typed('0')});  // type-ahead is forgotten
    std::vector<std::string> before;
    for (int y = list_row; y < list_row + 9; ++y) before.push_back(text(y, left_edge, 20));

    // Removing the list returns its cells to blanks with '.' attributes.
    close();
    EXPECT_EQ(text(list_row, left_edge, 20), std::string(20, ' '));
    EXPECT_EQ(attrs(list_row, left_edge, 20), std::string(20, '.'));

    // Opening again with the same start and selected fields redraws exactly the rows seen before.
    open(rows, 100, 9);
    for (int y = list_row; y < list_row + 9; ++y) EXPECT_EQ(text(y, left_edge, 20), before[y - list_row]);
    EXPECT_EQ(start, 17);
    EXPECT_EQ(selected, 18);
    EXPECT_EQ(text(list_row + 1, left_edge, 8), cp437("►row 018"));
}

TEST_F(ListBoxTest, PutListRedrawsRowsChangedByTheCaller) {
    std::vector<std::string> rows = numbered_rows(5);
    open(rows, 5, 5);
    rows[1] = "changed";
    // put_list gets the text column and the text width rather than the list's edges, with 2 as the
    // selected row. It still draws the marker one column left, on the left edge, and shows the
    // caller's new text in 'c'.
    put_list(list_row, text_column, 5, list_width - 2, rows.data(), 5, start, 2);
    EXPECT_EQ(text(3, left_edge, 9), cp437("│row 001 "));
    EXPECT_EQ(text(4, left_edge, 9), cp437("►changed "));
    EXPECT_EQ(attrs(4, left_edge, 19), std::string(19, 'c'));
}

}  // namespace
}  // namespace eep::test
