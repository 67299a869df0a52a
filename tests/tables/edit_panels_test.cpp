// The channel, call channel and send-range edit panels, driven by scripted
// keys on the headless screen.
#include "tables/edit_panels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cua/dialog.h"
#include "cua/help_hook.h"
#include "cua/screen.h"
#include "platform/keyboard.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"
#include "tables/frequency.h"

namespace eep::test {
namespace {

using keys = std::vector<key_code>;

// Concatenates key scripts in the order given, so a script can mix typed text with single keys.
keys join(std::initializer_list<keys> parts) {
    keys all;
    for (const keys& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The screen each time the program waited for a key.
struct shot {
    std::vector<std::string> rows;
    cursor_state cursor;

    // Takes n cells of row y from column x. substr stops at the row's end if n runs past it.
    std::string at(int y, int x, std::size_t n) const { return rows[static_cast<std::size_t>(y)].substr(static_cast<std::size_t>(x), n); }
    bool shows(std::string_view text) const {
        for (const std::string& row : rows)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
    bool shows_error() const { return shows(frequency_error); }
};

// Photographs the screen before handing out each scripted key. So shots[i] is the screen the i-th
// key was pressed on, and the number of shots equals the number of keys read.
class camera_keyboard : public scripted_keyboard {
public:
    key_code read_key() override {
        shot s{{}, video_cursor};
        for (int y = 0; y < screen_rows; ++y) s.rows.push_back(screen_row_text(y));
        shots.push_back(std::move(s));
        return scripted_keyboard::read_key();
    }
    std::vector<shot> shots;
};

// Filled by the help hook with one entry per help request. SetUp and edit clear it.
std::vector<std::string> help_links;
void record_help(std::string_view link) { help_links.emplace_back(link); }

// A screen position: y is the row and x is the column, matching how cursor_state is compared in
// focus.
struct cell {
    int y;
    int x;
};

// Everything in which the three panels differ, as the user sees it.
struct panel_case {
    const char* name;
    void (*edit)();
    // Points at the table row the edit operation reads from and writes back to.
    std::string* row;
    // The accepted row with "{1}" and "{2}" for the two frequencies.
    std::string row_template;
    std::string default_frequency;
    std::string filled;  // a row the panel must start from
    std::string filled_first, filled_second;
    key_code first_jump, second_jump;
    key_code second_letter;  // typed on a button, it jumps like second_jump
    std::vector<cell> items;  // cursor cell of each focus item, in Tab order
    std::string chapter;

    int count() const { return static_cast<int>(items.size()); }
    // Items are numbered from 1 and the three buttons come last, so OK is count() - 2. For the
    // seven channel items that makes OK 5, Cancel 6 and Help 7.
    int first_button() const { return count() - 2; }
    // Fills the first "{1}" and then the first "{2}". For the channel case, accepted("003.5000",
    // "007.1000") gives the slot 5 row with those frequencies, LSB and HIGH.
    std::string accepted(std::string_view first, std::string_view second) const {
        std::string row = row_template;
        row.replace(row.find("{1}"), 3, first);
        row.replace(row.find("{2}"), 3, second);
        return row;
    }
};

// The hint text is 50 characters, and the 30 spaces pad it to the full 80-column row.
const std::string hint_line = " F1 Help  Tab Next Field  Shift-Tab Previous Field" + std::string(30, ' ');

// The channel and call panels put their items in the same cells, in Tab order: receive, send, mode
// list, power list, OK, Cancel and Help.
const std::vector<cell> channel_items = {{15, 26}, {16, 26}, {18, 23}, {18, 40}, {16, 51}, {18, 51}, {20, 51}};

const std::vector<panel_case>& panel_cases() {
    static const std::vector<panel_case> cases = {
        {"channel", [] { edit_channel(5); }, &channel_list[5], cp437("  005   │ {1} │ {2} │ LSB   │ HIGH"),
         "007.1000", cp437("  005   │ 014.2000 │ 014.2500 │ USB   │  LOW"), "014.2000", "014.2500", alt('r'), alt('s'),
         typed('s'), channel_items, "CHANNEL_EDIT"},
        {"call", [] { edit_call(); }, &call_list[0], cp437(" {1} │ {2} │ LSB   │ HIGH"), "007.1000",
         cp437(" 021.3000 │ 021.4000 │  AM   │  LOW"), "021.3000", "021.4000", alt('r'), alt('s'), typed('s'),
         channel_items, "CALL_CHANNEL"},
        {"send range", [] { edit_band(3); }, &band_list[3], cp437("  003   │ {1} │ {2}"), "000.0000",
         cp437("  003   │ 001.8000 │ 002.0000"), "001.8000", "002.0000", alt('l'), alt('h'), typed('h'),
         {{18, 32}, {19, 32}, {21, 16}, {21, 28}, {21, 42}}, "SEND_RANGE"},
    };
    return cases;
}

class EditPanels : public fresh_table_test {
protected:
    // Resets the screen, the error counters, the keyboard and the help hook, so that every test
    // starts from the same blank screen and empty tables.
    void SetUp() override {
        fresh_table_test::SetUp();
        init_tcua(0, 0);
        exploding_boxes = 0;
        beep_errors = 0;
        clear_screen(0xB0, 0x07);
        set_keyboard(&keyboard);
        set_help_hook(record_help);
        help_links.clear();
    }

    // Runs the case's edit operation over the keys, which must all be used.
    void edit(const panel_case& c, const keys& script) {
        // A new camera_keyboard replaces the old one, so shots() holds only this edit. The
        // remaining() check catches a panel that closed before using its whole script.
        keyboard = camera_keyboard{};
        for (key_code k : script) keyboard.push(k);
        help_links.clear();
        c.edit();
        EXPECT_EQ(keyboard.remaining(), 0u) << "the panel closed before its last key";
    }
    void fill(const panel_case& c) {
        *c.row = c.filled;
        is_saved = 1;
    }
    const std::vector<shot>& shots() const { return keyboard.shots; }

    // The focus item whose cell holds the cursor at a wait: 0 while the
    // cursor is hidden (the error panel), -1 anywhere else.
    static int focus(const panel_case& c, const shot& s) {
        if (s.cursor.shape == cursor_hidden) return 0;
        for (int i = 0; i < c.count(); ++i)
            if (c.items[static_cast<std::size_t>(i)].y == s.cursor.row &&
                c.items[static_cast<std::size_t>(i)].x == s.cursor.column)
                return i + 1;
        return -1;
    }
    std::vector<int> focus_trail(const panel_case& c) const {
        std::vector<int> trail;
        for (const shot& s : shots()) trail.push_back(focus(c, s));
        return trail;
    }
    // The text shown in a frequency field (item 1 or 2) at a wait.
    static std::string field_text(const panel_case& c, const shot& s, int item, std::size_t n = 8) {
        const cell& f = c.items[static_cast<std::size_t>(item - 1)];
        return s.at(f.y, f.x, n);
    }

    camera_keyboard keyboard;
};

TEST_F(EditPanels, ChannelPanelLayout) {
    // Esc at the first wait means shot 0 is the panel as first drawn, with the cursor on the
    // receive field.
    edit(panel_cases()[0], {key::esc});
    const shot& s = shots().at(0);
    EXPECT_EQ(s.at(14, 14, 51), cp437("┌───────────────Channel Number: 005───────────────╖"));
    struct placed {
        int y, x;
        std::string text;
    };
    // A blank row shows the 007.1000 default in both fields, with LSB and HIGH marked as the
    // selected entries.
    const placed texts[] = {
        {15, 14, cp437("│Recv_Frq.: 007.1000 ")},
        {16, 14, cp437("│Send_Frq.: 007.1000 ")},
        {17, 14, cp437("│MODE:           POWER:")},
        {18, 22, cp437("►LSB │")}, {19, 22, cp437("│USB │")}, {20, 22, cp437("│ AM │")},
        {18, 39, cp437("►HIGH │")}, {19, 39, cp437("│ LOW │")}, {20, 39, "       "},
        {16, 51, "OK<ENTER>"}, {18, 51, "Cancel<ESC>"}, {20, 51, "Help<F1>"},
        {22, 14, cp437("╘═════════════════════════════════════════════════╝")},
        {24, 0, hint_line},
    };
    for (const placed& p : texts) EXPECT_EQ(s.at(p.y, p.x, p.text.size()), p.text) << "row " << p.y;
    EXPECT_EQ(s.cursor.row, 15);
    EXPECT_EQ(s.cursor.column, 26);
}

TEST_F(EditPanels, SendRangePanelLayout) {
    edit(panel_cases()[2], {key::esc});
    const shot& s = shots().at(0);
    // The send-range panel sits lower on the screen and is narrower than the channel panel.
    EXPECT_EQ(s.at(17, 14, 39), cp437("┌──────────Band Number: 003───────────╖"));
    EXPECT_EQ(s.at(18, 14, 26), cp437("│      Low_Edge:  000.0000"));
    EXPECT_EQ(s.at(19, 14, 26), cp437("│      High_Edge: 000.0000"));
    EXPECT_EQ(s.at(20, 14, 39), cp437("│                                     ║"));
    EXPECT_EQ(s.at(21, 16, 9), "OK<ENTER>");
    EXPECT_EQ(s.at(21, 28, 11), "Cancel<ESC>");
    EXPECT_EQ(s.at(21, 42, 8), "Help<F1>");
    EXPECT_FALSE(s.shows("MODE:")) << "no mode or power lists";
    EXPECT_EQ(s.rows[24], hint_line);
}

TEST_F(EditPanels, CallPanelHasNoTitle) {
    edit(panel_cases()[1], {key::esc});
    const shot& s = shots().at(0);
    // The call panel's top border carries no number, unlike the channel and send-range borders.
    EXPECT_EQ(s.at(14, 14, 51), cp437("┌─────────────────────────────────────────────────╖"));
    EXPECT_EQ(s.at(15, 14, 20), cp437("│Recv_Frq.: 007.1000"));
    EXPECT_EQ(s.at(18, 22, 6), cp437("►LSB │"));
}

// Key names stand out in the bold colour, on the hint line and in labels.
TEST_F(EditPanels, HintLineAndLabelColours) {
    // At its one wait, the probe records all 80 attributes of row 24 and then two label cells.
    // That is why 82 values are expected, and why index 80 is the cell at row 15, column 15.
    struct colour_probe : scripted_keyboard {
        std::vector<std::uint8_t> attrs;
        key_code read_key() override {
            for (int x = 0; x < screen_columns; ++x) attrs.push_back(screen_attr(24, x));
            attrs.push_back(screen_attr(15, 15));  // the R of Recv_Frq.
            attrs.push_back(screen_attr(15, 16));
            return scripted_keyboard::read_key();
        }
    } probe;
    probe.push(key::esc);
    set_keyboard(&probe);
    edit_channel(0);
    const std::uint8_t text = color_data.menu_text_color, bold = color_data.menu_bold_color;
    // The test can only tell bold from plain text if the two colours differ.
    ASSERT_NE(text, bold);
    ASSERT_EQ(probe.attrs.size(), 82u);
    EXPECT_EQ(probe.attrs[0], text);
    EXPECT_EQ(probe.attrs[1], bold) << "F of F1";
    EXPECT_EQ(probe.attrs[3], text);
    EXPECT_EQ(probe.attrs[11], bold) << "T of Tab";
    EXPECT_EQ(probe.attrs[79], text) << "the whole row is cleared";
    EXPECT_EQ(probe.attrs[80], bold) << "hot key of the label";
    EXPECT_EQ(probe.attrs[81], text);
}

TEST_F(EditPanels, BlankRowTakesTheDefaults) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        is_saved = 1;
        // Pressing Enter at once on a blank row accepts the defaults. It writes a full row with
        // LSB and HIGH and clears is_saved.
        edit(c, {key::enter});
        const shot& s = shots().at(0);
        EXPECT_EQ(field_text(c, s, 1), c.default_frequency);
        EXPECT_EQ(field_text(c, s, 2), c.default_frequency);
        EXPECT_EQ(*c.row, c.accepted(c.default_frequency, c.default_frequency));
        EXPECT_EQ(is_saved, 0);
    }
}

TEST_F(EditPanels, FilledRowFillsTheFieldsAndAcceptingUnchangedStillCounts) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        fill(c);
        edit(c, {key::enter});
        const shot& s = shots().at(0);
        EXPECT_EQ(field_text(c, s, 1), c.filled_first);
        EXPECT_EQ(field_text(c, s, 2), c.filled_second);
        EXPECT_EQ(*c.row, c.filled);
        EXPECT_EQ(is_saved, 0) << "an accepted panel is a change";
    }
}

TEST_F(EditPanels, FilledRowShowsItsModeAndPower) {
    // The filled channel row holds USB and LOW, so the markers move to the second line of each
    // list.
    fill(panel_cases()[0]);
    edit(panel_cases()[0], {key::esc});
    const shot& s = shots().at(0);
    EXPECT_EQ(s.at(18, 22, 6), cp437("│LSB │"));
    EXPECT_EQ(s.at(19, 22, 6), cp437("►USB │"));
    EXPECT_EQ(s.at(18, 39, 7), cp437("│HIGH │"));
    EXPECT_EQ(s.at(19, 39, 7), cp437("► LOW │"));
}

TEST_F(EditPanels, CancelLeavesRowAndFlag) {
    const struct {
        const char* name;
        keys script;
    } ways[] = {
        {"Esc after typing", join({typing("1.5"), {key::tab}, typing("x"), {key::esc}})},
        {"Esc on an invalid text, unchecked", join({typing("7,1"), {key::esc}})},
        {"Space on Cancel", {key::shift_tab, key::shift_tab, key::space}},
        {"Enter on Cancel", {key::shift_tab, key::shift_tab, key::enter}},
    };
    for (const panel_case& c : panel_cases()) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ": " + way.name);
            fill(c);
            edit(c, way.script);
            EXPECT_EQ(*c.row, c.filled);
            EXPECT_EQ(is_saved, 1);
            for (const shot& s : shots()) EXPECT_FALSE(s.shows_error());
        }
    }
}

TEST_F(EditPanels, OkButtonAccepts) {
    for (key_code press : {key::space, key::enter}) {
        for (const panel_case& c : panel_cases()) {
            SCOPED_TRACE(c.name);
            blank_tables();
            // Typing replaces the shown text in the first field. Three Shift-Tabs then go Help,
            // Cancel, OK, where Space or Enter accepts. The second field keeps its default.
            edit(c, join({typing("3.5"), {key::shift_tab, key::shift_tab, key::shift_tab, press}}));
            EXPECT_EQ(*c.row, c.accepted("003.5000", c.default_frequency));
            EXPECT_EQ(is_saved, 0);
        }
    }
}

TEST_F(EditPanels, TabAndShiftTabVisitEveryItemInOrder) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::size_t>(c.count());
        // With n items, n Tabs visit items 1 to n and wrap to 1. The n Shift-Tabs then go n down
        // to 1, which gives 2n + 1 shots in all.
        keys script(n, key::tab);
        script.insert(script.end(), n, key::shift_tab);
        script.push_back(key::esc);
        edit(c, script);
        std::vector<int> expected;
        for (int i = 1; i <= c.count(); ++i) expected.push_back(i);
        expected.push_back(1);  // Tab after the last item
        for (int i = c.count(); i >= 1; --i) expected.push_back(i);  // Shift-Tab wraps back first
        EXPECT_EQ(focus_trail(c), expected);
    }
}

TEST_F(EditPanels, ArrowKeysCycleAmongTheButtons) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        const int ok = c.first_button(), cancel = ok + 1, help = ok + 2;
        // Right, Down and their grey twins move forward through OK, Cancel and Help, while Left
        // and Up move backward. Both directions wrap within the three buttons only.
        edit(c, {key::shift_tab, key::shift_tab, key::shift_tab,  // to OK
                 key::right, key::down, key::grey_right, key::grey_down, key::grey_down, key::left, key::up,
                 key::grey_left, key::grey_up, key::esc});
        const std::vector<int> expected = {1,      help,   cancel, ok,   cancel, help, ok,
                                           cancel, help,   cancel, ok,   help,   cancel};
        EXPECT_EQ(focus_trail(c), expected);
    }
}

TEST_F(EditPanels, AltLettersJumpToTheFields) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        edit(c, {c.second_jump, c.first_jump, key::shift_tab, c.second_letter, key::tab, key::tab, c.first_jump,
                 key::esc});
        // Traced: second_jump goes to 2 and first_jump back to 1. Shift-Tab then wraps to Help,
        // and the typed letter jumps from Help to field 2. Two Tabs reach 3 and 4, and first_jump
        // works from the power list as well.
        const std::vector<int> expected = {1, 2, 1, c.count(), 2, 3, 4, 1};
        EXPECT_EQ(focus_trail(c), expected);
    }
}

TEST_F(EditPanels, F1ShowsTheChapterAndKeepsTheFocus) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        keys script;
        std::vector<int> expected;
        for (int i = 1; i <= c.count(); ++i) {
            script.insert(script.end(), {key::f1, key::tab});
            expected.insert(expected.end(), {i, i});
        }
        // The Help button selected with Space and with Enter; the panel stays.
        script.insert(script.end(), {key::shift_tab, key::space, key::enter, key::esc});
        // After the loop, focus has wrapped to 1. Shift-Tab moves to Help, and Space and Enter on
        // Help each add one more help entry, making count() + 2 in all. The closing Esc keeps
        // is_saved at 1.
        expected.insert(expected.end(), {1, c.count(), c.count(), c.count()});
        edit(c, script);
        EXPECT_EQ(focus_trail(c), expected);
        EXPECT_EQ(help_links, std::vector<std::string>(static_cast<std::size_t>(c.count()) + 2, c.chapter));
        EXPECT_EQ(is_saved, 1);
    }
}

TEST_F(EditPanels, TypedFrequenciesBecomeCanonical) {
    const struct {
        const char* first;
        const char* second;
        const char* first_canonical;
        const char* second_canonical;
    } texts[] = {
        {"7.1", "12.5", "007.1000", "012.5000"},
        {"7", "7.", "007.0000", "007.0000"},
        {".5", ".", "000.5000", "000.0000"},
        {"999.9999", "0999.999", "999.9999", "999.9990"},
        {"30", "1.8", "030.0000", "001.8000"},  // below the first: not compared
    };
    for (const panel_case& c : panel_cases()) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(c.name) + ": " + t.first + " / " + t.second);
            edit(c, join({typing(t.first), {key::tab}, typing(t.second), {key::enter}}));
            // Shot len + 1 is the screen after the Tab that follows the typed text. By then focus
            // is in field 2 and field 1 already shows the canonical form. For example, "0999.999"
            // loses its leading zero and is padded to 999.9990.
            const shot& in_second = shots().at(std::string_view(t.first).size() + 1);
            EXPECT_EQ(focus(c, in_second), 2);
            EXPECT_EQ(field_text(c, in_second, 1), t.first_canonical);
            EXPECT_EQ(*c.row, c.accepted(t.first_canonical, t.second_canonical));
        }
    }
}

TEST_F(EditPanels, EmptyTextIsZero) {
    const panel_case& c = panel_cases()[0];
    // Eight Del presses empty the 8-character default, and the empty field is stored as 000.0000.
    edit(c, {key::del, key::del, key::del, key::del, key::del, key::del, key::del, key::del, key::enter});
    EXPECT_EQ(*c.row, c.accepted("000.0000", "007.1000"));
}

TEST_F(EditPanels, InvalidTextKeepsFocusAndText) {
    const char* bad_texts[] = {"7,1", "7.12345", "1000", "7.1.2", "-7", " 7.1", "x"};
    for (const panel_case& c : panel_cases()) {
        for (int item : {1, 2}) {
            for (const char* bad : bad_texts) {
                SCOPED_TRACE(std::string(c.name) + " field " + std::to_string(item) + ": '" + bad + "'");
                fill(c);
                const keys to_field = item == 1 ? keys{} : keys{key::tab};
                // Leaving by Tab checks the text. The shot after Tab shows the message with the
                // cursor hidden, and Enter dismisses it. The next shot is back on the same field
                // with the bad text kept, and Esc then cancels, so the row and the flag stay
                // unchanged.
                edit(c, join({to_field, typing(bad), {key::tab, key::enter /* dismisses the message */, key::esc}}));
                const std::size_t leave = to_field.size() + std::string_view(bad).size();
                ASSERT_EQ(shots().size(), leave + 3);
                EXPECT_TRUE(shots().at(leave + 1).shows_error());
                EXPECT_EQ(focus(c, shots().at(leave + 1)), 0);
                const shot& again = shots().at(leave + 2);
                EXPECT_EQ(focus(c, again), item) << "the field is edited again";
                EXPECT_EQ(field_text(c, again, item, std::string_view(bad).size()), bad);
                EXPECT_EQ(*c.row, c.filled);
                EXPECT_EQ(is_saved, 1);
            }
        }
    }
}

// Leaving a field by a pass key skips its check; Enter then finds the fault
// and sends the focus to the first field, whichever field holds it.
TEST_F(EditPanels, EnterCatchesTextsLeftUnchecked) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        // A bad first field left for the second: Enter there points back at it.
        edit(c, join({typing("x"), {c.second_jump, key::enter, key::esc}, typing("7.1"), {key::enter}}));
        // -1: the cursor has moved on while typing.
        std::vector<int> expected = {1, -1, 2, 0, 1, -1, -1, -1};
        EXPECT_EQ(focus_trail(c), expected);
        EXPECT_FALSE(shots().at(2).shows_error()) << "a pass key shows no message";
        EXPECT_TRUE(shots().at(3).shows_error());
        EXPECT_EQ(field_text(c, shots().at(4), 1, 1), "x");
        EXPECT_EQ(*c.row, c.accepted("007.1000", c.default_frequency));

        // A bad second field left for the first, then OK.
        blank_tables();
        const int n = c.count();
        edit(c, join({{key::tab}, typing("x"),
                      {c.first_jump, key::shift_tab, key::shift_tab, key::shift_tab, key::enter, key::esc,
                       c.second_jump},
                      typing("7.2"), {key::enter}}));
        // Here focus walks n, n - 1, n - 2 to reach OK. Enter there shows the message, Esc returns
        // focus to field 1 even though the fault is in field 2, and second_jump then reaches the
        // field to retype it.
        expected = {1, 2, -1, 1, n, n - 1, n - 2, 0, 1, 2, -1, -1, -1};
        EXPECT_EQ(focus_trail(c), expected);
        EXPECT_TRUE(shots().at(7).shows_error());
        EXPECT_EQ(*c.row, c.accepted(c.default_frequency, "007.2000"));
    }
}

TEST_F(EditPanels, ShortTextLeftByPassKeyIsStoredCanonical) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        // The Alt jump leaves "7.1" unchecked, yet Enter stores it in canonical form.
        edit(c, join({typing("7.1"), {c.second_jump, key::enter}}));
        EXPECT_EQ(*c.row, c.accepted("007.1000", c.default_frequency));
    }
}

TEST_F(EditPanels, HelpOnAnInvalidTextShowsNoMessage) {
    for (const panel_case& c : panel_cases()) {
        SCOPED_TRACE(c.name);
        // F1 does no check: the shot after it is still on field 1 showing x, with no message. The
        // Tab that follows does check, and its shot shows the message. The first Esc dismisses the
        // message and the second cancels the panel.
        edit(c, join({typing("x"), {key::f1, key::tab, key::esc, key::esc}}));
        EXPECT_EQ(help_links, std::vector<std::string>{c.chapter});
        EXPECT_FALSE(shots().at(2).shows_error());
        EXPECT_EQ(focus(c, shots().at(2)), 1);
        EXPECT_EQ(field_text(c, shots().at(2), 1, 1), "x");
        EXPECT_TRUE(shots().at(3).shows_error()) << "leaving by Tab checks the text";
    }
}

TEST_F(EditPanels, ModeAndPowerAreChosenInTheirLists) {
    struct case_ {
        const char* name;
        keys in_mode, in_power;
        const char* mode;
        const char* power;
    };
    // Lists do not wrap. In "past the ends", three Downs from LSB stop at AM, Up gives USB and End
    // gives AM again. For power, End gives LOW and Home gives HIGH.
    const case_ choices[] = {
        {"AM and LOW", {key::down, key::down}, {key::down}, " AM", " LOW"},
        {"USB, HIGH", {key::grey_down}, {}, "USB", "HIGH"},
        {"past the ends", {key::down, key::down, key::down, key::up, key::end}, {key::end, key::home}, " AM",
         "HIGH"},
    };
    const struct {
        const panel_case& panel;
        std::size_t mode_column, power_column;
    } panels[] = {{panel_cases()[0], 32, 40}, {panel_cases()[1], 23, 31}};
    for (const auto& p : panels) {
        for (const case_& choice : choices) {
            SCOPED_TRACE(std::string(p.panel.name) + ": " + choice.name);
            blank_tables();
            edit(p.panel, join({{key::tab, key::tab}, choice.in_mode, {key::tab}, choice.in_power, {key::enter}}));
            EXPECT_EQ(p.panel.row->substr(p.mode_column, 3), choice.mode);
            EXPECT_EQ(p.panel.row->substr(p.power_column, 4), choice.power);
        }
    }
}

// On both Esc and Enter, each panel must restore the screen cells, the caller's critical key list
// and count, and a dialog_level of 0.
TEST_F(EditPanels, ScreenAndKeyListComeBack) {
    put_text(24, 0, "the caller's own key line", 0x70, 0x70);
    const key_code caller_keys[] = {key::f10, key::esc};
    set_critical_key_list(caller_keys, 2);
    const key_code* caller_list = critical_key_list;
    const screen_cells before = video_buffer;
    for (const panel_case& c : panel_cases()) {
        for (key_code last : {key::esc, key::enter}) {
            SCOPED_TRACE(c.name);
            edit(c, {key::tab, key::shift_tab, last});
            EXPECT_TRUE(same_screen(video_buffer, before));
            EXPECT_EQ(critical_key_list, caller_list);
            EXPECT_EQ(critical_key_count, 2);
            EXPECT_EQ(dialog_level, 0);
        }
    }
    // The key list is cleared at the end so that it does not leak into later tests.
    clear_critical_key_list();
}

TEST_F(EditPanels, SlotsOutsideTheTablesOpenNothing) {
    const auto channels = channel_list;
    const auto bands = band_list;
    // channel_count and band_count are each one past the last slot, so these numbers open no panel
    // and change no row.
    for (int number : {-1, channel_count, 1000}) edit_channel(number);
    for (int number : {-1, band_count}) edit_band(number);
    EXPECT_EQ(channel_list, channels);
    EXPECT_EQ(band_list, bands);
    EXPECT_EQ(keyboard.shots.size(), 0u) << "no panel waited for a key";
    EXPECT_EQ(is_saved, 1);
}

TEST_F(EditPanels, PanelsWorkOnTheCallersFields) {
    // The panel functions return 0 on cancel and 1 on accept. Only an accept rewrites the caller's
    // strings in canonical form, turning "14.2" into "014.2000". The keyboard is not reset between
    // calls, so shots accumulate and back() belongs to the band panel.
    std::string rev = "14.2", send = "14.25";
    int mode = 2, power = 2;
    keyboard.push(key::esc);
    EXPECT_EQ(channel_panel(42, rev, send, mode, power), 0);
    EXPECT_EQ(keyboard.shots.at(0).at(14, 30, 19), "Channel Number: 042");
    EXPECT_EQ(rev, "14.2") << "cancelled: nothing is checked or rewritten";

    keyboard.push(key::enter);
    EXPECT_EQ(call_panel(rev, send, mode, power), 1);
    EXPECT_EQ(rev, "014.2000");
    EXPECT_EQ(send, "014.2500");
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(power, 2);

    std::string low = "1.8", high = "2";
    keyboard.push(key::enter);
    EXPECT_EQ(band_panel(7, low, high), 1);
    EXPECT_NE(keyboard.shots.back().rows[17].find("Band Number: 007"), std::string::npos);
    EXPECT_EQ(low, "001.8000");
    EXPECT_EQ(high, "002.0000");
}

// A selection that names no entry is brought into range, so the row built
// from it names a real mode and power.
TEST_F(EditPanels, SelectionsOutOfRangeAreBroughtIn) {
    std::string rev = "007.1000", send = "007.1000";
    // Mode 0 is raised to 1, the first entry, and power 9 is lowered to 2, the last entry. The
    // markers at LSB and LOW show this.
    int mode = 0, power = 9;
    keyboard.push(key::enter);
    EXPECT_EQ(channel_panel(1, rev, send, mode, power), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(power, 2);
    EXPECT_EQ(keyboard.shots.at(0).at(18, 22, 1), cp437("►"));
    EXPECT_EQ(keyboard.shots.at(0).at(19, 39, 1), cp437("►"));
}

}  // namespace
}  // namespace eep::test
