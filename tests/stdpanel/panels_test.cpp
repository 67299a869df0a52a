/*
 * Tests the confirmation and error panels by scripting keys into a camera_keyboard, running the
 * panel, and checking the answer it returns, the rows the keyboard captured while the panel
 * waited, the links sent to the help hook, the recorded sounds, and that the screen afterwards
 * matches the snapshot in before. Every test installs its keyboard with set_keyboard before
 * calling a panel, and expects the panel to read exactly the scripted keys.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cua/dialog.h"
#include "cua/help_hook.h"
#include "cua/screen.h"
#include "panel_fixture.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "stdpanel/confirm.h"
#include "stdpanel/error.h"
#include "support/keys.h"
#include "support/recorders.h"
#include "support/screen_text.h"

namespace eep::test {
namespace {

// Every link the panel hands to the help hook, in order; cleared in SetUp so that each test sees
// only its own.
std::vector<std::string> help_links;
void record_help(std::string_view link) { help_links.emplace_back(link); }

class Panels : public panel_test {
protected:
    void SetUp() override {
        panel_test::SetUp();
        set_help_hook(record_help);
        help_links.clear();
        // Taken after the fixture's set-up and the hook are in place, so same_screen compares
        // against the plain desktop pattern.
        before = video_buffer;
    }
    // A key left unread means the panel closed sooner than the script expected.
    int ask(std::string_view question, std::initializer_list<key_code> keys) {
        keyboard = camera_keyboard(keys);
        set_keyboard(&keyboard);
        int answer = confirmation_panel(8, question);
        EXPECT_EQ(keyboard.remaining(), 0u);
        return answer;
    }
};

TEST_F(Panels, ConfirmationAnswers) {
    struct case_ {
        const char* name;
        std::vector<key_code> keys;
        int answer;
    };
    // For example, "Shift-Tab from Yes reaches Help, Tab wraps to Yes": Shift-Tab moves focus back
    // from Yes to Help, Tab wraps forward to Yes, and Enter answers 1.
    const case_ cases[] = {
        {"Enter on Yes", {key::enter}, 1},
        {"Space on Yes", {key::space}, 1},
        {"Tab then Enter is No", {key::tab, key::enter}, 0},
        {"y from any button", {key::tab, typed('y')}, 1},
        {"Alt-Y", {alt('y')}, 1},
        {"N shifted", {typed('N')}, 0},
        {"Alt-N", {alt('n')}, 0},
        {"Esc", {key::esc}, 0},
        {"Shift-Tab from Yes reaches Help, Tab wraps to Yes", {key::shift_tab, key::tab, key::enter}, 1},
        {"grey Right moves like Tab", {key::grey_right, key::enter}, 0},
        {"other keys are ignored", {key::f10, typed('a'), key::enter}, 1},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh keyboard for each case, so that no key left by one case reaches the next.
        keyboard = camera_keyboard();
        for (key_code k : c.keys) keyboard.push(k);
        set_keyboard(&keyboard);
        EXPECT_EQ(confirmation_panel(8, "Blank Channel?"), c.answer);
        EXPECT_EQ(keyboard.remaining(), 0u);
        EXPECT_TRUE(same_screen(video_buffer, before)) << "the panel gives back what it covered";
    }
}

TEST_F(Panels, NarrowestConfirmationLayout) {
    ask("", {key::esc});
    // A dialog of 27 columns at column 26; buttons at dialog columns 3, 10 and 16.
    const std::string& top = keyboard.rows[8];
    EXPECT_NE(top.substr(26, 27).find("CONFIRMATION"), std::string::npos);
    // Just left of the dialog, the desktop pattern is still showing.
    EXPECT_EQ(top[25], '\xB0');
    EXPECT_EQ(keyboard.rows[11].substr(26 + 3, 5), " Yes ");
    EXPECT_EQ(keyboard.rows[11].substr(26 + 10, 4), " No ");
    EXPECT_EQ(keyboard.rows[11].substr(26 + 16, 8), "Help<F1>");
}

TEST_F(Panels, LongQuestionIsCutButHelpGetsItWhole) {
    std::string question(70, 'q');
    question.replace(0, 5, "Start");
    // F1 asks for help without closing the panel; Esc then answers.
    ask(question, {key::f1, key::esc});
    // w = 68: a dialog of 70 columns at column 5 showing 68 characters.
    EXPECT_EQ(keyboard.rows[9][5], '\xB3');
    // Only the first 68 of the 70 characters are shown; the link at the end still carries all 70.
    EXPECT_EQ(keyboard.rows[9].substr(6, 68), question.substr(0, 68));
    EXPECT_EQ(keyboard.rows[9][74], '\xBA');
    ASSERT_EQ(help_links.size(), 1u);
    EXPECT_EQ(help_links[0], "CONFIRM%" + question);
}

TEST_F(Panels, HelpButtonKeepsThePanelOpen) {
    // Tab, Tab moves the focus to Help, and Enter records one link and keeps the panel open; Tab
    // wraps to Yes and Enter answers 1.
    EXPECT_EQ(ask("File Exists.  Overwrite?", {key::tab, key::tab, key::enter, key::tab, key::enter}), 1);
    ASSERT_EQ(help_links.size(), 1u);
    EXPECT_EQ(help_links[0], "CONFIRM%File Exists.  Overwrite?");
}

// Pastes the keys when the program first waits, as when the user pastes
// into the panel on the screen; the typed keys of the script come after.
class paste_on_first_wait : public camera_keyboard {
public:
    paste_on_first_wait(std::vector<key_code> paste, std::initializer_list<key_code> typed)
        : paste_(std::move(paste)), typed_(typed) {}
    // The pasted and typed keys are queued only on the first read, so they arrive after the panel
    // has opened and started waiting.
    key_code read_key() override {
        if (!arrived_) {
            arrived_ = true;
            for (key_code k : paste_) push_pasted(k);
            for (key_code k : typed_) push(k);
        }
        return camera_keyboard::read_key();
    }

private:
    std::vector<key_code> paste_;
    std::vector<key_code> typed_;
    bool arrived_ = false;
};

const std::vector<key_code> pasted_yes = {typed('y'), typed('e'), typed('s')};

TEST_F(Panels, APasteIsDroppedWhenAPanelOpensAndWhenItCloses) {
    // Pasted before the panel opened: meant for what was there before.
    keyboard = camera_keyboard{};
    for (key_code k : pasted_yes) keyboard.push_pasted(k);
    keyboard.push(key::esc);
    set_keyboard(&keyboard);
    // The pasted y, e and s predate the panel, so they are dropped and the typed Esc answers 0.
    EXPECT_EQ(confirmation_panel(8, "Blank Channel?"), 0) << "the typed Esc answers";
    EXPECT_EQ(keyboard.remaining(), 0u);

    // Pasted into the panel: its y answers, the rest goes with the panel;
    // a key typed after the paste stays.
    paste_on_first_wait pasting(pasted_yes, {key::f10});
    set_keyboard(&pasting);
    EXPECT_EQ(confirmation_panel(8, "Blank Channel?"), 1);
    // The pasted y answers 1, e and s are dropped as the panel closes, and only the typed F10 is
    // left for the next reader.
    EXPECT_EQ(pasting.remaining(), 1u);
    EXPECT_EQ(read_key(), key::f10);
}

TEST_F(Panels, OnlyATypedKeyClosesTheErrorPanel) {
    // Each message of a long paste would otherwise beep and vanish unread.
    keyboard = camera_keyboard{};
    for (key_code k : pasted_yes) keyboard.push_pasted(k);
    keyboard.push(key::enter);
    set_keyboard(&keyboard);
    error_panel("Oops!");
    EXPECT_EQ(keyboard.remaining(), 0u);
    // The pasted keys are skipped without closing the panel, so the text is still on screen when
    // the typed Enter arrives.
    EXPECT_EQ(keyboard.rows[10].substr(25, 5), "Oops!") << "shown while waiting for the typed key";
}

TEST_F(Panels, ErrorPanelLayoutAndBeep) {
    keyboard = camera_keyboard{key::esc};
    set_keyboard(&keyboard);
    error_panel("Oops!");
    // A 5-character text opens a 31-column window at column 24.
    EXPECT_NE(keyboard.rows[9].substr(24, 31).find("ERROR"), std::string::npos);
    EXPECT_EQ(keyboard.rows[9][23], '\xB0');
    EXPECT_EQ(keyboard.rows[10].substr(25, 5), "Oops!");
    EXPECT_NE(keyboard.rows[11].find("<Press ANY key to continue>"), std::string::npos);
    // After the panel closes, the cell that held its text has the desktop's attribute again.
    EXPECT_EQ(screen_attr(10, 25), 0x07) << "the panel is gone";
    EXPECT_TRUE(same_screen(video_buffer, before));
    // The recorded sound events must match this sequence exactly, in this order.
    std::vector<sound_event> beep = {{'t', 100}, {'d', 250}, {'s', 0}};
    EXPECT_EQ(sound.events, beep);
}

TEST_F(Panels, ErrorPanelIsSilentWithoutBeeps) {
    beep_errors = 0;
    keyboard = camera_keyboard{key::f10};
    set_keyboard(&keyboard);
    error_panel("Cannot Open File For Output");
    EXPECT_TRUE(sound.events.empty());
    EXPECT_EQ(keyboard.remaining(), 0u);
}

TEST_F(Panels, ErrorPanelCutsLongTexts) {
    keyboard = camera_keyboard{key::enter};
    set_keyboard(&keyboard);
    error_panel(std::string(100, 'x'));
    // 68 characters in a 70-column window at column 5.
    EXPECT_EQ(keyboard.rows[10].substr(6, 68), std::string(68, 'x'));
    // Column 74 is the window's right border, so no 69th x is drawn there.
    EXPECT_NE(keyboard.rows[10][74], 'x');
}

}  // namespace
}  // namespace eep::test
