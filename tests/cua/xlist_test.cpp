#include "cua/xlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {

// The dialog's frame is at (1, 1); an extended list at relative (3, 2),
// 6 rows by 15 columns, has its frame on screen rows 4-9, columns 3-17,
// and four list rows (5-8) of 13 text columns inside.
constexpr int frame_top = 4;
constexpr int frame_bottom = 9;
constexpr int frame_left = 3;
constexpr int frame_width = 15;

// One list row as drawn: the left edge or marker, the text filled out to
// 13 columns, the right edge or scroll bar cell.
std::string list_row(const char* left, const std::string& text, const char* right) {
    std::string padded = text;
    padded.resize(13, ' ');
    return cp437(left) + padded + cp437(right);
}

class ExtendedListBoxTest : public keyloop_test {
protected:
    void SetUp() override {
        keyloop_test::SetUp();
        dialog = create_dialog(1, 1, 14, 40, "TEST", key_list.data(), static_cast<int>(key_list.size()));
        xlist = create_xlist(dialog, 3, 2, 6, frame_width, "|D|irectories", rows.data(),
                             static_cast<int>(rows.size()), &start, &selected, {});
    }
    void TearDown() override {
        remove_xlist(xlist);
        remove_dialog(dialog);
        keyloop_test::TearDown();
    }

    const std::vector<key_code> key_list{key::enter, key::esc, key::tab};
    const std::vector<std::string> rows{"..\\", "SUB\\", "A:", "C:", "D:"};
    Dialog dialog = nullptr;
    Xlist xlist = nullptr;
    int start = 1;
    int selected = 1;
};

TEST_F(ExtendedListBoxTest, DrawsTitledFrameAroundTheList) {
    EXPECT_EQ(text(frame_top, frame_left, frame_width), cp437("┌Directories──┐"));
    EXPECT_EQ(attrs(frame_top, frame_left, frame_width), "rc" + std::string(13, 'r'));
    EXPECT_EQ(text(5, frame_left, frame_width), list_row("►", "..\\", "↑"));
    EXPECT_EQ(text(6, frame_left, frame_width), list_row("│", "SUB\\", "▓"));
    EXPECT_EQ(text(7, frame_left, frame_width), list_row("│", "A:", "░"));
    EXPECT_EQ(text(8, frame_left, frame_width), list_row("│", "C:", "↓"));
    EXPECT_EQ(text(frame_bottom, frame_left, frame_width), cp437("└─────────────┘"));
}

TEST_F(ExtendedListBoxTest, FocusLightsFrameLinesAndGivesTitleColoursBack) {
    script({typed('s'), key::esc});
    EXPECT_EQ(dialog_xlist(xlist), key::esc);
    EXPECT_EQ(selected, 2);  // typed ahead, letter case ignored

    const screen_cells& focused = frames()[0].cells;
    EXPECT_EQ(attrs(focused, frame_top, frame_left, frame_width), std::string(frame_width, 'c'));
    EXPECT_EQ(attrs(focused, frame_bottom, frame_left, frame_width), std::string(frame_width, 'c'));
    EXPECT_EQ(attrs(focused, 5, frame_left, 14), std::string(14, 'H'));

    EXPECT_EQ(text(frame_top, frame_left, frame_width), cp437("┌Directories──┐"));
    EXPECT_EQ(attrs(frame_top, frame_left, frame_width), "rc" + std::string(13, 'r'));
    EXPECT_EQ(attrs(frame_bottom, frame_left, frame_width), std::string(frame_width, 'r'));
    EXPECT_EQ(text(6, frame_left, 5), cp437("►SUB\\"));
}

}  // namespace
}  // namespace eep::test
