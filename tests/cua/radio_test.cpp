/*
 * Tests a radio button set inside a dialog. create_radioset draws every choice in parentheses,
 * marks the one that chosen points to and returns a set placed in screen coordinates.
 * dialog_radioset moves the focus and the mark with cursor keys until a key from the dialog's key
 * list ends it, then writes the focused choice back through chosen. Each test removes its set
 * before TearDown removes the dialog.
 */
#include "cua/radio.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {


// Three choices in a 3 x 20 area at relative (2, 3) of a dialog framed at
// (5, 10), so the area starts on screen row 7, column 13: COM1 and COM2 one
// under the other, None beside COM1 from column 23.
class RadioTest : public keyloop_test {
protected:
    void SetUp() override {
        keyloop_test::SetUp();
        // The dialog is built from key_list, so Esc, Tab, Shift-Tab, F1 and Alt-N end
        // dialog_radioset and are returned.
        dialog = create_dialog(5, 10, 10, 40, "TEST", key_list.data(), static_cast<int>(key_list.size()));
    }
    void TearDown() override {
        remove_dialog(dialog);
        keyloop_test::TearDown();
    }

    Radioset create(int* chosen) { return create_radioset(dialog, 2, 3, 3, 20, choices, 3, chosen); }

    const std::vector<key_code> key_list{key::esc, key::tab, key::shift_tab, key::f1, alt('n')};
    // Rows and columns are 1-based inside the area: COM1 at (1, 1), COM2 at (2, 1) and None at (1,
    // 11), which appears from screen column 13 + 10 = 23.
    radio_handle choices[3] = {{1, 1, "COM|1|"}, {2, 1, "COM|2|"}, {1, 11, "|N|one"}};
    Dialog dialog = nullptr;
};

TEST_F(RadioTest, CreateFillsAreaAndBulletsTheChosenItem) {
    int chosen = 3;
    Radioset set = create(&chosen);
    // Columns 12 and 33, just outside the 20-column area, keep 't', while the area takes 'r' and
    // its hot letters 'c'.
    EXPECT_EQ(set->y, 7);
    EXPECT_EQ(set->x, 13);
    EXPECT_EQ(text(7, 12, 22), " ( ) COM1  (\x07) None   ");
    EXPECT_EQ(attrs(7, 12, 22), "trrrrrrrcrrrrrrcrrrrrt");
    EXPECT_EQ(text(8, 12, 22), " ( ) COM2             ");
    EXPECT_EQ(attrs(8, 12, 22), "trrrrrrrcrrrrrrrrrrrrt");
    EXPECT_EQ(text(9, 12, 22), std::string(22, ' '));
    EXPECT_EQ(attrs(9, 12, 22), "trrrrrrrrrrrrrrrrrrrrt");
    remove_radioset(set);
}

TEST_F(RadioTest, KeysMoveTheChoiceAndCriticalKeysLeave) {
    struct key_case {
        const char* name;
        int start;
        std::vector<key_code> keys;
        int chosen;
        key_code returned;
    };
    const key_case cases[] = {
        {"Space moves on", 1, {key::space, key::tab}, 2, key::tab},
        {"Down moves on", 1, {key::down, key::tab}, 2, key::tab},
        {"grey Right moves on", 2, {key::grey_right, key::tab}, 3, key::tab},
        {"Down after the last gives the first", 3, {key::down, key::tab}, 1, key::tab},
        {"Space after the last gives the first", 3, {key::space, key::esc}, 1, key::esc},
        {"Up before the first gives the last", 1, {key::up, key::tab}, 3, key::tab},
        {"grey Left moves back", 3, {key::grey_left, key::shift_tab}, 2, key::shift_tab},
        {"Left twice wraps", 2, {key::left, key::left, key::tab}, 3, key::tab},
        {"grey Down and grey Up", 1, {key::grey_down, key::grey_down, key::grey_up, key::f1}, 2, key::f1},
        {"listed hot letter leaves unmoved", 2, {typed('n')}, 2, alt('n')},
        {"listed Alt-letter leaves unmoved", 3, {alt('n')}, 3, alt('n')},
        {"unlisted letter ignored", 2, {typed('x'), key::tab}, 2, key::tab},
        {"digit ignored", 2, {typed('2'), key::tab}, 2, key::tab},
        {"Enter ignored", 2, {key::enter, key::tab}, 2, key::tab},
        {"nothing chosen focuses the first", 0, {key::tab}, 1, key::tab},
        {"chosen past the end focuses the first", 7, {key::down, key::tab}, 2, key::tab},
    };
    // From 3, Down wraps to 1, and from 1, Up wraps to 3. Typed 'n', None's hot letter, returns
    // Alt-N and leaves the choice unmoved. A chosen value of 0 or 7, outside 1-3, focuses the
    // first choice, so Tab alone writes back 1 and Down gives 2.
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        int chosen = c.start;
        Radioset set = create(&chosen);
        script({});
        for (key_code k : c.keys) keyboard.push(k);
        EXPECT_EQ(dialog_radioset(set), c.returned);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(keyboard.remaining(), 0u);
        remove_radioset(set);
    }
}

TEST_F(RadioTest, BulletAndFocusFollowTheCursor) {
    int chosen = 1;
    Radioset set = create(&chosen);
    script({key::down, key::grey_right, key::tab});
    dialog_radioset(set);

    struct waiting_case {
        int row, column;  // cursor, inside the parentheses
        const char* row7;
        const char* row7_attrs;
        const char* row8;
        const char* row8_attrs;
    };
    const waiting_case waits[] = {
        {7, 14, "(\x07) COM1  ( ) None", "SSSrSSScrrrrrrcrrr", "( ) COM2", "rrrrrrrc"},
        {8, 14, "( ) COM1  ( ) None", "rrrrrrrcrrrrrrcrrr", "(\x07) COM2", "SSSrSSSc"},
        {7, 24, "( ) COM1  (\x07) None", "rrrrrrrcrrSSSrcSSS", "( ) COM2", "rrrrrrrc"},
    };
    // One frame per awaited key: Down, grey Right, Tab. The cursor sits inside the focused
    // choice's parentheses, at column 14 for COM1 and 13 + 10 + 1 = 24 for None. The focused
    // choice takes 'S' while its hot letter keeps 'c'.
    ASSERT_EQ(frames().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const frame& f = frames()[i];
        EXPECT_EQ(f.cursor.row, waits[i].row);
        EXPECT_EQ(f.cursor.column, waits[i].column);
        EXPECT_EQ(text(f.cells, 7, 13, 18), waits[i].row7);
        EXPECT_EQ(attrs(f.cells, 7, 13, 18), waits[i].row7_attrs);
        EXPECT_EQ(text(f.cells, 8, 13, 8), waits[i].row8);
        EXPECT_EQ(attrs(f.cells, 8, 13, 8), waits[i].row8_attrs);
    }

    // Leaving shows every choice at rest, the bullet where the focus was.
    EXPECT_EQ(chosen, 3);
    // After the loop the mark stays on None and every choice is back to 'r'.
    EXPECT_EQ(text(7, 13, 18), "( ) COM1  (\x07) None");
    EXPECT_EQ(attrs(7, 13, 18), "rrrrrrrcrrrrrrcrrr");
    remove_radioset(set);
}

TEST_F(RadioTest, KeySummaryOnRowTwentyFour) {
    int chosen = 1;
    Radioset set = create(&chosen);
    script({key::tab});
    dialog_radioset(set);
    // The 13 characters of "RADIO BUTTON:" take 'N' and the rest of the summary takes 'l'.
    const frame& f = frames().at(0);
    EXPECT_EQ(text(f.cells, 24, 0, 80),
              "RADIO BUTTON: Next field<TAB>, Previous<ShftTAB>, Next selection<Spacebar> <\x18\x19> ");
    EXPECT_EQ(attrs(f.cells, 24, 0, 16), "NNNNNNNNNNNNNlll");
    remove_radioset(set);
}

}  // namespace
}  // namespace eep::test
