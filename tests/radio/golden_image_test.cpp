// The codec against images written out by hand from the radio's memory map
// (golden_image.h): encoding gives them byte for byte, and decoding them
// gives back the tables they were written from.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "radio/image_codec.h"
#include "support/fresh_state.h"
#include "support/golden_image.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

constexpr int lsb = 1, usb = 2, am = 3;
constexpr int high = 1, low = 2;

void set_channel(int n, const char* rev, const char* send, int mode, int power) {
    merge_channel(channel_list[static_cast<std::size_t>(n)], n, rev, send, mode, power);
}

struct golden_case {
    const char* file;
    std::function<void()> fill;  // the tables the image was written from
};

const golden_case golden_cases[] = {
    {"blank", [] {}},
    {"channel_7", [] { set_channel(7, "007.1000", "007.1000", usb, low); }},
    {"send_range_4", [] { merge_band(band_list[4], 4, "001.8000", "002.0000"); }},
    {"first_and_last",
     [] {
         set_channel(0, "001.8400", "001.8400", lsb, high);
         set_channel(42, "014.2000", "014.2500", usb, low);
         set_channel(99, "145.6789", "028.5000", am, high);
         merge_call(call_list[0], "145.6789", "007.1000", usb, high);
         merge_band(band_list[0], 0, "003.5000", "003.8000");
         merge_band(band_list[9], 9, "028.0000", "029.7000");
     }},
};

// Each case starts from the tables its image was written from.
class GoldenImages : public ::testing::TestWithParam<golden_case> {
protected:
    void SetUp() override {
        golden = golden_image(GetParam().file);
        blank_tables();
        GetParam().fill();
    }
    void TearDown() override { blank_tables(); }

    std::optional<memory_image> golden;
};

TEST_P(GoldenImages, TheTablesEncodeAsTheImageByteForByte) {
    ASSERT_TRUE(golden);
    EXPECT_EQ(image_differences(encode_image(), *golden), "");
}

// Decoding gives the rows written, and every other row as the radio would
// show it: blank (a send range in its 29-character form), except that with
// the write code set every send range is read, unused ones as 000.0000 to
// 000.0000.
TEST_P(GoldenImages, TheImageDecodesAsTheTables) {
    ASSERT_TRUE(golden);
    const bool ranges_written = (*golden)[287] == 0xC7;
    for (int n = 0; n < band_count; ++n) {
        std::string& row = band_list[static_cast<std::size_t>(n)];
        if (row != blank_band_row(n)) continue;
        if (ranges_written)
            merge_band(row, n, "000.0000", "000.0000");
        else
            row.resize(band_row_length);
    }
    const auto expected_channels = channel_list;
    const auto expected_call = call_list;
    const auto expected_bands = band_list;

    blank_tables();
    decode_image(*golden);
    for (int n = 0; n < channel_count; ++n)
        EXPECT_EQ(channel_list[static_cast<std::size_t>(n)], expected_channels[static_cast<std::size_t>(n)]) << n;
    EXPECT_EQ(call_list, expected_call);
    EXPECT_EQ(band_list, expected_bands);
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenImages, ::testing::ValuesIn(golden_cases),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace eep::test
