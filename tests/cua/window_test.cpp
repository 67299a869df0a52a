/*
 * Tests window creation and removal by drawing windows over a known screen and checking the frame,
 * title, shadow and restored cells. A non-destructive window saves the on-screen part of its area,
 * shadow included, and remove_window puts it back. A destructive window saves nothing and leaves
 * its image behind. The fixture installs a sound device whose delay call photographs the buffer,
 * so the frames of the growing-box animation in mode 2 can be inspected one by one. get_screen,
 * put_screen and free_screen are also tested directly, with the same arguments for saving and
 * restoring.
 */
#include "cua/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound.h"
#include "support/fresh_state.h"
#include "support/screen_text.h"

namespace eep::test {
namespace {

// Passed to create_window as the frame attribute, and it also colours the title's unmarked
// characters.
constexpr std::uint8_t frame = 0x70;
// Attribute of the title character between bars.
constexpr std::uint8_t title_key = 0x1F;
// Attribute of the window's inside.
constexpr std::uint8_t fill = 0x71;

// A screen where every cell differs from its neighbours, so a cell put back
// in the wrong place shows.
void paint_pattern() {
    // The character cycles through 26 letters and the attribute through 1 to 7, so cells next to
    // each other always differ.
    for (int i = 0; i < screen_rows * screen_columns; ++i)
        video_buffer[i] = screen_element{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i % 7 + 1)};
}

// Takes a picture of the screen at every pause: each step of the growing
// box ends in one.
class step_recorder : public sound_device {
public:
    void tone(unsigned) override {}
    void silence() override {}
    // Each pause records its length and a copy of the buffer, so there is one picture per
    // animation step.
    void delay(unsigned milliseconds) override {
        delays.push_back(milliseconds);
        pictures.push_back(video_buffer);
    }

    std::vector<unsigned> delays;
    std::vector<screen_cells> pictures;
};

class WindowTest : public fresh_toolkit_test {
protected:
    void SetUp() override {
        fresh_toolkit_test::SetUp();
        clear_screen('.', 0x07);
        // Routes all delays to the recorder for the whole test.
        set_sound(&steps);
    }

    Window open(int y, int x, int height, int width, int mode, int destructive, int shadow, const char* title = "",
                int center = 0) {
        // The argument 1 between center and mode is the same for every window in these tests.
        return create_window(y, x, height, width, frame, title_key, fill, title, center, 1, mode, destructive,
                             shadow);
    }

    step_recorder steps;
};

// ---- Saving and restoring ----

TEST_F(WindowTest, ShadowedWindowInTheCornerSavesOnlyWhatIsOnTheScreen) {
    paint_pattern();
    const screen_cells before = video_buffer;
    // With its shadow the window would cover rows 20 to 25 and columns 70 to 81. Only rows 20 to
    // 24 and columns 70 to 79 exist, and only they are saved.
    Window window = open(20, 70, 5, 10, 1, 0, 1);
    ASSERT_NE(window->screen, nullptr);

    // Marks just outside the saved block must survive the removal.
    put_char(19, 70, '#', 0x4F);
    put_char(20, 69, '#', 0x4F);
    remove_window(window);

    screen_cells expected = before;
    expected[19 * 80 + 70] = screen_element{'#', 0x4F};
    expected[20 * 80 + 69] = screen_element{'#', 0x4F};
    EXPECT_TRUE(same_screen(video_buffer, expected));
}

TEST_F(WindowTest, RemovingGivesBackEveryCellIncludingTheShadow) {
    struct Case {
        int y, x, height, width, mode, shadow;
    };
    // Includes a full-screen window without shadow and one at (15, 60) whose shadow runs past both
    // the bottom and right edges.
    const Case cases[] = {{5, 10, 6, 20, 1, 1}, {5, 10, 10, 60, 2, 1}, {0, 0, 25, 80, 0, 0}, {15, 60, 10, 20, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.x << " " << c.height << "x" << c.width);
        paint_pattern();
        const screen_cells before = video_buffer;
        remove_window(open(c.y, c.x, c.height, c.width, c.mode, 0, c.shadow, "|T|itle"));
        EXPECT_TRUE(same_screen(video_buffer, before));
    }
}

TEST_F(WindowTest, WindowOffTheTopSavesNothingAndDrawsWhatShows) {
    // A top row of -1 saves nothing, so removal leaves the visible rows of the window and its
    // shadow in place.
    Window window = open(-1, 10, 5, 10, 1, 0, 1);
    EXPECT_EQ(window->screen, nullptr);
    remove_window(window);
    EXPECT_EQ(screen_row_text(0).substr(9, 13), cp437(".│        │.."));
    EXPECT_EQ(screen_row_text(3).substr(9, 13), cp437(".└────────┘.."));
    // Column 20 is in the two-column right shadow of a window that covers columns 10 to 19.
    EXPECT_EQ(screen_attr(0, 20), 0x08);
}

TEST_F(WindowTest, DestructiveWindowLeavesItsImage) {
    Window window = open(2, 3, 3, 6, 1, 1, 0);
    EXPECT_EQ(window->screen, nullptr);
    remove_window(window);
    EXPECT_EQ(screen_row_text(2).substr(2, 8), cp437(".┌────┐."));
    EXPECT_EQ(screen_row_text(3).substr(2, 8), cp437(".│    │."));
    EXPECT_EQ(screen_row_text(4).substr(2, 8), cp437(".└────┘."));
}

TEST_F(WindowTest, GetScreenSavesNothingWhenTheCornerIsOffTheScreen) {
    struct Case {
        int y, x, height, width;
    };
    // get_screen returns null when the top-left corner is off the screen or the size is zero.
    // These are the same cases put_area refuses.
    const Case cases[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {25, 0, 1, 1}, {0, 80, 1, 1}, {3, 3, 0, 4}, {3, 3, 4, 0}};
    for (const Case& c : cases) EXPECT_EQ(get_screen(c.y, c.x, c.height, c.width), nullptr);

    screen = nullptr;
    EXPECT_EQ(get_screen(0, 0, 1, 1), nullptr);
}

TEST_F(WindowTest, SavedBlockIsRestoredByTheSameArguments) {
    paint_pattern();
    const screen_cells before = video_buffer;
    // The block runs off the bottom right. Only rows 23 and 24 and columns 75 to 79 are kept, and
    // put_screen with the same arguments writes back exactly those.
    screen_element* cells = get_screen(23, 75, 5, 10);
    clear_screen(' ', 0x07);
    put_screen(cells, 23, 75, 5, 10);
    free_screen(cells);
    for (int y = 23; y < 25; ++y)
        EXPECT_EQ(screen_row_text(y).substr(75), text(before, y, 75, 5)) << y;
    // The cells just above and left of the block stay cleared, so put_screen wrote nothing outside
    // it.
    EXPECT_EQ(screen_row_text(22).substr(75), "     ");
    EXPECT_EQ(screen_row_text(23).substr(70, 5), "     ");
}

// ---- Frames and titles ----

TEST_F(WindowTest, OpeningModesDrawTheFrame) {
    struct Case {
        int mode;
        int center;
        std::vector<const char*> rows;  // rows 1 to 7, columns 2 to 13
    };
    // Mode 0 draws the title and sides but neither the top corners nor the bottom edge. Modes 1
    // and 2 draw the full frame. With centring, the 5-character title starts at 4 + (8 - 5) / 2 =
    // 5.
    const Case cases[] = {
        {0, 0, {"............", "..Title.....", ".│        │.", ".│        │.", ".│        │.", "............", "............"}},
        {1, 0, {"............", ".┌Title───┐.", ".│        │.", ".│        │.", ".│        │.", ".└────────┘.", "............"}},
        {2, 0, {"............", ".┌Title───┐.", ".│        │.", ".│        │.", ".│        │.", ".└────────┘.", "............"}},
        {1, 1, {"............", ".┌─Title──┐.", ".│        │.", ".│        │.", ".│        │.", ".└────────┘.", "............"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " centre " << c.center);
        clear_screen('.', 0x07);
        Window window = open(2, 3, 5, 10, c.mode, 1, 0, "|T|itle", c.center);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(screen_row_text(1 + i).substr(2, 12), cp437(c.rows[i])) << 1 + i;
        const int title_x = c.center ? 5 : 4;
        EXPECT_EQ(screen_attr(2, title_x), title_key);
        EXPECT_EQ(screen_attr(2, title_x + 1), frame);
        EXPECT_EQ(screen_attr(3, 4), fill);
        EXPECT_EQ(screen_attr(3, 3), frame);
        remove_window(window);
    }
}

TEST_F(WindowTest, TitlesStayBetweenTheCornersOfTheFrame) {
    // A window of 10 columns at column 3 has room for 8 title characters,
    // columns 4-11 between the corners in columns 3 and 12; the row is shown
    // from column 1 to 13.
    struct Case {
        const char* title;
        int center;
        const char* top;
        int key_x;  // where the marked letter is, -1 for none
    };
    // Titles are cut to 8 characters. A short centred title is padded with frame lines, and "Seven
    // c" starts at 4 + (8 - 7) / 2 = 4. A marked letter cut away leaves no key attribute, while "A
    // long |t|itle" keeps its t at column 11.
    const Case cases[] = {
        {"|E|ight ch", 1, "..┌Eight ch┐.", 4},
        {"Eight ch", 0, "..┌Eight ch┐.", -1},
        {"Seven c", 1, "..┌Seven c─┐.", -1},
        {"Nine char", 1, "..┌Nine cha┐.", -1},
        {"Nine char", 0, "..┌Nine cha┐.", -1},
        {"Ten chars!", 1, "..┌Ten char┐.", -1},
        {"A title of thirty characters..", 1, "..┌A title ┐.", -1},
        {"A long |t|itle", 0, "..┌A long t┐.", 11},
        {"Cut before |t|he key", 1, "..┌Cut befo┐.", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.title << "\" centre " << c.center);
        clear_screen('.', 0x07);
        Window window = open(2, 3, 5, 10, 1, 1, 0, c.title, c.center);
        EXPECT_EQ(screen_row_text(2).substr(1, 13), cp437(c.top));
        for (int x = 4; x < 12; ++x) {
            const bool key = x == c.key_x;
            EXPECT_EQ(screen_attr(2, x), key ? title_key : frame) << "column " << x;
        }
        EXPECT_EQ(screen_attr(2, 13), 0x07) << "nothing beyond the frame";
        remove_window(window);
    }
}

TEST_F(WindowTest, ShadowDarkensTheCellsButKeepsTheirCharacters) {
    Window window = open(5, 10, 6, 20, 1, 1, 1);
    // Right: columns 30-31 on rows 6-11; bottom: row 11, columns 12-31.
    EXPECT_EQ(screen_row_text(5).substr(29, 4), cp437("┐..."));
    EXPECT_EQ(screen_row_text(11).substr(10, 23), std::string(23, '.'));
    std::vector<std::pair<int, int>> shaded, plain = {{5, 30}, {5, 31}, {6, 32}, {11, 10}, {11, 11}, {12, 12}};
    for (int y = 6; y <= 11; ++y) shaded.insert(shaded.end(), {{y, 30}, {y, 31}});
    for (int x = 12; x <= 31; ++x) shaded.push_back({11, x});
    for (auto [y, x] : shaded) EXPECT_EQ(screen_attr(y, x), 0x08) << y << "," << x;
    // These cells lie just outside the shadow's corners and keep the background attribute.
    for (auto [y, x] : plain) EXPECT_EQ(screen_attr(y, x), 0x07) << y << "," << x;
    remove_window(window);
}

// ---- The growing box ----

TEST_F(WindowTest, GrowingBoxStepsAlongTheShorterSide) {
    struct Box {
        int y, x, height, width;
    };
    struct Case {
        int height, width;
        std::vector<Box> boxes;
    };
    // For the 10 x 60 window the height grows 3, 5, 7 and the width keeps the window's ratio: 3 *
    // 60 / 10 = 18, then 30 and 42. Each box is centred on the window. The last box before full
    // size is followed by the window itself, and a 4-row window takes no step.
    const Case cases[] = {
        {10, 60, {{9, 31, 3, 18}, {8, 25, 5, 30}, {7, 19, 7, 42}}},
        {10, 6, {{8, 12, 5, 3}}},  // 10 x 3 / 6 rows, 3 columns
        {4, 20, {}},               // too low for even a 3-row box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << "x" << c.width);
        clear_screen('.', 0x07);
        steps.pictures.clear();
        steps.delays.clear();
        Window window = open(5, 10, c.height, c.width, 2, 1, 0);
        ASSERT_EQ(steps.pictures.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const Box& b = c.boxes[i];
            const screen_cells& picture = steps.pictures[i];
            const std::string inside(b.width - 2, ' ');
            // Each box is drawn fresh over the background, its inside cleared.
            EXPECT_EQ(text(picture, b.y, b.x - 1, b.width + 2),
                      "." + cp437("┌") + std::string(b.width - 2, '\xC4') + cp437("┐") + ".")
                << "step " << i;
            EXPECT_EQ(text(picture, b.y + b.height / 2, b.x - 1, b.width + 2), "." + cp437("│") + inside + cp437("│") + ".")
                << "step " << i;
            EXPECT_EQ(text(picture, b.y + b.height - 1, b.x - 1, b.width + 2),
                      "." + cp437("└") + std::string(b.width - 2, '\xC4') + cp437("┘") + ".")
                << "step " << i;
            // The row above each box still shows the dots, so no step leaves a trace.
            EXPECT_EQ(text(picture, b.y - 1, b.x, b.width), std::string(b.width, '.')) << "step " << i;
        }
        // Each step pauses for exactly 10 milliseconds.
        for (unsigned ms : steps.delays) EXPECT_EQ(ms, 10u);
        remove_window(window);
    }
}

TEST_F(WindowTest, OnlyModeTwoAnimates) {
    // Modes 0 and 1 open at once, with no pause at all.
    remove_window(open(5, 10, 10, 60, 0, 1, 0));
    remove_window(open(5, 10, 10, 60, 1, 1, 0));
    EXPECT_TRUE(steps.delays.empty());
}

}  // namespace
}  // namespace eep::test
