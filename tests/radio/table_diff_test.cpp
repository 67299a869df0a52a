// Tables compared as the radio holds them: the lines eep --diff prints and
// a verified write reports.
#include "radio/table_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fresh_state.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

TEST(TableDiff, LinesComeInTableFileOrderWithTheirFields) {
    blank_tables();
    merge_channel(channel_list[12], 12, "014.2000", "014.2000", 2, 1);
    merge_channel(channel_list[99], 99, "005.0000", "005.0000", 3, 2);
    merge_band(band_list[3], 3, "007.0000", "007.3000");
    const table_rows old_rows = current_rows();

    merge_channel(channel_list[12], 12, "014.2500", "014.2500", 2, 2);
    merge_channel(channel_list[13], 13, "007.1000", "007.1000", 1, 1);
    channel_list[99] = blank_channel_row(99);
    band_list[3] = blank_band_row(3);
    merge_call(call_list[0], "003.6000", "003.6500", 3, 2);
    const table_rows new_rows = current_rows();

    EXPECT_EQ(row_differences(old_rows, new_rows),
              (std::vector<std::string>{
                  "call channel: (blank) -> 003.6000 003.6500 AM LOW",
                  "band 003: 007.0000 007.3000 -> (blank)",
                  "channel 012: 014.2000 014.2000 USB HIGH -> 014.2500 014.2500 USB LOW",
                  "channel 013: (blank) -> 007.1000 007.1000 LSB HIGH",
                  "channel 099: 005.0000 005.0000 AM LOW -> (blank)",
              }));
    EXPECT_TRUE(row_differences(new_rows, new_rows).empty());
}

// One send range in use brings the other nine back with 000.0000 edges, and
// a call channel whose receive frequency is 000.0000 comes back blank: the
// radio's view, not the file's. The tables themselves are left alone.
TEST(TableDiff, TheRadioViewIsWhatAnImageGivesBack) {
    blank_tables();
    merge_band(band_list[3], 3, "007.0000", "007.3000");
    merge_call(call_list[0], "000.0000", "014.2000", 2, 1);
    merge_channel(channel_list[5], 5, "007.1000", "007.1000", 1, 2);
    is_saved = 0;
    const table_rows before = current_rows();

    const table_rows view = radio_view();
    EXPECT_EQ(current_rows(), before);
    EXPECT_EQ(is_saved, 0);
    EXPECT_EQ(view, rows_of_image(encode_image()));
    EXPECT_EQ(current_rows(), before);

    const std::vector<std::string> lines = row_differences(before, view);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "call channel: 000.0000 014.2000 USB HIGH -> (blank)");
    EXPECT_EQ(lines[1], "band 000: (blank) -> 000.0000 000.0000");
    EXPECT_EQ(lines[9], "band 009: (blank) -> 000.0000 000.0000");
}

}  // namespace
}  // namespace eep::test
