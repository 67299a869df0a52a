// Two sets of tables compared as the radio holds them: what eep --diff
// prints and what a write is verified by. A table file goes through the
// memory image first, so that what the radio cannot tell apart (blank send
// ranges next to used ones come back with 000.0000 edges) is no difference.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "radio/image_codec.h"
#include "tables/channel_table.h"

namespace eep {

// The rows of the three tables.
struct table_rows {
    std::array<std::string, call_count> call;
    std::array<std::string, band_count> bands;
    std::array<std::string, channel_count> channels;
    bool operator==(const table_rows&) const = default;
};

// The current tables as they are.
table_rows current_rows();

// The current tables as the radio gives them back after a write: encoded
// into an image and decoded again. The tables themselves stay as they are.
table_rows radio_view();

// The rows an image decodes into. The tables stay as they are.
table_rows rows_of_image(const memory_image& image);

// One line per row that differs, in the order of the table file (the call
// channel, bands 000-009, channels 000-099):
//     channel 012: 014.2000 014.2000 USB HIGH -> 014.2500 014.2500 USB LOW
//     band 003: 007.0000 007.3000 -> (blank)
// Empty when the rows are the same.
std::vector<std::string> row_differences(const table_rows& old_rows, const table_rows& new_rows);

}  // namespace eep
