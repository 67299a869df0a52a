/*
 * Tests the pull-down menu against a scripted keyboard. create_menu draws a framed window of items
 * and remove_window restores what lay beneath. dialog_selector moves a highlight bar over the
 * items, passing the separator, and returns the chosen item's value or a menu_left, menu_right or
 * menu_escape code. A hook set in SetUp records each help link F1 asks for, and bar_rows reads the
 * highlighted row from each frame captured while a key was awaited.
 */
#include "cua/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cua/help_hook.h"
#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {


// SetUp empties this so no case sees links recorded by an earlier test.
std::vector<std::string> help_links;
void record_help(std::string_view link) { help_links.emplace_back(link); }

// The program's File menu: at (1, 0), 8 rows, labels 12 wide, so the window
// spans columns 0-15 and the items sit on rows 2-7 with a separator on 6.
class MenuTest : public keyloop_test {
protected:
    void SetUp() override {
        keyloop_test::SetUp();
        help_links.clear();
        set_help_hook(record_help);
    }

    // The window must exist before the selector, which draws into it; removing it afterwards gives
    // each call the same starting screen.
    int run_selector(std::string_view help_prefix = "FILE_MENU") {
        Window window = create_menu(1, 0, 8, 12, file_menu, 6);
        const int result = dialog_selector(file_menu, 6, 12, help_prefix);
        remove_window(window);
        return result;
    }

    // The one item row carrying the highlight bar, or -1.
    static int bar_row(const frame& f) {
        // A row counts only when all 14 cells inside the frame, columns 1-14, are 'H'; finding a
        // second such row returns -1, so two bars fail the comparison.
        int found = -1;
        for (int y = 2; y <= 7; ++y) {
            if (attrs(f.cells, y, 1, 14) != std::string(14, 'H')) continue;
            if (found != -1) return -1;
            found = y;
        }
        return found;
    }
    std::vector<int> bar_rows() const {
        std::vector<int> rows;
        for (const frame& f : frames()) rows.push_back(bar_row(f));
        return rows;
    }

    // Each entry gives its row and column, a label with its hot letter between bars, the key text
    // shown at the right, the keys that choose it at once, its return value and its status
    // description. The row 6 entry, with an empty label and value 0, is the separator.
    menu_handle file_menu[6] = {
        {2, 2, "|N|ew", "", alt('n'), 0, 10, "Create a new channel table."},
        {3, 2, "|O|pen...", "<F3>", alt('o'), key::f3, 11, "Locate and open a channel table."},
        {4, 2, "|S|ave", "<F2>", alt('s'), key::f2, 12, "Save the current channel table."},
        {5, 2, "Save |a|s...", "", alt('a'), 0, 13, "Save the current channel table under a new name."},
        {6, 2, "", "", 0, 0, 0, ""},
        {7, 2, "E|x|it", "<ALT-X>", alt('x'), alt('x'), 14, "Exit the EEP software package and return to DOS."},
    };

};

TEST_F(MenuTest, CreateDrawsFramedItemsAndRemoveRestores) {
    clear_screen('#', background);
    // Filling the screen with '#' shows which cells the window covers and that remove_window puts
    // them back.
    Window window = create_menu(1, 0, 8, 12, file_menu, 6);

    const struct {
        const char* text;
        const char* attrs;
    } rows[] = {
        {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF##", "BBBBBBBBBBBBBBBB.."},
        {"\xB3 New          \xB3##", "BtbttttttttttttBww"},
        {"\xB3 Open... <F3> \xB3##", "BtbtttttttbbbbtBww"},
        {"\xB3 Save    <F2> \xB3##", "BtbtttttttbbbbtBww"},
        {"\xB3 Save as...   \xB3##", "BttttttbtttttttBww"},
        {"\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4##", "BttttttttttttttBww"},
        {"\xB3 Exit <ALT-X> \xB3##", "BttbtttbbbbbbbtBww"},
        {"\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9##", "BBBBBBBBBBBBBBBBww"},
        {"##################", "..wwwwwwwwwwwwwwww"},
    };
    // The frame covers columns 0-15 of rows 1-8, with hot letters and key texts in 'b'. Columns
    // 16-17 of rows 2-9 keep their '#' but take 'w', while row 1 there and columns 0-1 of row 9
    // keep '.'.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(text(i + 1, 0, 18), rows[i].text);
        EXPECT_EQ(attrs(i + 1, 0, 18), rows[i].attrs);
    }

    remove_window(window);
    for (int y = 1; y <= 9; ++y) {
        EXPECT_EQ(text(y, 0, 18), std::string(18, '#'));
        EXPECT_EQ(attrs(y, 0, 18), std::string(18, '.'));
    }
}

TEST_F(MenuTest, SelectorMovesOverSeparatorAndReturnsValues) {
    struct key_case {
        const char* name;
        std::vector<key_code> keys;
        int result;
        std::vector<int> bar_rows;  // highlighted row while each key was awaited
    };
    const key_case cases[] = {
        {"Enter chooses the first item", {key::enter}, 10, {2}},
        {"Down then Enter", {key::down, key::enter}, 11, {2, 3}},
        {"Down steps over the separator", {key::down, key::down, key::down, key::down, key::enter}, 14,
         {2, 3, 4, 5, 7}},
        {"Down from the last gives the first", {key::up, key::down, key::enter}, 10, {2, 7, 2}},
        {"Up from the first gives the last", {key::up, key::enter}, 14, {2, 7}},
        {"Up steps over the separator", {key::up, key::up, key::enter}, 13, {2, 7, 5}},
        {"grey Down and grey Up", {key::grey_down, key::grey_down, key::grey_up, key::enter}, 11, {2, 3, 4, 3}},
        {"x chooses Exit from another item", {key::down, typed('x')}, 14, {2, 3}},
        {"X chooses Exit", {typed('X')}, 14, {2}},
        {"Alt-X chooses Exit", {alt('x')}, 14, {2}},
        {"F3 chooses Open", {key::f3}, 11, {2}},
        {"F2 chooses Save from below it", {key::up, key::f2}, 12, {2, 7}},
        {"s chooses Save", {typed('s')}, 12, {2}},
        {"a chooses Save as", {typed('a')}, 13, {2}},
        {"Left asks for the previous menu", {key::down, key::left}, menu_left, {2, 3}},
        {"grey Left", {key::grey_left}, menu_left, {2}},
        {"Right asks for the next menu", {key::right}, menu_right, {2}},
        {"grey Right", {key::grey_right}, menu_right, {2}},
        {"Esc", {key::down, key::esc}, menu_escape, {2, 3}},
        {"unlisted letter ignored", {typed('q'), key::down, key::enter}, 11, {2, 2, 3}},
        {"digit ignored", {typed('3'), key::enter}, 10, {2, 2}},
        {"keypad Enter ignored", {key::keypad_enter, key::esc}, menu_escape, {2, 2}},
        {"Space ignored", {key::space, key::enter}, 10, {2, 2}},
    };
    // Four Downs from New visit rows 2, 3, 4, 5 and then 7, passing the separator on 6, and Enter
    // returns Exit's 14. A hot letter in either case chooses its item from anywhere. Unlisted
    // letters, digits, Space and keypad Enter are ignored but still add a frame. remaining() being
    // 0 shows every key was used and the loop ended on the last one.
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        script({});
        for (key_code k : c.keys) keyboard.push(k);
        EXPECT_EQ(run_selector(), c.result);
        EXPECT_EQ(bar_rows(), c.bar_rows);
        EXPECT_EQ(keyboard.remaining(), 0u);
    }
}

TEST_F(MenuTest, BarCoversTheInsideAndLeavesTheItemAtRest) {
    script({key::down, key::esc});
    Window window = create_menu(1, 0, 8, 12, file_menu, 6);
    dialog_selector(file_menu, 6, 12, "FILE_MENU");

    // Frame 1 is the screen while Esc was awaited after Down: the bar fills row 3 between its 'B'
    // edges, New on row 2 is back at rest and the cursor is at column 2.
    const frame& on_open = frames().at(1);
    EXPECT_EQ(attrs(on_open.cells, 3, 0, 16), "BHHHHHHHHHHHHHHB");
    EXPECT_EQ(attrs(on_open.cells, 2, 0, 16), "BtbttttttttttttB");
    EXPECT_EQ(on_open.cursor.row, 3);
    EXPECT_EQ(on_open.cursor.column, 2);
    // The item the selector ended on is drawn at rest again.
    EXPECT_EQ(attrs(3, 0, 16), "BtbtttttttbbbbtB");
    remove_window(window);
}

TEST_F(MenuTest, StatusLineDescribesTheCurrentItem) {
    script({key::down, key::down, key::down, key::down, key::esc});
    run_selector();
    const char* descriptions[] = {
        "Create a new channel table.",
        "Locate and open a channel table.",
        "Save the current channel table.",
        "Save the current channel table under a new name.",
        "Exit the EEP software package and return to DOS.",
    };
    // Four Downs and Esc give five frames, one per item with the separator passed, each showing
    // that item's description on row 24, padded to 80 columns.
    ASSERT_EQ(frames().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(descriptions[i]);
        std::string line = std::string(" F1 Help \xB3 ") + descriptions[i];
        line.resize(80, ' ');
        EXPECT_EQ(text(frames()[i].cells, 24, 0, 80), line);
        // Only "F1", in columns 1-2, takes 'b'; the rest of the line, including the last column,
        // takes 't'.
        EXPECT_EQ(attrs(frames()[i].cells, 24, 0, 12), "tbbttttttttt");
        EXPECT_EQ(attrs(frames()[i].cells, 24, 79, 1), "t");
    }
}

TEST_F(MenuTest, F1AsksForTheItemsChapterAndStaysOnIt) {
    struct help_case {
        const char* name;
        std::string prefix;
        std::vector<key_code> keys;
        std::vector<std::string> links;
        std::vector<int> bar_rows;
    };
    const help_case cases[] = {
        {"label without its bars", "FILE_MENU", {key::up, key::up, key::f1, key::enter}, {"FILE_MENU%Save as..."},
         {2, 7, 5, 5}},
        {"same item each time", "FILE_MENU", {key::f1, key::f1, key::esc}, {"FILE_MENU%New", "FILE_MENU%New"},
         {2, 2, 2}},
        {"cut to 79 characters", std::string(75, 'P'), {key::up, key::up, key::f1, key::esc},
         {std::string(75, 'P') + "%Sav"}, {2, 7, 5, 5}},
    };
    // The link is the prefix, '%' and the label without its bars, cut to 79 characters: 75 'P',
    // '%' and "Sav" make 79. F1 neither moves the bar nor ends the loop.
    for (const help_case& c : cases) {
        SCOPED_TRACE(c.name);
        help_links.clear();
        script({});
        for (key_code k : c.keys) keyboard.push(k);
        run_selector(c.prefix);
        EXPECT_EQ(help_links, c.links);
        EXPECT_EQ(bar_rows(), c.bar_rows);
    }
}

TEST_F(MenuTest, MenuBarEntryHighlightsAndComesBack) {
    put_text(0, 2, "|F|ile", color_data.menu_text_color, color_data.menu_bold_color);
    // The highlight covers the four-wide entry at column 2 plus one column on each side, columns
    // 1-6; put_menu_item then redraws the label with a space on each side and its hot letter in
    // 'b'.
    select_menu_item(0, 2, 4);
    EXPECT_EQ(attrs(0, 0, 8), ".HHHHHH.");
    put_menu_item(0, 2, 4, "|F|ile", nullptr);
    EXPECT_EQ(text(0, 0, 8), "  File  ");
    EXPECT_EQ(attrs(0, 0, 8), ".tbtttt.");
}

}  // namespace
}  // namespace eep::test
