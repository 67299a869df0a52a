// The undo history under the lists: what counts as a step, how many are
// kept, and what forgets them.
#include "tables/undo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/fresh_state.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

class UndoHistory : public fresh_table_test {
protected:
    // Fills a channel row with a frequency of its own and notes the change.
    static void change_channel(int slot, int mhz) {
        const table_copy before = rows_of(table_id::channels);
        char frequency[16];
        std::snprintf(frequency, sizeof frequency, "%3.3d.0000", mhz % 1000);
        merge_channel(channel_list[static_cast<std::size_t>(slot)], slot, frequency, frequency, 1, 1);
        note_change(table_id::channels, slot, before);
    }
};

TEST_F(UndoHistory, KeepsTheLastHundredStepsOnly) {
    for (int i = 0; i <= static_cast<int>(undo_steps_kept); ++i) change_channel(i % channel_count, i + 1);
    EXPECT_EQ(undo_steps(table_id::channels), undo_steps_kept);
    for (std::size_t i = 0; i < undo_steps_kept; ++i) ASSERT_TRUE(undo_last_change(table_id::channels));
    EXPECT_FALSE(undo_last_change(table_id::channels));
    EXPECT_EQ(channel_list[0].substr(10, 8), "001.0000") << "the oldest change is kept, its step dropped";
    for (int slot = 1; slot < channel_count; ++slot)
        EXPECT_TRUE(is_blank_channel(channel_list[static_cast<std::size_t>(slot)])) << slot;
}

TEST_F(UndoHistory, ATableLeftAsItWasIsNoChange) {
    is_saved = 1;
    EXPECT_FALSE(note_change(table_id::channels, 3, rows_of(table_id::channels)));
    EXPECT_EQ(is_saved, 1);
    EXPECT_EQ(undo_steps(table_id::channels), 0u);
}

TEST_F(UndoHistory, UndoPutsBackTheRowsSelectsTheirSlotAndCountsAsAChange) {
    change_channel(42, 7);
    is_saved = 1;
    EXPECT_EQ(undo_last_change(table_id::channels), 42);
    EXPECT_EQ(channel_list[42], blank_channel_row(42));
    EXPECT_EQ(is_saved, 0);
}

// Replacing a table forgets its steps: none of them fits the new rows.
TEST_F(UndoHistory, ANewTableForgetsOnlyItsOwnSteps) {
    change_channel(1, 1);
    const table_copy bands_before = rows_of(table_id::bands);
    merge_band(band_list[0], 0, "007.0000", "007.2000");
    note_change(table_id::bands, 0, bands_before);

    new_channel_list();
    EXPECT_EQ(undo_steps(table_id::channels), 0u);
    EXPECT_EQ(undo_steps(table_id::bands), 1u);
    new_band_list();
    EXPECT_EQ(undo_steps(table_id::bands), 0u);
}

}  // namespace
}  // namespace eep::test
