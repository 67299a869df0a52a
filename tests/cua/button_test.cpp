/*
 * Tests the push-button control inside one dialog: its drawing with a shadow, the key loop that
 * dialog_button runs, the focused face and key summary on row 24 while it waits, and pushing,
 * pulling and greying. The dialog is created with key_list as the keys that end the loop.
 * keyloop_test scripts the keys and records a frame for each key read, and the tests inspect
 * frames and the live screen through text and the attrs letters.
 */
#include "cua/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {


// A panel with one OK button: the dialog's frame is at (5, 10), so the
// button's face at relative (3, 5) is on screen row 8 from column 15.
class ButtonTest : public keyloop_test {
protected:
    void SetUp() override {
        keyloop_test::SetUp();
        // key_list becomes the dialog's key list; dialog_button returns only those keys, the
        // selection keys and the arrow keys.
        dialog = create_dialog(5, 10, 10, 40, "TEST", key_list.data(), static_cast<int>(key_list.size()));
        button = create_button(dialog, 3, 5, "OK|<ENTER>|");
    }
    void TearDown() override {
        // Removed in the reverse order of creation, the button before the dialog it sits on.
        remove_button(button);
        remove_dialog(dialog);
        keyloop_test::TearDown();
    }

    // Alt-Y is listed, so a plain y or Y is taken as Alt-Y; the digit 1 is listed and comes back
    // as itself.
    const std::vector<key_code> key_list{key::esc, key::tab, key::shift_tab, key::f1, alt('y'), typed('1')};
    Dialog dialog = nullptr;
    Button button = nullptr;
};

TEST_F(ButtonTest, CreateDrawsFaceAndShadowAtDialogPosition) {
    EXPECT_EQ(button->y, 8);
    EXPECT_EQ(button->x, 15);
    // The label's bars do not show. The face runs from column 15 to 23 with the shadow character
    // at 24, and the shadow row below is shifted one column right.
    EXPECT_EQ(text(8, 14, 12), " OK<ENTER>\xDC ");
    EXPECT_EQ(attrs(8, 14, 12), "tnnkkkkkkkst");
    EXPECT_EQ(text(9, 14, 12), "  \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF ");
    EXPECT_EQ(attrs(9, 14, 12), "ttssssssssst");
}

TEST_F(ButtonTest, KeyLoopEndsOnItsOwnAndCriticalKeysOnly) {
    struct key_case {
        const char* name;
        std::vector<key_code> keys;
        key_code returned;
    };
    const key_case cases[] = {
        {"Enter selects", {key::enter}, key::space},
        {"keypad Enter selects", {key::keypad_enter}, key::space},
        {"Space selects", {key::space}, key::space},
        {"y is Alt-Y", {typed('y')}, alt('y')},
        {"Y is Alt-Y", {typed('Y')}, alt('y')},
        {"Alt-Y", {alt('y')}, alt('y')},
        {"unlisted letter ignored", {typed('x'), key::tab}, key::tab},
        {"unlisted Alt-letter ignored", {alt('x'), key::shift_tab}, key::shift_tab},
        {"listed digit stays a digit", {typed('1')}, typed('1')},
        {"unlisted digit ignored", {typed('2'), key::esc}, key::esc},
        {"unlisted function key ignored", {key::f2, key::f1}, key::f1},
        {"Left", {key::left}, key::left},
        {"grey Right", {key::grey_right}, key::grey_right},
        {"Up", {key::up}, key::up},
        {"grey Down", {key::grey_down}, key::grey_down},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty script followed by the pushes makes the case's keys the only input.
        script({});
        for (key_code k : c.keys) keyboard.push(k);
        // Enter, keypad Enter and Space all come back as Space, while the arrows come back
        // unchanged.
        EXPECT_EQ(dialog_button(button), c.returned);
        EXPECT_EQ(keyboard.remaining(), 0u);
        // One frame per key read, so an ignored key is still waited for and drawn.
        EXPECT_EQ(frames().size(), c.keys.size());
    }
}

TEST_F(ButtonTest, FocusedFaceAndKeySummaryWhileWaiting) {
    script({key::tab});
    dialog_button(button);

    // The first frame is the screen while the Tab was awaited.
    const frame& waiting = frames().at(0);
    EXPECT_EQ(attrs(waiting.cells, 8, 14, 12), "tHHHHHHHHHst");
    EXPECT_EQ(text(waiting.cells, 8, 15, 10), "OK<ENTER>\xDC");
    // The cursor stands on the first cell of the face.
    EXPECT_EQ(waiting.cursor.row, 8);
    EXPECT_EQ(waiting.cursor.column, 15);
    EXPECT_EQ(text(waiting.cells, 24, 0, 80),
              "BUTTON: Next field<TAB>, Previous<ShftTAB>, Select<Spacebar>                    ");
    EXPECT_EQ(attrs(waiting.cells, 24, 0, 10), "NNNNNNNlll");
    EXPECT_EQ(attrs(waiting.cells, 24, 70, 10), "llllllllll");

    // Afterwards the face has its normal colours again.
    EXPECT_EQ(attrs(8, 14, 12), "tnnkkkkkkkst");
}

TEST_F(ButtonTest, NoKeySummaryWithoutHelpLine) {
    // With the help line off, row 24 stays blank during the wait.
    is_help_line = 0;
    script({key::space});
    dialog_button(button);
    EXPECT_EQ(text(frames().at(0).cells, 24, 0, 80), std::string(80, ' '));
}

TEST_F(ButtonTest, PushMovesFaceOntoShadowAndPullPutsItBack) {
    // The face moves one column right into the shadow's place, all in one attribute, and the
    // shadow row is cleared; pull_button then restores the first drawing exactly.
    push_button(button);
    EXPECT_EQ(text(8, 14, 12), "  OK<ENTER> ");
    EXPECT_EQ(attrs(8, 14, 12), "ttHHHHHHHHHt");
    EXPECT_EQ(text(9, 14, 12), std::string(12, ' '));
    EXPECT_EQ(attrs(9, 14, 12), "tttttttttttt");

    pull_button(button);
    EXPECT_EQ(text(8, 14, 12), " OK<ENTER>\xDC ");
    EXPECT_EQ(attrs(8, 14, 12), "tnnkkkkkkkst");
    EXPECT_EQ(text(9, 14, 12), "  \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF ");
    EXPECT_EQ(attrs(9, 14, 12), "ttssssssssst");
}

TEST_F(ButtonTest, SkippedFaceIsGreyedWholly) {
    skip_button(button);
    EXPECT_EQ(text(8, 14, 12), " OK<ENTER>\xDC ");
    // Every face cell, both label parts included, takes one greyed attribute, while the shadow
    // keeps its own.
    EXPECT_EQ(attrs(8, 14, 12), "txxxxxxxxxst");
}

}  // namespace
}  // namespace eep::test
