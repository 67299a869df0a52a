/*
 * Tests the fixed-width text rows of the channel, call and band tables. It covers the numbered
 * blank rows that new tables start with and the column layout the merge functions write. It also
 * checks that split reads back exactly what merge wrote and leaves the caller's values alone where
 * a row holds nothing. Last, it shows that the blank checks look only at each row's first
 * frequency column.
 */
#include "support/fresh_state.h"
#include "tables/channel_table.h"

#include <gtest/gtest.h>

#include <string>

namespace eep::test {
namespace {

// Rows written with '|' for the column bar, for readability.
std::string row(std::string text) {
    // Each '|' becomes column_bar, so an expected row matches the real separator character while
    // staying readable in the test. All other characters are kept as written.
    for (char& c : text) {
        if (c == '|') c = column_bar;
    }
    return text;
}

class ChannelTable : public fresh_table_test {};

TEST_F(ChannelTable, NewTablesHoldNumberedBlankRows) {
    EXPECT_EQ(channel_list[0], row("  000   |          |          |       |     "));
    EXPECT_EQ(channel_list[99], row("  099   |          |          |       |     "));
    EXPECT_EQ(call_list[0], row("          |          |       |     "));
    EXPECT_EQ(band_list[9], row("  009   |          |          "));
    EXPECT_EQ(channel_list[42].size(), channel_row_length);
    EXPECT_EQ(call_list[0].size(), call_row_length);
    // A blank band row is measured against its own constant, blank_band_row_length, while a filled
    // band row is measured against band_row_length.
    EXPECT_EQ(band_list[3].size(), blank_band_row_length);
    EXPECT_EQ(is_blank_channel_list(), 1);
    EXPECT_EQ(is_blank_call_list(), 1);
    EXPECT_EQ(is_blank_band_list(), 1);
    // New tables also count as saved.
    EXPECT_EQ(is_saved, 1);
}

TEST_F(ChannelTable, EachConstructorMarksTheTablesSaved) {
    // Each constructor is run alone after is_saved has been cleared, to show that every one of
    // them sets the flag back to 1 by itself.
    for (void (*make)() : {new_channel_list, new_call_list, new_band_list}) {
        is_saved = 0;
        make();
        EXPECT_EQ(is_saved, 1);
    }
}

TEST_F(ChannelTable, MergedRowsHaveTheFixedLayout) {
    std::string channel, call, band;
    // In the layout, mode 2 shows USB and mode 3 shows AM, while power 1 shows HIGH and power 2
    // shows LOW. LOW is right-aligned to the width of HIGH.
    merge_channel(channel, 7, "007.1000", "145.6789", 2, 2);
    merge_call(call, "014.2000", "014.2500", 3, 1);
    merge_band(band, 3, "001.8000", "002.0000");
    EXPECT_EQ(channel, row("  007   | 007.1000 | 145.6789 | USB   |  LOW"));
    EXPECT_EQ(call, row(" 014.2000 | 014.2500 |  AM   | HIGH"));
    EXPECT_EQ(band, row("  003   | 001.8000 | 002.0000"));
    EXPECT_EQ(channel.size(), channel_row_length);
    EXPECT_EQ(call.size(), call_row_length);
    EXPECT_EQ(band.size(), band_row_length);
}

TEST_F(ChannelTable, SplitGivesBackWhatMergeTook) {
    struct fields {
        const char* rev;
        const char* send;
        int mode;
        int power;
    };
    // The cases cover both extremes of the frequency text and every mode and power value that
    // merge accepts.
    for (fields f : {fields{"000.0000", "999.9999", 1, 1}, fields{"007.1000", "007.1000", 2, 2},
                     fields{"028.5000", "029.7000", 3, 1}}) {
        std::string channel, call, band;
        merge_channel(channel, 55, f.rev, f.send, f.mode, f.power);
        merge_call(call, f.rev, f.send, f.mode, f.power);
        merge_band(band, 5, f.rev, f.send);

        std::string rev, send;
        int mode = 0, power = 0;
        split_channel(channel, rev, send, mode, power);
        EXPECT_EQ(rev, f.rev);
        EXPECT_EQ(send, f.send);
        EXPECT_EQ(mode, f.mode);
        EXPECT_EQ(power, f.power);

        // The outputs are cleared again so that a split which wrote nothing would be caught.
        rev.clear(), send.clear(), mode = 0, power = 0;
        split_call(call, rev, send, mode, power);
        EXPECT_EQ(rev, f.rev);
        EXPECT_EQ(send, f.send);
        EXPECT_EQ(mode, f.mode);
        EXPECT_EQ(power, f.power);

        rev.clear(), send.clear();
        split_band(band, rev, send);
        EXPECT_EQ(rev, f.rev);
        EXPECT_EQ(send, f.send);
    }
}

TEST_F(ChannelTable, SplitLeavesDefaultsWhereTheRowHasNoValue) {
    struct case_ {
        const char* name;
        std::string channel;
    };
    for (const case_& c : {case_{"blank row", blank_channel_row(4)},
                           case_{"unknown mode and power", row("  004   | 007.1000 | 007.1000 | lsb   | high")},
                           case_{"spaces in mode and power", row("  004   | 007.1000 | 007.1000 |       |     ")},
                           case_{"row cut short", "  004   "}}) {
        SCOPED_TRACE(c.name);
        std::string rev = "default1", send = "default2";
        int mode = 2, power = 2;
        split_channel(c.channel, rev, send, mode, power);
        // Index 10 is where the receive frequency starts. The blank row has a space there and the
        // cut-short row is only 8 characters long, so only the two rows that hold 007.1000 expect
        // a receive value. The others expect both strings untouched. Lowercase names and spaces
        // leave mode and power at 2.
        if (c.channel.size() > 10 && c.channel[10] != ' ') {
            EXPECT_EQ(rev, "007.1000");
        } else {
            EXPECT_EQ(rev, "default1");
            EXPECT_EQ(send, "default2");
        }
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(power, 2);
    }
}

TEST_F(ChannelTable, SelectionOutsideTheListsGivesBlankColumns) {
    std::string channel;
    // Mode 0 and power 9 name no list entry and produce blank columns rather than a refusal.
    merge_channel(channel, 1, "007.1000", "007.1000", 0, 9);
    EXPECT_EQ(channel, row("  001   | 007.1000 | 007.1000 |       |     "));
}

TEST_F(ChannelTable, OnlyTheFirstFrequencyColumnDecidesBlankness) {
    // These rows have only their second frequency filled, yet they still count as blank.
    channel_list[50] = row("  050   |          | 007.1000 | USB   | HIGH");
    call_list[0] = row("          | 007.1000 | USB   | HIGH");
    band_list[2] = row("  002   |          | 002.0000");
    EXPECT_EQ(is_blank_channel_list(), 1);
    EXPECT_EQ(is_blank_call_list(), 1);
    EXPECT_EQ(is_blank_band_list(), 1);

    // Filling the first frequency of a single row, even in the last slot, makes its list
    // non-blank.
    merge_channel(channel_list[99], 99, "007.1000", "007.1000", 1, 1);
    merge_call(call_list[0], "007.1000", "007.1000", 1, 1);
    merge_band(band_list[9], 9, "001.8000", "002.0000");
    EXPECT_EQ(is_blank_channel_list(), 0);
    EXPECT_EQ(is_blank_call_list(), 0);
    EXPECT_EQ(is_blank_band_list(), 0);
}

}  // namespace
}  // namespace eep::test
