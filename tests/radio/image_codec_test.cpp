/*
 * Checks encode_image and decode_image, which convert between the channel, call and send-range
 * tables and a memory_image of the radio. Encoding tests fill rows through merge_channel,
 * merge_call and merge_band, then compare the bytes at each record's offset. Decoding tests build
 * an image from header_only plus chosen records, then compare the rows that come back. SetUp
 * blanks the tables, and EncodesRecordsInPlace calls it again for each case, so no case sees
 * another's rows.
 */
#include "radio/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/fresh_state.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

using bytes = std::vector<std::uint8_t>;

// Rows written with '|' for the column bar, for readability.
std::string row(std::string text) {
    std::replace(text.begin(), text.end(), '|', column_bar);
    return text;
}

// Start of record n: the first record's offset plus n record sizes, computed in size_t.
std::size_t channel_at(int n) { return channel_records_offset + channel_record_size * static_cast<std::size_t>(n); }
std::size_t band_at(int n) { return band_records_offset + band_record_size * static_cast<std::size_t>(n); }

// The image blank tables encode to: all zero except three fixed header bytes, at offsets 0, 1 and
// 8.
memory_image header_only() {
    memory_image image{};
    image[0] = 0xA5;
    image[1] = 0x63;
    image[8] = 0x59;
    return image;
}

// Copies count bytes from offset; the caller keeps offset + count within the image.
bytes bytes_at(const memory_image& image, std::size_t offset, std::size_t count) {
    return bytes(image.begin() + static_cast<std::ptrdiff_t>(offset),
                 image.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// Overwrites the image from offset with data, which must fit before the end.
void put(memory_image& image, std::size_t offset, const bytes& data) {
    std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Write rows into the live tables through the merge functions. Frequencies are text of the form
// ddd.dddd. The encode and decode cases together show that mode and power are stored one lower
// than given: mode 2 and power 2 become stored codes 1 and 1.
void set_channel(int n, const char* rev, const char* send, int mode, int power) {
    merge_channel(channel_list[static_cast<std::size_t>(n)], n, rev, send, mode, power);
}
void set_call(const char* rev, const char* send, int mode, int power) { merge_call(call_list[0], rev, send, mode, power); }
void set_band(int n, const char* low, const char* high) {
    merge_band(band_list[static_cast<std::size_t>(n)], n, low, high);
}

class ImageCodec : public ::testing::Test {
protected:
    void SetUp() override {
        blank_tables();
    }
};

// --- Encoding -----------------------------------------------------------------

struct encode_case {
    const char* name;
    std::function<void()> fill;
    std::size_t offset;
    bytes expected;
};

// Each case fills one row and names the offset and bytes that must result; only that many bytes
// are compared.
const encode_case encode_cases[] = {
    {"memory channel", [] { set_channel(5, "007.1000", "007.1000", 2, 2); }, channel_at(5),
     {0x00, 0x01, 0x01, 0x00, 0x07, 0x10, 0x00, 0x00, 0x00, 0x07, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"every channel digit", [] { set_channel(0, "145.6789", "987.6543", 1, 1); }, channel_at(0),
     {0x00, 0x00, 0x00, 0x01, 0x45, 0x67, 0x89, 0x00, 0x09, 0x87, 0x65, 0x43, 0x00, 0x00, 0x00, 0x00}},
    {"call channel", [] { set_call("145.6789", "007.1000", 3, 1); }, call_record_offset,
     {0x00, 0x02, 0x00, 0x01, 0x45, 0x67, 0x89, 0x00, 0x00, 0x07, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"send range", [] { set_band(0, "001.8000", "002.0000"); }, band_at(0),
     {0x00, 0x1B, 0x77, 0x40, 0x00, 0x1E, 0x84, 0x80}},
    {"highest send range", [] { set_band(9, "999.9999", "999.9999"); }, band_at(9),
     {0x3B, 0x9A, 0xC9, 0x9C, 0x3B, 0x9A, 0xC9, 0x9C}},
    // Ranges 1-9 are blank and encoded after range 0: none may clear the code.
    {"write code stays set", [] { set_band(0, "001.8000", "002.0000"); }, band_write_code_offset, {0xC7}},
    {"write-information bits",
     [] {
         // Each filled channel sets one bit. This follows the layout given for channel 13 below:
         // channel 0 is bit 0 of the first byte (0x01), 9 is bit 1 of the second (0x02), and 99 is
         // bit 3 of the thirteenth (0x08).
         set_channel(0, "001.0000", "001.0000", 1, 1);
         set_channel(9, "001.0000", "001.0000", 1, 1);
         set_channel(99, "001.0000", "001.0000", 1, 1);
     },
     write_info_offset, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08}},
};

TEST_F(ImageCodec, EncodesRecordsInPlace) {
    for (const encode_case& c : encode_cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so every encoding holds only that case's row.
        SetUp();
        c.fill();
        EXPECT_EQ(bytes_at(encode_image(), c.offset, c.expected.size()), c.expected);
    }
}

// Blank tables leave every record and every bit zero; only the header bytes are set.
TEST_F(ImageCodec, BlankTablesEncodeAsHeaderOnly) { EXPECT_EQ(encode_image(), header_only()); }

TEST_F(ImageCodec, LastChannelAloneTouchesOnlyItsBitAndRecord) {
    set_channel(99, "028.5000", "029.7000", 3, 2);
    memory_image expected = header_only();
    // Channel 99 alone changes one bit byte and one 16-byte record; every other byte must stay as
    // header_only has it.
    expected[44] = 0x08;
    put(expected, 2032, {0x00, 0x02, 0x01, 0x00, 0x28, 0x50, 0x00, 0x00, 0x00, 0x29, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(encode_image(), expected);
}

// The record operations write into whatever the buffer holds: a blank row
// must clear its own bit and record and nothing else.
TEST_F(ImageCodec, BlankRowsClearOnlyTheirOwnPlaces) {
    // The buffers start as all ones, so any byte a setter writes shows. Channel 12 is blank after
    // SetUp, so its record is zeroed and one bit of the second byte is cleared, 0xFF to 0xEF,
    // which fits the layout channel 13's case describes.
    bytes bits(13, 0xFF);
    bytes record(channel_record_size, 0xFF);
    channel_send_data_set(12, bits.data(), record.data());
    EXPECT_EQ(bits, (bytes{0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(record, bytes(channel_record_size, 0));

    std::fill(record.begin(), record.end(), 0xFF);
    call_send_data_set(record.data());
    EXPECT_EQ(record, bytes(channel_record_size, 0));

    bytes band(band_record_size, 0xFF);
    // A blank range zeroes its record but must leave the write code alone.
    std::uint8_t write_code = 0x5A;
    band_send_data_set(4, band.data(), &write_code);
    EXPECT_EQ(band, bytes(band_record_size, 0));
    EXPECT_EQ(write_code, 0x5A);
}

// Rows are canonical in practice; a cut-off one still encodes what it holds.
TEST_F(ImageCodec, ShortRowsEncodeWithoutReadingPastThem) {
    // Both rows end in the middle of a field: channel 3 holds part of its receive frequency and
    // range 1 part of its low edge.
    channel_list[3] = row("  003   | 14");
    band_list[1] = row("  001   | 0");
    memory_image image = encode_image();
    // The cut channel still encodes what it holds and sets its bit, 0x08 in the first byte. The
    // cut range encodes as zero and leaves the write code at band_write_code.
    EXPECT_EQ(bytes_at(image, channel_at(3), 8), (bytes{0x00, 0x00, 0x00, 0x01, 0x40, 0x00, 0x00, 0x00}));
    EXPECT_EQ(image[write_info_offset], 0x08);
    EXPECT_EQ(bytes_at(image, band_at(1), 8), bytes(8, 0));
    EXPECT_EQ(image[band_write_code_offset], band_write_code);
}

// --- Decoding -----------------------------------------------------------------

TEST_F(ImageCodec, WithOneRangeInUseEveryRangeReadsBack) {
    // Only range 3 is filled, but encoding still sets the write code. The other ranges therefore
    // read back as zero edges, not blank text.
    set_band(3, "003.5000", "003.8000");
    memory_image image = encode_image();
    new_band_list();
    decode_image(image);
    for (int n = 0; n < band_count; ++n) {
        std::string expected = n == 3 ? row("  003   | 003.5000 | 003.8000")
                                      : row("  00" + std::to_string(n) + "   | 000.0000 | 000.0000");
        EXPECT_EQ(band_list[static_cast<std::size_t>(n)], expected);
    }
}

TEST_F(ImageCodec, WithoutWriteCodeEveryRangeIsBlank) {
    // Every range holds edges, but header_only leaves the write code unset. Decoding therefore
    // blanks every range, including range 7, which was set just before.
    memory_image image = header_only();
    for (int n = 0; n < band_count; ++n) put(image, band_at(n), {0x00, 0x1B, 0x77, 0x40, 0x00, 0x1E, 0x84, 0x80});
    set_band(7, "001.0000", "002.0000");
    decode_image(image);
    EXPECT_EQ(band_list[0], row("  000   |          |         "));
    EXPECT_EQ(band_list[7], row("  007   |          |         "));
    EXPECT_EQ(is_blank_band_list(), 1);
}

// A memory channel at number 13: its bit is bit 5 of the second byte.
struct channel_case {
    const char* name;
    bool bit_set;
    bytes record;
    std::string expected;  // the row text, or empty for the blank row
};

// Each case puts a record at channel 13, with its bit set or not. The row starts as 111.1111 so a
// decode that left it alone would show. A clear bit, a digit above 9, a mode above 2 or a power
// above 1 each give the blank row. Modes read as 0 LSB, 1 USB and 2 AM; power reads as 0 HIGH and
// 1 LOW.
const channel_case channel_cases[] = {
    {"bit clear", false, {0, 1, 1, 0x01, 0x45, 0x67, 0x89, 0, 0x01, 0x45, 0x67, 0x89, 0, 0, 0, 0}, ""},
    {"all zero", true, bytes(16, 0), "  013   | 000.0000 | 000.0000 | LSB   | HIGH"},
    {"AM and LOW", true, {0, 2, 1, 0x01, 0x45, 0x67, 0x89, 0, 0x09, 0x87, 0x65, 0x43, 0, 0, 0, 0},
     "  013   | 145.6789 | 987.6543 |  AM   |  LOW"},
    {"10 Hz and 1 Hz dropped", true, {0, 0, 0, 0, 0x07, 0x10, 0x00, 0x99, 0, 0x07, 0x10, 0x00, 0x99, 0, 0, 0},
     "  013   | 007.1000 | 007.1000 | LSB   | HIGH"},
    {"unused bytes not examined", true, {0xFF, 0, 0, 0xF0, 0, 0, 0, 0xFF, 0xF0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
     "  013   | 000.0000 | 000.0000 | LSB   | HIGH"},
    {"receive digit above 9", true, {0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"send digit above 9", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0}, ""},
    {"mode code 3", true, {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"mode code 255", true, {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"power code 2", true, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
};

TEST_F(ImageCodec, DecodesMemoryChannel) {
    for (const channel_case& c : channel_cases) {
        SCOPED_TRACE(c.name);
        memory_image image = header_only();
        if (c.bit_set) image[write_info_offset + 1] = 0x20;
        put(image, channel_at(13), c.record);
        set_channel(13, "111.1111", "111.1111", 1, 1);
        decode_image(image);
        EXPECT_EQ(channel_list[13], c.expected.empty() ? blank_channel_row(13) : row(c.expected));
    }
}

struct call_case {
    const char* name;
    bytes record;
    std::string expected;  // the row text, or empty for the blank row
};

// The call channel has no bit of its own. It counts as in use only when a receive digit from 100
// Hz up is set, so zero receive digits or only 10 Hz digits give the blank row even when send
// digits are set.
const call_case call_cases[] = {
    {"receive digits zero", {0, 2, 1, 0, 0, 0, 0, 0, 0x01, 0x45, 0x67, 0x89, 0, 0, 0, 0}, ""},
    {"only 10 Hz digits", {0, 0, 0, 0, 0, 0, 0, 0x99, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"only 100 Hz digit", {0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}, " 000.0001 | 000.0000 | LSB   | HIGH"},
    {"in use", {0, 1, 1, 0x01, 0x45, 0x67, 0x89, 0, 0x00, 0x07, 0x10, 0x00, 0, 0, 0, 0},
     " 145.6789 | 007.1000 | USB   |  LOW"},
    {"receive digit above 9", {0, 0, 0, 0, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
    {"mode code 7", {0, 7, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
};

TEST_F(ImageCodec, DecodesCallChannel) {
    for (const call_case& c : call_cases) {
        SCOPED_TRACE(c.name);
        memory_image image = header_only();
        put(image, call_record_offset, c.record);
        set_call("111.1111", "111.1111", 1, 1);
        decode_image(image);
        EXPECT_EQ(call_list[0], c.expected.empty() ? blank_call_row() : row(c.expected));
    }
}

struct band_case {
    const char* name;
    bytes record;
    std::string expected;  // the row text, or empty for the 29-character blank row
};

// Each edge takes four bytes, and digits below 100 Hz are dropped. A value past the largest edge
// case on either edge blanks the whole row.
const band_case band_cases[] = {
    {"below 100 Hz dropped", {0x00, 0x1B, 0x77, 0xA3, 0x00, 0x1E, 0x84, 0xE3}, "  002   | 001.8000 | 002.0000"},
    {"largest edge", {0x3B, 0x9A, 0xC9, 0xFF, 0x3B, 0x9A, 0xC9, 0xFF}, "  002   | 999.9999 | 999.9999"},
    {"low edge of a billion", {0x3B, 0x9A, 0xCA, 0x00, 0x00, 0x00, 0x00, 0x00}, ""},
    {"high edge at the top", {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, ""},
};

TEST_F(ImageCodec, DecodesSendRange) {
    for (const band_case& c : band_cases) {
        SCOPED_TRACE(c.name);
        memory_image image = header_only();
        // Without the write code, every range would decode blank.
        image[band_write_code_offset] = band_write_code;
        put(image, band_at(2), c.record);
        decode_image(image);
        EXPECT_EQ(band_list[2], row(c.expected.empty() ? "  002   |          |         " : c.expected));
    }
}

// --- Both ways ------------------------------------------------------------------

void fill_tables() {
    // Distinct, well-formed values for every row. Channel n receives on (37n mod 1000).(1234n mod
    // 10000) and sends on (53n+1 mod 1000).(4321n mod 10000), so n = 1 gives 037.1234 and 054.4321
    // with mode 2 and power 2. Channels 3, 10, 17 and so on stay blank. Range 2 runs from 200.1998
    // to 299.9997.
    char rev[16];
    char send[16];
    for (int n = 0; n < channel_count; ++n) {
        if (n % 7 == 3) continue;  // some channels stay blank
        std::snprintf(rev, sizeof rev, "%03d.%04d", (n * 37) % 1000, (n * 1234) % 10000);
        std::snprintf(send, sizeof send, "%03d.%04d", (n * 53 + 1) % 1000, (n * 4321) % 10000);
        set_channel(n, rev, send, n % 3 + 1, n % 2 + 1);
    }
    set_call("999.9999", "000.0001", 3, 2);
    for (int n = 0; n < band_count; ++n) {
        std::snprintf(rev, sizeof rev, "%03d.%04d", n * 100, n * 999);
        std::snprintf(send, sizeof send, "%03d.%04d", n * 100 + 99, 9999 - n);
        set_band(n, rev, send);
    }
}

TEST_F(ImageCodec, FilledTablesSurviveTheRoundTrip) {
    fill_tables();
    const auto channels = channel_list;
    const auto call = call_list;
    const auto bands = band_list;
    memory_image image = encode_image();
    // Whatever the header holds, it is not read.
    std::fill(image.begin(), image.begin() + 16, 0xFF);
    // Blanking between encode and decode means every row compared must have come from the image.
    blank_tables();
    decode_image(image);
    EXPECT_EQ(channel_list, channels);
    EXPECT_EQ(call_list, call);
    EXPECT_EQ(band_list, bands);
}

}  // namespace
}  // namespace eep::test
