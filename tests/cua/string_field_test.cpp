/*
 * Tests the one-line string editor by feeding scripted keys to dialog_string and checking the
 * edited text, the key that ended editing and the screen frames the fixture records while each key
 * is awaited. Each field is made in a dialog at (5, 10) and bound to a caller's std::string, which
 * the editor changes in place and put_string draws again. The cases cover the first-key rule that
 * decides whether old text stays, cursor movement, insert and overwrite modes, sideways scrolling
 * of a narrow view, and the down-key handler. They also cover the marker and key summary that
 * depend on that handler.
 */
#include "cua/string_field.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {

// Joins key vectors so a case can write typing("XYZ") + std::vector{key::enter}. The left vector
// is taken by value and returned extended.
std::vector<key_code> operator+(std::vector<key_code> a, const std::vector<key_code>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A dialog whose frame is at (5, 10) with a field at relative (2, 5), so the
// field's first cell is screen row 7, column 15. Esc is deliberately not a
// critical key, so that it reaches the field.
class StringFieldTest : public keyloop_test {
protected:
    // The dialog frame row 5 plus the relative row 2.
    static constexpr int row = 7;
    // The dialog frame column 10 plus the relative column 5.
    static constexpr int column = 15;

    void SetUp() override {
        keyloop_test::SetUp();
        // The keys in key_list are handed to the dialog, and each of them ends string editing. Esc
        // is left out so the field handles it.
        dialog = create_dialog(5, 10, 10, 60, "TEST", key_list.data(), static_cast<int>(key_list.size()));
    }
    void TearDown() override {
        remove_dialog(dialog);
        keyloop_test::TearDown();
    }

    String make_field(std::string& text, int view_size, int field_size, History history = nullptr,
                      down_key_handler function = nullptr) {
        return create_string(dialog, 2, 5, view_size, text, field_size, history, function);
    }

    // Runs one dialog_string over the keys; every key must be read.
    key_code edit(std::string& text, int view_size, int field_size, const std::vector<key_code>& keys,
                  History history = nullptr, down_key_handler function = nullptr) {
        // The field is created and removed for each pass, so each case starts from a fresh field
        // and a fresh cursor.
        String field = make_field(text, view_size, field_size, history, function);
        // The script is started empty, and the keys are queued afterwards.
        script({});
        for (key_code k : keys) keyboard.push(k);
        key_code ended = dialog_string(field);
        remove_string(field);
        // A key left unread means editing ended earlier than the case intends.
        EXPECT_EQ(keyboard.remaining(), 0u);
        return ended;
    }

    // The first n cells of the field as they were while a key was awaited.
    static std::string text_of(const frame& waiting, int n) { return text(waiting.cells, row, column, n); }

    // The cursor's cell within the field when the last key was read.
    int last_cursor_cell() const { return frames().back().cursor.column - column; }

    const std::vector<key_code> key_list{key::enter, key::tab, key::shift_tab, key::f1};
    Dialog dialog = nullptr;
};

struct edit_case {
    const char* name;
    const char* text;
    int field_size;
    // Written into the global insert_status before editing: 1 inserts and 0 overwrites.
    int insert;  // insert_status while editing
    std::vector<key_code> keys;  // the last one ends the editing
    const char* result;
    int cursor_cell;  // where the cursor stood for the last key
};

TEST_F(StringFieldTest, EditingKeys) {
    // Every case uses a view of 10 cells. When text is replaced, the first typed character lands
    // in cell 0, so the cursor stands at cell 1.
    const edit_case cases[] = {
        // The first key decides whether the old text stays.
        {"critical first key leaves text", "145.5000", 8, 1, {key::tab}, "145.5000", 0},
        {"typed first key replaces text", "145.5000", 8, 1, typing("1") + std::vector{key::enter}, "1", 1},
        {"Esc first empties text", "145.5000", 8, 1, {key::esc, key::enter}, "", 0},
        {"Ctrl-Backspace first empties text", "ABC", 8, 1, {key::ctrl_backspace, key::enter}, "", 0},
        {"F2 first empties text", "ABC", 8, 1, {key::f2, key::enter}, "", 0},
        {"Up keeps text and cursor", "ABC", 8, 1, {key::up, key::end, key::grey_up, typed('X'), key::enter},
         "ABCX", 4},
        {"Down without function keeps text", "ABC", 8, 1, {key::down, typed('X'), key::enter}, "XABC", 1},
        {"Insert first keeps text", "ABCD", 8, 1, {key::insert, typed('X'), key::enter}, "XBCD", 1},
        {"Backspace first keeps text", "ABCD", 8, 1, {key::backspace, key::enter}, "ABCD", 0},
        {"Delete first deletes at start", "ABCD", 8, 1, {key::del, key::enter}, "BCD", 0},
        {"Ctrl-Backspace later does nothing", "ABC", 8, 1, {key::end, key::ctrl_backspace, key::enter}, "ABC", 3},
        // Cursor movement and the full field.
        {"End in full field stands on last char", "145.5000", 8, 1, {key::end, key::enter}, "145.5000", 7},
        {"End then digit replaces last char", "145.5000", 8, 1, {key::end, typed('7'), key::tab}, "145.5007", 7},
        {"End then char appends", "ABC", 80, 1, {key::end, typed('D'), key::enter}, "ABCD", 4},
        {"Right stops at end of text", "AB", 8, 1, {key::right, key::right, key::right, typed('C'), key::enter},
         "ABC", 3},
        {"Left stops at start", "AB", 8, 1, {key::left, typed('C'), key::enter}, "CAB", 1},
        {"Home after End", "ABC", 8, 1, {key::end, key::home, typed('X'), key::enter}, "XABC", 1},
        {"grey keys act as cursor keys", "ABCD", 8, 1,
         {key::grey_end, key::grey_left, key::grey_left, key::grey_right, key::grey_home, key::grey_right, key::enter},
         "ABCD", 1},
        {"nine chars in eight: ninth overwrites eighth", "", 8, 1, typing("123456789") + std::vector{key::enter},
         "12345679", 7},
        {"full field keeps replacing last char", "", 4, 1, typing("ABCDEFG") + std::vector{key::enter}, "ABCG", 3},
        {"one-char field", "A", 1, 1, {key::end, typed('B'), typed('C'), key::enter}, "C", 0},
        // Insert and overwrite.
        {"insert mid-text shifts right", "ABCD", 8, 1, {key::right, typed('X'), key::enter}, "AXBCD", 2},
        {"insert in full field drops last char", "ABCDEFGH", 8, 1, {key::home, typed('X'), key::enter},
         "XABCDEFG", 1},
        {"insert until full", "ABCDEF", 8, 1, std::vector{key::right} + typing("XYZ") + std::vector{key::enter},
         "AXYZBCDE", 4},
        {"overwrite replaces under cursor", "ABCD", 8, 0, {key::right, typed('X'), key::enter}, "AXCD", 2},
        {"overwrite at end appends", "AB", 8, 0, {key::end, typed('C'), key::enter}, "ABC", 3},
        {"Insert switches to overwrite", "ABCD", 8, 1, {key::home, key::insert, typed('X'), key::enter}, "XBCD",
         1},
        {"keypad Insert switches to insert", "ABCD", 8, 0, {key::home, key::keypad_insert, typed('X'), key::enter},
         "XABCD", 1},
        // Deleting.
        {"Delete after last char does nothing", "ABC", 8, 1, {key::end, key::del, key::enter}, "ABC", 3},
        {"Backspace at start does nothing", "ABC", 8, 1, {key::home, key::backspace, key::enter}, "ABC", 0},
        {"Backspace deletes left of cursor", "ABCD", 8, 1, {key::end, key::backspace, key::enter}, "ABC", 3},
        {"Delete mid-text", "ABCD", 8, 1, {key::right, key::del, key::enter}, "ACD", 1},
        {"keypad Del deletes", "ABCD", 8, 1, {key::keypad_del, key::enter}, "BCD", 0},
        {"Delete on last char of full field", "ABCDEFGH", 8, 1, {key::end, key::del, typed('Z'), key::enter},
         "ABCDEFGZ", 7},
        {"Backspace at end of full field", "ABCDEFGH", 8, 1, {key::end, key::backspace, key::enter}, "ABCDEFH", 6},
        // Texts longer than the limit and texts with bars.
        {"text cut to limit on entry", "ABCDEFGHIJ", 8, 1, {key::enter}, "ABCDEFGH", 0},
        {"bars are characters", "A|B", 8, 1, {key::end, typed('|'), key::enter}, "A|B|", 4},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        insert_status = c.insert;
        // The key that ended editing is returned, and it must be the last one scripted.
        EXPECT_EQ(edit(text, 10, c.field_size, c.keys), c.keys.back());
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(last_cursor_cell(), c.cursor_cell);
        EXPECT_EQ(frames().back().cursor.row, row);
    }
}

TEST_F(StringFieldTest, ViewScrollsSidewaysOverLongText) {
    struct step {
        key_code key;
        const char* visible;
        int cursor_cell;
    };
    // The view is 4 cells wide. While editing, the last view cell stays free for the cursor once
    // text reaches it, so typing D scrolls "ABC" to "BCD". Unused cells show 0xB0. Left at view
    // cell 0 scrolls back one character, and Backspace there removes the character before the
    // cursor, C.
    const step steps[] = {
        {typed('A'), "A\xB0\xB0\xB0", 1}, {typed('B'), "AB\xB0\xB0", 2},
        {typed('C'), "ABC\xB0", 3},       {typed('D'), "BCD\xB0", 3},
        {typed('E'), "CDE\xB0", 3},       {typed('F'), "DEF\xB0", 3},
        {typed('G'), "EFG\xB0", 3},       {key::home, "ABCD", 0},
        {key::right, "ABCD", 1},               {key::end, "EFG\xB0", 3},
        {key::left, "EFG\xB0", 2},             {key::left, "EFG\xB0", 1},
        {key::left, "EFG\xB0", 0},             {key::left, "DEFG", 0},
        {key::backspace, "DEFG", 0},           {key::right, "DEFG", 1},
        {key::end, "EFG\xB0", 3},
    };
    std::vector<key_code> keys;
    for (const step& s : steps) keys.push_back(s.key);
    keys.push_back(key::enter);
    std::string text;
    edit(text, 4, 10, keys);

    // One frame is recorded for each key awaited: the first before any key, then one after each
    // step. So frames()[i + 1] shows the field after step i.
    ASSERT_EQ(frames().size(), std::size(steps) + 1);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const frame& after = frames()[i + 1];
        EXPECT_EQ(text_of(after, 4), steps[i].visible);
        EXPECT_EQ(after.cursor.column - column, steps[i].cursor_cell);
    }
    EXPECT_EQ(text, "ABDEFG");
    // At rest the field shows the text from its first character again.
    EXPECT_EQ(test::text(row, column, 5), "ABDE ");
}

TEST_F(StringFieldTest, LooksAtRestFocusedAndEditing) {
    std::string text = "145.5";
    String field = make_field(text, 10, 8);
    EXPECT_EQ(field->y, row);
    EXPECT_EQ(field->x, column);
    // At rest the text is followed by 0xF9 fill to the view width.
    EXPECT_EQ(test::text(row, column, 10), "145.5\xF9\xF9\xF9\xF9\xF9");
    EXPECT_EQ(attrs(row, column, 10), "bbbbbbbbbb");

    script({key::right, key::tab});
    EXPECT_EQ(dialog_string(field), key::tab);

    const frame& focused = frames().at(0);
    // The frame before the first key shows the text padded with spaces, with the cursor on the
    // first cell.
    EXPECT_EQ(text_of(focused, 10), "145.5     ");
    EXPECT_EQ(attrs(focused.cells, row, column, 10), "HHHHHHHHHH");
    EXPECT_EQ(focused.cursor.column, column);
    const frame& editing = frames().at(1);
    // After the first key the field is in editing, with 0xB0 fill and the cursor one cell to the
    // right.
    EXPECT_EQ(text_of(editing, 10), "145.5\xB0\xB0\xB0\xB0\xB0");
    EXPECT_EQ(attrs(editing.cells, row, column, 10), "HHHHHHHHHH");
    EXPECT_EQ(editing.cursor.column, column + 1);
    // When dialog_string returns, the field is drawn at rest again.
    EXPECT_EQ(test::text(row, column, 10), "145.5\xF9\xF9\xF9\xF9\xF9");
    EXPECT_EQ(attrs(row, column, 10), "bbbbbbbbbb");

    // The application changed the text itself.
    text = "7.1";
    // The field draws the caller's string itself, so changing the text and calling put_string
    // shows the new value.
    put_string(field);
    EXPECT_EQ(test::text(row, column, 10), "7.1\xF9\xF9\xF9\xF9\xF9\xF9\xF9");
    remove_string(field);
}

TEST_F(StringFieldTest, InsertKeyFlipsModeAndCursorShape) {
    const video_data_record& colour = video_data[0];
    std::string text = "AB";
    edit(text, 10, 8, {key::insert, key::insert, key::insert, key::enter});
    ASSERT_EQ(frames().size(), 4u);
    // The frame before any key shows the insert cursor, and each Insert toggles the shape.
    EXPECT_EQ(frames()[0].cursor.shape, colour.insert_cursor);
    EXPECT_EQ(frames()[1].cursor.shape, colour.overwrite_cursor);
    EXPECT_EQ(frames()[2].cursor.shape, colour.insert_cursor);
    EXPECT_EQ(frames()[3].cursor.shape, colour.overwrite_cursor);
    // The mode lasts beyond the field; the next pass starts in it.
    EXPECT_EQ(insert_status, 0);
    edit(text, 10, 8, {key::enter});
    EXPECT_EQ(frames()[0].cursor.shape, colour.overwrite_cursor);
}

// A down-key function that records its calls and puts in new_text when it
// has one.
struct down_call {
    std::string field;
    int field_size;
    History history;
};
// The handler is a plain function pointer, so its record and its reply live in globals. The test
// resets them for each case.
std::vector<down_call> down_calls;
const char* new_text = nullptr;

// Returns 1 only when new_text replaced the field, and 0 otherwise.
int support_function(std::string& field, int field_size, History history) {
    down_calls.push_back({field, field_size, history});
    if (new_text == nullptr) return 0;
    field = new_text;
    return 1;
}

struct down_case {
    const char* name;
    const char* replacement;
    std::vector<key_code> keys;
    const char* result;
    int cursor_cell;
};

TEST_F(StringFieldTest, DownKeyFunction) {
    // The field limit is 6. With reply 0, the text and cursor stay and editing goes on. With a
    // replacement, editing restarts as on entry: cursor at cell 0, first-key rule again, and the
    // text cut to 6 characters.
    const down_case cases[] = {
        {"no change: text and cursor stay", nullptr, {key::end, key::left, key::down, key::enter}, "ABC", 2},
        {"no change: editing goes on", nullptr, {key::end, key::down, typed('D'), key::enter}, "ABCD", 4},
        {"change: Down is not returned", "XYZ", {key::down, key::tab}, "XYZ", 0},
        {"change: first-key rule applies again", "XYZ", {key::down, typed('Q'), key::enter}, "Q", 1},
        {"change: cursor keys keep the new text", "XYZ", {key::down, key::end, typed('Q'), key::enter}, "XYZQ", 4},
        {"change: new text cut to the limit", "0123456789", {key::down, key::enter}, "012345", 0},
    };
    history_handle history;
    for (const down_case& c : cases) {
        SCOPED_TRACE(c.name);
        down_calls.clear();
        new_text = c.replacement;
        std::string text = "ABC";
        EXPECT_EQ(edit(text, 10, 6, c.keys, &history, support_function), c.keys.back());
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(last_cursor_cell(), c.cursor_cell);
        // The handler runs exactly once, with the text as it stood before Down, the field size and
        // the history handle passed to create_string.
        ASSERT_EQ(down_calls.size(), 1u);
        EXPECT_EQ(down_calls[0].field, "ABC");
        EXPECT_EQ(down_calls[0].field_size, 6);
        EXPECT_EQ(down_calls[0].history, &history);
    }
    new_text = nullptr;
}

struct marker_case {
    const char* name;
    bool has_history;
    down_key_handler function;
    const char* marker;  // the three cells right of the field
    std::uint8_t marker_attrs[3];
    const char* summary_end;  // row 24 from column 48
};

TEST_F(StringFieldTest, DownKeyMarkerAndKeySummary) {
    set_color_palette(0);
    constexpr std::uint8_t face = 0x70;   // dialog interior
    // The marker sits in the three cells just right of the 6-cell view. The 0xDE/0xDD pair with
    // attribute 0x72 appears only for history_panel with a history. Any other handler shows only
    // the arrow in 0x2F, and no handler leaves the cells blank.
    const marker_case cases[] = {
        {"history panel with history", true, history_panel, "\xDE\x19\xDD", {0x72, 0x2F, 0x72}, ", History list<\x19>"},
        {"history panel without history", false, history_panel, " \x19 ", {face, 0x2F, face}, ", Support<\x19>"},
        {"other function", true, support_function, " \x19 ", {face, 0x2F, face}, ", Support<\x19>"},
        {"no function", true, nullptr, "   ", {face, face, face}, ""},
    };
    history_handle history;
    for (const marker_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is cleared to the dialog interior attribute first, so a marker cell that is not
        // drawn reads as face.
        put_area(row, column, 1, 20, 3, ' ', face);
        std::string text = "1.0";
        edit(text, 6, 8, {key::tab}, c.has_history ? &history : nullptr, c.function);

        EXPECT_EQ(test::text(row, column + 6, 3), c.marker);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(screen_attr(row, column + 6 + i), c.marker_attrs[i]) << i;

        const frame& waiting = frames().at(0);
        // The summary is read from the frame captured while the key was awaited. Row 24 is padded
        // with spaces to 80 columns.
        std::string summary = "STRING INPUT: Next field<TAB>, Previous<ShftTAB>" + std::string(c.summary_end);
        summary.resize(80, ' ');
        EXPECT_EQ(test::text(waiting.cells, 24, 0, 80), summary);
        EXPECT_EQ(waiting.cells[24 * screen_columns + 0].attr, color_data.fkey_numbers_color);
        EXPECT_EQ(waiting.cells[24 * screen_columns + 13].attr, color_data.fkey_labels_color);
        EXPECT_EQ(waiting.cells[24 * screen_columns + 79].attr, color_data.fkey_labels_color);
    }
}

TEST_F(StringFieldTest, NoKeySummaryWithoutHelpLine) {
    // With is_help_line 0, nothing is written on row 24 while waiting.
    is_help_line = 0;
    std::string text = "1.0";
    edit(text, 6, 8, {key::tab});
    EXPECT_EQ(test::text(frames().at(0).cells, 24, 0, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace eep::test
