/*
 * Tests history_handle, the newest-first list that add_history keeps, and history_panel, the modal
 * picker that copies a chosen entry into the caller's text and returns 1, or returns 0 and leaves
 * the text alone. HistoryPanelTest installs record_help as the help hook and runs the panel on a
 * scripted key queue, asserting that every scripted key was consumed. HistoryFieldTest puts the
 * panel behind a string field's Down key inside a dialog, so the panel runs nested in a field's
 * own key loop.
 */
#include "cua/history.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cua/help_hook.h"
#include "cua/string_field.h"
#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {

struct add_case {
    const char* name;
    std::vector<const char*> added;
    // Expected entries, newest first, together with the longest length ever added.
    std::vector<std::string> list;  // newest first
    int max_strlen;
};

// add_history skips a text only when it equals the current newest entry, compared with case.
// max_strlen keeps the longest length seen, even after that entry is no longer the newest.
TEST(HistoryTest, AddKeepsNewestFirstWithoutRepeatingTheNewest) {
    const add_case cases[] = {
        {"nothing added", {}, {}, 0},
        {"one entry", {"A"}, {"A"}, 1},
        {"same text twice in a row", {"A", "A"}, {"A"}, 1},
        {"older equal entry is kept", {"A", "B", "A"}, {"A", "B", "A"}, 1},
        {"case counts", {"a", "A"}, {"A", "a"}, 1},
        {"longest ever counts", {"LONGER", "S"}, {"S", "LONGER"}, 6},
        {"empty text is an entry", {"", "X", ""}, {"", "X", ""}, 1},
    };
    for (const add_case& c : cases) {
        SCOPED_TRACE(c.name);
        history_handle history;
        for (const char* text : c.added) add_history(&history, text);
        EXPECT_EQ(history.list, c.list);
        EXPECT_EQ(history.count, static_cast<int>(c.list.size()));
        EXPECT_EQ(history.max_strlen, c.max_strlen);
    }
}

// What the help hook saw: the links it was called with and the Help
// button's row at that moment.
std::vector<std::string> help_links;
std::vector<std::string> help_button_rows;
int help_button_row = 0;

void record_help(std::string_view link) {
    help_links.emplace_back(link);
    // The button row is read while help runs, so the pressed look can be checked after the panel
    // has closed.
    help_button_rows.push_back(screen_row_text(help_button_row));
}

class HistoryPanelTest : public keyloop_test {
protected:
    void SetUp() override {
        keyloop_test::SetUp();
        help_links.clear();
        help_button_rows.clear();
        set_help_hook(record_help);
    }

    void add(std::initializer_list<const char*> texts) {
        for (const char* text : texts) add_history(&history, text);
    }
    int run(std::string& field, int field_size, const std::vector<key_code>& keys) {
        script({});
        for (key_code k : keys) keyboard.push(k);
        int result = history_panel(field, field_size, &history);
        // A leftover key would mean the panel closed earlier than the case expects.
        EXPECT_EQ(keyboard.remaining(), 0u);
        return result;
    }

    history_handle history;

};

// Three short entries give the narrowest panel: list width 32 + 1, three
// rows, the dialog's frame at (7, 21), 8 rows by 35 columns.
TEST_F(HistoryPanelTest, ShortHistoryLayout) {
    // Added oldest first, so the newest, 145.5000, heads the list and is the initial selection.
    add({"3.5000", "7.0500", "145.5000"});
    std::string field = "OLD";
    run(field, 8, {key::esc});

    const frame& waiting = frames().at(0);
    const std::string edge(13, '\xC4');
    EXPECT_EQ(text(waiting.cells, 7, 21, 35), "\xDA" + edge + "HISTORY" + edge + "\xB7");
    EXPECT_EQ(text(waiting.cells, 8, 22, 33), "\x10" "145.5000" + std::string(23, ' ') + "\xB3");
    EXPECT_EQ(text(waiting.cells, 9, 22, 33), "\xB3" "7.0500" + std::string(25, ' ') + "\xB3");
    EXPECT_EQ(text(waiting.cells, 10, 22, 33), "\xB3" "3.5000" + std::string(25, ' ') + "\xB3");
    EXPECT_EQ(text(waiting.cells, 12, 22, 9), "OK<ENTER>");
    EXPECT_EQ(text(waiting.cells, 12, 34, 11), "Cancel<ESC>");
    EXPECT_EQ(text(waiting.cells, 12, 47, 8), "Help<F1>");
    EXPECT_EQ(text(waiting.cells, 14, 21, 2), "\xD4\xCD");
    // The cursor is on the selected row, one column inside the list's edge.
    EXPECT_EQ(waiting.cursor.row, 8);
    EXPECT_EQ(waiting.cursor.column, 23);
}

TEST_F(HistoryPanelTest, LongHistoryShowsFourteenRowsAndScrollBar) {
    for (int i = 1; i <= 20; ++i) add_history(&history, "ENTRY " + std::to_string(i));
    std::string field;
    // With 20 entries only 14 rows show. The taller panel moves the frame up to row 2, and the
    // scroll arrows appear at column 54.
    run(field, 20, {key::esc});

    // Fourteen rows from row 3 under a frame at (2, 21).
    const frame& waiting = frames().at(0);
    EXPECT_EQ(text(waiting.cells, 2, 35, 7), "HISTORY");
    EXPECT_EQ(text(waiting.cells, 3, 23, 8), "ENTRY 20");
    EXPECT_EQ(text(waiting.cells, 16, 23, 8), "ENTRY 7 ");
    EXPECT_EQ(text(waiting.cells, 3, 54, 1), "\x18");
    EXPECT_EQ(text(waiting.cells, 16, 54, 1), "\x19");
    EXPECT_EQ(text(waiting.cells, 18, 22, 9), "OK<ENTER>");
    EXPECT_EQ(text(waiting.cells, 20, 21, 1), "\xD4");
}

// w is one more than the longest entry, kept between 32 and 66, as the table shows (31 gives 32,
// 70 gives 66). The dialog moves left as w grows.
TEST_F(HistoryPanelTest, WidthFollowsLongestEntryFromThirtyTwoToSixtySix) {
    struct width_case {
        int length;  // of the longest entry
        int w;
        int frame_x;
    };
    const width_case cases[] = {{31, 32, 21}, {32, 33, 21}, {40, 41, 17}, {65, 66, 4}, {70, 66, 4}};
    for (const width_case& c : cases) {
        SCOPED_TRACE(c.length);
        // The history is emptied each case so that the long entry and "SHORT" are the only two
        // entries.
        history = {};
        std::string long_entry(static_cast<std::size_t>(c.length), 'W');
        add({long_entry.c_str(), "SHORT"});
        std::string field;
        EXPECT_EQ(run(field, 80, {key::down, key::enter}), 1);
        // The whole entry is copied even where the list cuts it.
        EXPECT_EQ(field, long_entry);

        // Two rows: the frame is on row 8, w + 3 columns wide; the older
        // entry's row shows w - 1 characters between the list's edges.
        const frame& waiting = frames().at(0);
        EXPECT_EQ(text(waiting.cells, 8, c.frame_x, 1), "\xDA");
        EXPECT_EQ(text(waiting.cells, 8, c.frame_x + c.w + 2, 1), "\xB7");
        std::string shown = long_entry.substr(0, static_cast<std::size_t>(c.w - 1));
        shown.resize(static_cast<std::size_t>(c.w - 1), ' ');
        EXPECT_EQ(text(waiting.cells, 10, c.frame_x + 1, c.w + 1), "\xB3" + shown + "\xB3");
        // The buttons are shifted right from their narrowest-panel place by (w - 32) / 2.
        EXPECT_EQ(text(waiting.cells, 12, c.frame_x + (c.w - 32) / 2 + 1, 9), "OK<ENTER>");
    }
}

TEST_F(HistoryPanelTest, EmptyHistoryOffersNothing) {
    std::string field = "OLD";
    // With nothing to offer, Enter returns 0 and the text keeps "OLD".
    EXPECT_EQ(run(field, 8, {key::enter}), 0);
    EXPECT_EQ(field, "OLD");
    EXPECT_EQ(text(frames().at(0).cells, 9, 23, 16), "(none available)");

    script({key::enter});
    // A null handle is treated like an empty history.
    EXPECT_EQ(history_panel(field, 8, nullptr), 0);
    EXPECT_EQ(field, "OLD");
}

struct choice_case {
    const char* name;
    std::vector<key_code> keys;
    int field_size;
    int result;
    const char* field;
    int help_calls;
};

// Tab cycles list, OK, Cancel, Help and back to the list. The arrow keys move between buttons and
// wrap at either end. Enter or Space acts on the focused button, and Enter in the list takes the
// selection. Help calls the hook and leaves the panel open.
TEST_F(HistoryPanelTest, ChoosingAnEntry) {
    const choice_case cases[] = {
        {"Enter takes the newest", {key::enter}, 8, 1, "145.5000", 0},
        {"keypad Enter takes the selection", {key::down, key::keypad_enter}, 8, 1, "7.0500", 0},
        {"Down moves to older entries", {key::down, key::down, key::down, key::enter}, 8, 1, "3.5000", 0},
        {"copy is cut to the field size", {key::enter}, 3, 1, "145", 0},
        {"Esc leaves the text", {key::down, key::esc}, 8, 0, "OLD", 0},
        {"OK with Enter", {key::down, key::tab, key::enter}, 8, 1, "7.0500", 0},
        {"OK with Space", {key::tab, key::space}, 8, 1, "145.5000", 0},
        {"Cancel with Space", {key::tab, key::tab, key::space}, 8, 0, "OLD", 0},
        {"Right from OK is Cancel", {key::tab, key::right, key::space}, 8, 0, "OLD", 0},
        {"Left from OK wraps to Help", {key::tab, key::grey_left, key::space, key::esc}, 8, 0, "OLD", 1},
        {"Down from Help wraps to OK", {key::tab, key::left, key::down, key::space}, 8, 1, "145.5000", 0},
        {"Up from Help is Cancel", {key::shift_tab, key::grey_up, key::enter}, 8, 0, "OLD", 0},
        {"Tab after Help returns to list", {key::tab, key::tab, key::tab, key::tab, key::down, key::enter}, 8, 1,
         "7.0500", 0},
        {"Shift-Tab from list reaches Help", {key::shift_tab, key::enter, key::esc}, 8, 0, "OLD", 1},
        {"F1 in the list asks for help", {key::f1, key::f1, key::down, key::enter}, 8, 1, "7.0500", 2},
    };
    // Entries are added once; every case opens a fresh panel over the same three, with the newest
    // selected.
    add({"3.5000", "7.0500", "145.5000"});
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.name);
        help_links.clear();
        std::string field = "OLD";
        EXPECT_EQ(run(field, c.field_size, c.keys), c.result);
        EXPECT_EQ(field, c.field);
        // The hook is called once per Help press or F1, each time with an empty link.
        EXPECT_EQ(help_links, std::vector<std::string>(static_cast<std::size_t>(c.help_calls), ""));
    }
}

TEST_F(HistoryPanelTest, HelpButtonIsPressedWhileHelpRuns) {
    add({"145.5000"});
    help_button_row = 8 + 3;  // one row: the frame is at (8, 21), the buttons on row h + 2 = 3
    std::string field;
    run(field, 8, {key::f1, key::esc});

    ASSERT_EQ(help_button_rows.size(), 1u);
    // While help runs, the button text is drawn one column right of its resting place at column
    // 47.
    EXPECT_EQ(help_button_rows[0].substr(47, 10), " Help<F1> ");
    EXPECT_EQ(text(frames().back().cells, 11, 47, 9), "Help<F1>\xDC");
}

TEST_F(HistoryPanelTest, ClosingGivesBackTheScreen) {
    add({"145.5000"});
    // The screen is filled with a known character and attribute so that any cell the panel fails
    // to restore stands out.
    put_area(0, 0, 25, 80, 3, 'z', 0x1E);
    const screen_cells before = video_buffer;
    std::string field;
    run(field, 8, {key::tab, key::esc});
    for (int y = 0; y < screen_rows; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(text(y, 0, 80), text(before, y, 0, 80));
        EXPECT_EQ(attrs(y, 0, 80), attrs(before, y, 0, 80));
    }
}

// The history panel as the down-key function of a string field: the
// field's dialog frame is at (20, 0) and the field at screen (21, 2).
class HistoryFieldTest : public HistoryPanelTest {
protected:
    void SetUp() override {
        HistoryPanelTest::SetUp();
        dialog = create_dialog(20, 0, 4, 40, "FIELD", key_list.data(), static_cast<int>(key_list.size()));
        add({"3.5000", "7.0500", "145.5000"});
    }
    void TearDown() override {
        remove_dialog(dialog);
        HistoryPanelTest::TearDown();
    }

    key_code edit(std::string& field, const std::vector<key_code>& keys) {
        // Width 10 on screen and at most 8 characters, with this history and history_panel as the
        // Down-key function.
        String string = create_string(dialog, 1, 2, 10, field, 8, &history, history_panel);
        script({});
        for (key_code k : keys) keyboard.push(k);
        key_code ended = dialog_string(string);
        remove_string(string);
        EXPECT_EQ(keyboard.remaining(), 0u);
        return ended;
    }

    const std::vector<key_code> key_list{key::enter, key::esc, key::tab};
    Dialog dialog = nullptr;
};

TEST_F(HistoryFieldTest, DownChoosesAnEarlierEntry) {
    std::string field = "1.0";
    // The first Down opens the panel and the second moves to 7.0500. Enter copies it back, and Tab
    // leaves the field.
    EXPECT_EQ(edit(field, {key::down, key::down, key::enter, key::tab}), key::tab);
    EXPECT_EQ(field, "7.0500");
    // The six characters are followed by four filler cells of the 10-column field.
    EXPECT_EQ(text(21, 2, 10), "7.0500\xF9\xF9\xF9\xF9");
    // Back in the field its own keys are in force and the cursor is on its first cell.
    EXPECT_EQ(frames().back().cursor.row, 21);
    EXPECT_EQ(frames().back().cursor.column, 2);
}

TEST_F(HistoryFieldTest, EscInThePanelLeavesTheTextBeingEdited) {
    std::string field = "1.0";
    // Esc closes the panel without a copy, so the text stays "1.0" with the cursor still at its
    // end, and the typed '1' is appended.
    EXPECT_EQ(edit(field, {key::end, key::down, key::esc, typed('1'), key::enter}), key::enter);
    EXPECT_EQ(field, "1.01");
}

}  // namespace
}  // namespace eep::test
