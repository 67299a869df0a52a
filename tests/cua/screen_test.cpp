/*
 * Tests the character-cell drawing layer by drawing into a video buffer of 25 rows by 80 columns
 * and reading cells back through the screen_row_text and screen_attr helpers. The fixture fills
 * every cell with a dot in attribute 0x07 and keeps a copy, so a test can show that nothing
 * changed or point to exactly which cells were touched. The cases cover start-up palette and
 * adapter choice, key-code classification, clipping at every screen edge, box styles, bar-marked
 * labels, the function-key line and the scroll bar. Each drawing call is checked against the cells
 * it should leave behind.
 */
#include "cua/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fresh_state.h"
#include "support/screen_text.h"

namespace eep::test {
namespace {

// Plain label attribute, handed to the text calls as their normal attribute.
constexpr std::uint8_t normal = 0x70;
// Attribute for characters between bars, handed to the text calls as their key attribute.
constexpr std::uint8_t marked = 0x71;

// A fresh colour toolkit on a screen of dots, so that every cell a drawing
// touches shows.
class ScreenTest : public fresh_toolkit_test {
protected:
    void SetUp() override {
        fresh_toolkit_test::SetUp();
        clear_screen('.', 0x07);
        // The snapshot is taken after the dots are drawn, so screen_unchanged compares against the
        // dotted screen and not a blank one.
        before = video_buffer;
    }

    bool screen_unchanged() const { return same_screen(video_buffer, before); }

    screen_cells before{};
};

// Builds a run of background cells, for example dots(5) is ".....", to pad an expected row out to
// 80 characters.
std::string dots(int count) { return std::string(count, '.'); }

// ---- Start-up ----

TEST(InitTcua, PicksThePaletteAndAdapter) {
    // A stub display that reports itself as monochrome, so that adapter detection can be steered
    // without real hardware.
    class mono_display : public display_device {
    public:
        void present(const screen_cells&, const cursor_state&) override {}
        bool is_monochrome() const override { return true; }
    } mono;

    // The first argument 0 gives the colour palette: the menu text comes out 0x70 and the shadow
    // 0x08. The second argument ends up in is_help_line, and screen points at the test's video
    // buffer.
    init_tcua(0, 1);
    EXPECT_EQ(video_adapter, 0);
    EXPECT_EQ(color_data.menu_text_color, 0x70);
    EXPECT_EQ(color_data.shadow_color, 0x08);
    EXPECT_EQ(screen, video_buffer.data());
    EXPECT_EQ(is_help_line, 1);

    // Detection asks the display.
    display_device* previous = set_display(&mono);
    // The first argument 2 makes init_tcua ask the display. The monochrome stub yields adapter 1
    // and the monochrome attributes.
    init_tcua(2, 0);
    set_display(previous);
    EXPECT_EQ(video_adapter, 1);
    EXPECT_EQ(color_data.menu_text_color, 0x07);
    EXPECT_EQ(color_data.working_color, 0x70);
    EXPECT_EQ(is_help_line, 0);

    // With the usual display put back, detection with argument 2 gives adapter 0 again.
    init_tcua(2, 1);
    EXPECT_EQ(video_adapter, 0);
}

TEST(InitTcua, BeforeStartUpNothingIsDrawn) {
    init_tcua(0, 1);
    clear_screen('.', 0x07);
    const screen_cells before = video_buffer;
    // A null screen pointer stands for the toolkit not being started. Every drawing call below
    // must leave the buffer alone, clear_screen included.
    screen = nullptr;
    put_char(0, 0, 'X', 0x1F);
    put_area(0, 0, 5, 5, 3, 'X', 0x1F);
    put_text(1, 1, "Text", 0x1F, 0x1E);
    clear_screen('X', 0x1F);
    // Re-running init_tcua puts the screen pointer back, so the buffer can be compared and later
    // tests still draw.
    init_tcua(0, 1);
    EXPECT_TRUE(same_screen(video_buffer, before));
}

// ---- Key codes ----

TEST(KeyCodes, PrintableAndAlphabetic) {
    struct Case {
        key_code key;
        int printable;
        int alpha;
    };
    // Key codes keep the scan code in the high byte and the character in the low byte. Only the
    // low byte 0x20 to 0x7E counts as printable here. A zero low byte, as in Alt-Y, or 0xE0, as on
    // the grey keys, is not printable.
    const Case cases[] = {
        {0x1579, 1, 1},  // y
        {0x1E41, 1, 1},  // A
        {0x3920, 1, 0},  // Space
        {0x297E, 1, 0},  // ~
        {0x0E7F, 0, 0},  // Ctrl-Backspace
        {0x0080, 0, 0},  // first byte above ASCII
        {0x00FF, 0, 0},
        {0x1C0D, 0, 0},  // Enter
        {0x1500, 0, 0},  // Alt-Y
        {0x48E0, 0, 0},  // grey Up
        {0x0040, 1, 0},  // @, just before A
        {0x005B, 1, 0},  // [, just after Z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(my_isprint(c.key), c.printable);
        // my_isalpha is compared only as zero or non-zero, because any true value is accepted.
        EXPECT_EQ(my_isalpha(c.key) != 0, c.alpha != 0);
    }
}

TEST(KeyCodes, LettersAndTheirAltKeysShareTheAltCode) {
    // y (0x1579), Y (0x1559) and Alt-Y (0x1500) all share scan code 0x15. toalt keeps that scan
    // code and clears the character byte.
    EXPECT_EQ(toalt(0x1579), 0x1500u);  // y
    EXPECT_EQ(toalt(0x1559), 0x1500u);  // Y
    EXPECT_EQ(toalt(0x1500), 0x1500u);  // Alt-Y
    EXPECT_EQ(toasc(0x1579), 'y');
    // toasc returns the low byte as a signed char, so the grey-key prefix 0xE0 comes back
    // negative.
    EXPECT_EQ(toasc(0x48E0), static_cast<signed char>(0xE0));
}

TEST(KeyCodes, GetchAtPutsTheCursorWhereTheKeyActs) {
    scripted_keyboard keys{0x1E61};
    keyboard_device* previous = set_keyboard(&keys);
    // my_getch_at moves the cursor to row 7, column 12 before reading, and the cursor stays there
    // afterwards.
    const key_code key = my_getch_at(7, 12);
    set_keyboard(previous);
    EXPECT_EQ(key, 0x1E61);
    EXPECT_EQ(my_wherey(), 7);
    EXPECT_EQ(my_wherex(), 12);
}

TEST(ReverseAttribute, SwapsColoursAndDropsIntensityAndBlink) {
    // The two nibbles swap, and both the intensity bit and the blink bit are cleared. For 0x70,
    // background 7 and foreground 0 become 0x07.
    EXPECT_EQ(reverse_attribute(0x70), 0x07);
    // Old foreground F loses intensity and becomes background 7. Old background 1 becomes the
    // foreground, giving 0x71.
    EXPECT_EQ(reverse_attribute(0x1F), 0x71);
    // Old background F loses blink and becomes foreground 7. Old foreground 8 loses intensity and
    // becomes background 0, giving 0x07.
    EXPECT_EQ(reverse_attribute(0xF8), 0x07);  // blinking dark grey on grey
}

// ---- Clipping ----

TEST_F(ScreenTest, PutCharOutsideTheScreenChangesNothing) {
    // Each pair is one step past an edge, or a corner past two edges. The valid rows are 0 to 24
    // and the valid columns 0 to 79.
    const int outside[][2] = {{25, 0}, {0, 80}, {-1, 0}, {0, -1}, {25, 80}, {-1, -1}};
    for (const auto& [y, x] : outside) put_char(y, x, 'X', 0x1F);
    EXPECT_TRUE(screen_unchanged());

    // The very last cell is still inside the screen and must be drawn.
    put_char(24, 79, 'X', 0x1F);
    EXPECT_EQ(screen_row_text(24), dots(79) + "X");
    EXPECT_EQ(screen_attr(24, 79), 0x1F);
}

TEST_F(ScreenTest, PutAreaIsClippedAtTheBottomRight) {
    // Rows 23 to 27 and columns 70 to 89 are asked for. Only rows 23 and 24 and columns 70 to 79
    // exist, and flag 3 writes both character and attribute there.
    put_area(23, 70, 5, 20, 3, ' ', 0x1F);
    EXPECT_EQ(screen_row_text(22), dots(80));
    EXPECT_EQ(screen_row_text(23), dots(70) + std::string(10, ' '));
    EXPECT_EQ(screen_row_text(24), dots(70) + std::string(10, ' '));
    EXPECT_EQ(screen_attr(24, 79), 0x1F);
    EXPECT_EQ(screen_attr(24, 69), 0x07);
}

TEST_F(ScreenTest, PutAreaWithItsCornerOffTheScreenOrNoSizeDrawsNothing) {
    struct Case {
        int y, x, height, width;
    };
    // A top-left corner above or left of the screen draws nothing at all, even when part of the
    // area would show. Neither does a corner past the bottom or right edge, or a zero height or
    // width.
    const Case cases[] = {{-1, 0, 3, 10}, {0, -1, 3, 10}, {25, 0, 1, 1}, {0, 80, 1, 1}, {5, 5, 0, 5}, {5, 5, 5, 0}};
    for (const Case& c : cases) put_area(c.y, c.x, c.height, c.width, 3, 'X', 0x1F);
    EXPECT_TRUE(screen_unchanged());
}

TEST_F(ScreenTest, PutAreaFlagsChooseCharacterOrAttribute) {
    // Flag 1 writes only the character and keeps the cell's attribute. Flag 2 writes only the
    // attribute and keeps the character.
    put_area(0, 0, 1, 2, 1, 'C', 0x1F);
    put_area(1, 0, 1, 2, 2, 'A', 0x1F);
    EXPECT_EQ(screen_row_text(0).substr(0, 3), "CC.");
    EXPECT_EQ(screen_attr(0, 0), 0x07);
    EXPECT_EQ(screen_row_text(1).substr(0, 3), "...");
    EXPECT_EQ(screen_attr(1, 1), 0x1F);
    EXPECT_EQ(screen_attr(1, 2), 0x07);
}

// ---- Boxes ----

TEST_F(ScreenTest, PutBoxDrawsEachStyle) {
    // Styles 1, 2 and 3 give single lines, double lines, and single lines with a doubled right
    // side and bottom.
    put_box(0, 0, 3, 4, 1, 0x1F);
    put_box(0, 10, 3, 4, 2, 0x1F);
    put_box(0, 20, 3, 4, 3, 0x1F);
    EXPECT_EQ(screen_row_text(0).substr(0, 24), cp437("┌──┐......╔══╗......┌──╖"));
    EXPECT_EQ(screen_row_text(1).substr(0, 24), cp437("│..│......║..║......│..║"));
    EXPECT_EQ(screen_row_text(2).substr(0, 24), cp437("└──┘......╚══╝......╘══╝"));
    EXPECT_EQ(screen_attr(0, 0), 0x1F);
    EXPECT_EQ(screen_attr(1, 1), 0x07);  // the inside is left alone
}

TEST_F(ScreenTest, BlankBoxStyleClearsTheFrameCells) {
    // Style 0 writes zero bytes into the frame cells, not spaces. The inside is again left alone.
    put_box(0, 0, 3, 3, 0, 0x1F);
    EXPECT_EQ(screen_row_text(0).substr(0, 4), std::string("\0\0\0.", 4));
    EXPECT_EQ(screen_row_text(1).substr(0, 4), std::string("\0.\0.", 4));
}

TEST_F(ScreenTest, PutBoxNeedsTwoRowsAndTwoColumns) {
    // A box one row high or one column wide draws nothing.
    put_box(0, 0, 1, 5, 1, 0x1F);
    put_box(0, 0, 5, 1, 1, 0x1F);
    EXPECT_TRUE(screen_unchanged());

    // A two-row box is only its top and bottom edges. A two-column box is only corners and sides.
    put_box(0, 0, 2, 4, 1, 0x1F);
    put_box(5, 0, 4, 2, 1, 0x1F);
    EXPECT_EQ(screen_row_text(0).substr(0, 5), cp437("┌──┐."));
    EXPECT_EQ(screen_row_text(1).substr(0, 5), cp437("└──┘."));
    EXPECT_EQ(screen_row_text(2).substr(0, 5), ".....");
    EXPECT_EQ(screen_row_text(5).substr(0, 3), cp437("┌┐."));
    EXPECT_EQ(screen_row_text(6).substr(0, 3), cp437("││."));
    EXPECT_EQ(screen_row_text(8).substr(0, 3), cp437("└┘."));
}

TEST_F(ScreenTest, PutSidesDrawsOnlyTheEdges) {
    // Only the left and right sides are drawn. The top and bottom rows of the area stay as they
    // were.
    put_sides(0, 0, 4, 4, 2, 0x1F);
    EXPECT_EQ(screen_row_text(0).substr(0, 5), ".....");
    EXPECT_EQ(screen_row_text(1).substr(0, 5), cp437("║..║."));
    EXPECT_EQ(screen_row_text(2).substr(0, 5), cp437("║..║."));
    EXPECT_EQ(screen_row_text(3).substr(0, 5), ".....");
}

TEST_F(ScreenTest, BoxRunningOffTheScreenKeepsItsVisibleCells) {
    // The box spans rows 23 to 26 and columns 77 to 81. Only its top-left part is visible, so
    // neither the right corner nor the bottom edge appears.
    put_box(23, 77, 4, 5, 1, 0x1F);
    EXPECT_EQ(screen_row_text(23).substr(76), cp437(".┌──"));
    EXPECT_EQ(screen_row_text(24).substr(76), cp437(".│.."));
}

// ---- Labels ----

TEST_F(ScreenTest, BarsSwitchBetweenNormalAndKeyAttribute) {
    struct Case {
        const char* label;
        const char* shown;
        const char* attrs;  // n normal, k key
    };
    // Each bar switches between the normal and key attributes and takes no cell. Two bars in a row
    // switch on and off again. A bar without a partner leaves the rest of the label marked.
    const Case cases[] = {
        {"A||B", "AB", "nn"},
        {"A|B", "AB", "nk"},
        {"|F|ile", "File", "knnn"},
        {"OK|<ENTER>|", "OK<ENTER>", "nnkkkkkkk"},
        {"Un|matched", "Unmatched", "nnkkkkkkk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear_screen('.', 0x07);
        put_text(3, 5, c.label, normal, marked);
        const std::string shown = c.shown;
        EXPECT_EQ(screen_row_text(3), dots(5) + shown + dots(75 - static_cast<int>(shown.size())));
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(screen_attr(3, 5 + static_cast<int>(i)), c.attrs[i] == 'k' ? marked : normal) << i;
        // text_length counts only the cells shown, so bars are not counted.
        EXPECT_EQ(text_length(c.label), static_cast<int>(shown.size()));
    }
}

TEST_F(ScreenTest, LabelIsCutOffAtTheRightEdge) {
    put_text(0, 77, "Long", normal, marked);
    // A label starting at column -2 loses its first two characters, and "ng" lands in columns 0
    // and 1.
    put_text(1, -2, "Long", normal, marked);
    EXPECT_EQ(screen_row_text(0).substr(75), "..Lon");
    EXPECT_EQ(screen_row_text(2).substr(0, 2), "..");  // no wrap onto the next row
    EXPECT_EQ(screen_row_text(1).substr(0, 3), "ng.");
}

TEST_F(ScreenTest, CenterTextTruncatesTowardZero) {
    struct Case {
        int width;
        const char* label;
        int start;
    };
    // The start column is 20 plus (10 - shown length) / 2, using integer division that truncates
    // toward zero. For example, 20 + (10 - 13) / 2 gives 20 - 1 = 19.
    const Case cases[] = {
        {10, "abc", 23},            // (10 - 3) / 2 = 3
        {10, "abcd", 23},           // 3
        {10, "|a|bcd", 23},         // bars take no cell
        {10, "abcdefghijklm", 19},  // (10 - 13) / 2 = -1, not -2
        {10, "abcdefghijklmn", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clear_screen('.', 0x07);
        center_text(0, 20, c.width, c.label, normal, marked);
        const std::string row = screen_row_text(0);
        EXPECT_EQ(row[c.start - 1], '.');
        EXPECT_EQ(row[c.start], 'a');
    }
}

TEST_F(ScreenTest, PutTextJustifiedFillsToTheWidth) {
    // The width is 6 and the padding is '_' in 0x1F. Flag 1 puts the text at the left and pads
    // after it. Flag 0 pads first, so the text ends at column 15.
    put_text_justified(0, 10, "a|b|c", normal, marked, 6, 1, '_', 0x1F);
    put_text_justified(1, 10, "a|b|c", normal, marked, 6, 0, '_', 0x1F);
    // A text longer than the width is shown whole, and no padding is added.
    put_text_justified(2, 10, "123456789", normal, marked, 6, 1, '_', 0x1F);
    put_text_justified(3, 10, "123456789", normal, marked, 6, 0, '_', 0x1F);
    EXPECT_EQ(screen_row_text(0).substr(9, 8), ".abc___.");
    EXPECT_EQ(screen_row_text(1).substr(9, 8), ".___abc.");
    EXPECT_EQ(screen_row_text(2).substr(9, 11), ".123456789.");
    EXPECT_EQ(screen_row_text(3).substr(9, 11), ".123456789.");
    EXPECT_EQ(screen_attr(0, 11), marked);
    EXPECT_EQ(screen_attr(0, 13), 0x1F);
    EXPECT_EQ(screen_attr(1, 10), 0x1F);
    EXPECT_EQ(screen_attr(1, 13), normal);
}

TEST_F(ScreenTest, PutPartTextWritesExactlyCountCells) {
    // Exactly count cells are written. Bars are ordinary characters here. A shorter text is padded
    // with '-', and a longer one is cut, so "abcdefgh" with count 3 gives "abc".
    put_part_text(0, 0, "ab|c", 6, normal, '-');
    put_part_text(1, 0, "abcdefgh", 3, normal, '-');
    put_part_text(2, 0, "", 2, normal, '-');
    EXPECT_EQ(screen_row_text(0).substr(0, 7), "ab|c--.");
    EXPECT_EQ(screen_row_text(1).substr(0, 4), "abc.");
    EXPECT_EQ(screen_row_text(2).substr(0, 3), "--.");
    EXPECT_EQ(screen_attr(0, 2), normal);
}

// ---- Function-key line ----

TEST_F(ScreenTest, FunctionKeyLineHasTenSlots) {
    // Slot k fills columns 8k to 8k+7: its digit, then a label of up to six characters padded with
    // spaces. The tenth slot is numbered 0.
    put_fkeys(0x70, 0x7F, {"Help", "Contns", "Index", "", "", "Search", "LdFile", "", "", ""});
    EXPECT_EQ(screen_row_text(24),
              "1Help   2Contns 3Index  4       5       6Search 7LdFile 8       9       0       ");
    std::string numbers(80, 'l');
    numbers[0] = 'n';
    // The number attribute covers each slot's digit and also the last cell of the slot before it.
    // For example, columns 7 and 8 are both 0x70. Every other cell takes the label attribute.
    for (int x = 7; x < 79; x += 8) numbers[x] = numbers[x + 1] = 'n';
    numbers[79] = 'n';
    for (int x = 0; x < 80; ++x) EXPECT_EQ(screen_attr(24, x), numbers[x] == 'n' ? 0x70 : 0x7F) << x;
}

// ---- Scroll bar ----

TEST_F(ScreenTest, ScrollBarThumbFollowsThePosition) {
    struct Case {
        int position;
        int thumb_row;
    };
    // Height 10 from row 5: the track is rows 6 to 13.
    const Case cases[] = {{1, 6}, {13, 7}, {50, 10}, {99, 13}, {100, 13}, {150, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        clear_screen('.', 0x07);
        put_scroll_bar(5, 40, 10, 0x30, c.position, 100);
        std::string column;
        // The column is read from row 4 to row 15, one cell beyond each arrow. This proves the bar
        // stays within its 10 rows.
        for (int y = 4; y <= 15; ++y) column += screen_row_text(y)[40];
        std::string expected = "." + cp437("↑░░░░░░░░↓") + ".";
        // The column string starts at row 4, so the thumb's row becomes index thumb_row - 4.
        expected[c.thumb_row - 4] = static_cast<char>(0xB2);
        EXPECT_EQ(column, expected);
    }
}

TEST_F(ScreenTest, ScrollBarArrowsUseTheReverseAttribute) {
    put_scroll_bar(5, 40, 10, 0x30, 1, 100);
    // Both arrows take reverse_attribute(0x30), which is 0x03, while the track keeps 0x30.
    EXPECT_EQ(screen_attr(5, 40), 0x03);
    EXPECT_EQ(screen_attr(14, 40), 0x03);
    for (int y = 6; y <= 13; ++y) EXPECT_EQ(screen_attr(y, 40), 0x30) << y;
}

TEST_F(ScreenTest, UpdateScrollBarMovesTheThumbAndKeepsTheAttributes) {
    put_scroll_bar(5, 40, 10, 0x30, 1, 100);
    // Flag 2 recolours only the track's attributes and keeps its characters.
    put_area(6, 40, 8, 1, 2, 0, 0x1F);  // a focused list recolours its bar
    // update_scroll_bar rewrites only characters. The old thumb cell returns to the track
    // character, and the new thumb keeps the 0x1F that was already there.
    update_scroll_bar(5, 40, 10, 100, 100);
    EXPECT_EQ(screen_row_text(6)[40], static_cast<char>(0xB0));
    EXPECT_EQ(screen_row_text(13)[40], static_cast<char>(0xB2));
    EXPECT_EQ(screen_attr(13, 40), 0x1F);
}

TEST_F(ScreenTest, ScrollBarOfTwoRowsOrFewerDrawsNothing) {
    // Two rows leave no room for a track between the arrows. Both put_scroll_bar and
    // update_scroll_bar then do nothing.
    put_scroll_bar(5, 40, 2, 0x30, 1, 100);
    put_scroll_bar(5, 41, 1, 0x30, 1, 100);
    update_scroll_bar(5, 42, 2, 1, 100);
    EXPECT_TRUE(screen_unchanged());
}

}  // namespace
}  // namespace eep::test
