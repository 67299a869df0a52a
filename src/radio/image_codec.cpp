#include "radio/image_codec.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tables/channel_table.h"

namespace eep {

namespace {

// channel_block, the 16-byte record of a memory channel and of the call
// channel. Bytes 0 and 13-15 are always zero.
constexpr std::size_t mode_byte = 1;        // position in mode_list from 0
constexpr std::size_t power_byte = 2;       // position in power_list from 0
constexpr std::size_t rev_frq_field = 3;    // five bytes of packed BCD hertz
constexpr std::size_t send_frq_field = 8;   // the same for the send frequency

// Send-range record: two unsigned 32-bit hertz values, most significant byte
// first.
constexpr std::size_t low_edge_field = 0;
constexpr std::size_t high_edge_field = 4;

// One digit of a frequency text "DDD.DDDD": where it stands in the text, what
// it weighs in hertz, and which nibble of a BCD field holds it. The high
// nibble of BCD byte 0 is always zero; BCD byte 4 holds the 10 Hz and 1 Hz
// digits, written as zero and never read.
struct frequency_digit {
    std::size_t text_pos;
    std::uint32_t hertz;
    std::size_t bcd_byte;
    unsigned bcd_shift;
};
constexpr std::array<frequency_digit, 7> frequency_digits{{
    {0, 100'000'000, 0, 0},  // 100 MHz
    {1, 10'000'000, 1, 4},   // 10 MHz
    {2, 1'000'000, 1, 0},    // 1 MHz
    {4, 100'000, 2, 4},      // 100 kHz
    {5, 10'000, 2, 0},       // 10 kHz
    {6, 1'000, 3, 4},        // 1 kHz
    {7, 100, 3, 0},          // 100 Hz
}};

// Edges of a billion hertz or more have no three-digit megahertz text.
constexpr std::uint32_t edge_limit = 1'000'000'000;

using channel_block = std::array<std::uint8_t, channel_record_size>;
using band_block = std::array<std::uint8_t, band_record_size>;

// Rows are canonical in practice; a shorter frequency text reads as if its
// missing digits were zero rather than reading past it.
char text_char(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '0'; }

std::uint8_t digit_nibble(const std::uint8_t* field, const frequency_digit& digit) {
    return static_cast<std::uint8_t>((field[digit.bcd_byte] >> digit.bcd_shift) & 0x0F);
}

void put_bcd(std::uint8_t* field, std::string_view text) {
    for (const frequency_digit& digit : frequency_digits) {
        unsigned nibble = static_cast<unsigned>(text_char(text, digit.text_pos) - '0') & 0x0F;
        field[digit.bcd_byte] = static_cast<std::uint8_t>(field[digit.bcd_byte] | (nibble << digit.bcd_shift));
    }
}

// The text of a BCD field, or nothing when a digit is not a decimal digit.
std::optional<std::string> bcd_text(const std::uint8_t* field) {
    std::string text = "000.0000";
    for (const frequency_digit& digit : frequency_digits) {
        std::uint8_t nibble = digit_nibble(field, digit);
        if (nibble > 9) return std::nullopt;
        text[digit.text_pos] = static_cast<char>('0' + nibble);
    }
    return text;
}

bool any_bcd_digit_set(const std::uint8_t* field) {
    return std::any_of(frequency_digits.begin(), frequency_digits.end(),
                       [field](const frequency_digit& digit) { return digit_nibble(field, digit) != 0; });
}

// Unsigned 32-bit arithmetic throughout, as the radio's edges are.
std::uint32_t edge_value(std::string_view text) {
    std::uint32_t value = 0;
    for (const frequency_digit& digit : frequency_digits) {
        auto c = static_cast<std::uint32_t>(static_cast<unsigned char>(text_char(text, digit.text_pos)));
        value += (c - '0') * digit.hertz;
    }
    return value;
}

std::optional<std::string> edge_text(std::uint32_t value) {
    if (value >= edge_limit) return std::nullopt;
    std::string text = "000.0000";
    for (const frequency_digit& digit : frequency_digits) {
        text[digit.text_pos] = static_cast<char>('0' + value / digit.hertz % 10);
    }
    return text;
}

void put_big_endian(std::uint8_t* field, std::uint32_t value) {
    for (int i = 3; i >= 0; --i) {
        field[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

std::uint32_t get_big_endian(const std::uint8_t* field) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | field[i];
    return value;
}

// The fields of a channel or call row.
struct channel_values {
    std::string rev_frq;
    std::string send_frq;
    int mode_select = 1;
    int power_select = 1;
};

channel_block encode_block(const channel_values& values) {
    channel_block block{};
    block[mode_byte] = static_cast<std::uint8_t>(values.mode_select - 1);
    block[power_byte] = static_cast<std::uint8_t>(values.power_select - 1);
    put_bcd(block.data() + rev_frq_field, values.rev_frq);
    put_bcd(block.data() + send_frq_field, values.send_frq);
    return block;
}

// Nothing when the record holds a code or digit that no row can show.
std::optional<channel_values> decode_block(const std::uint8_t* block) {
    if (block[mode_byte] >= mode_list.size() || block[power_byte] >= power_list.size()) return std::nullopt;
    std::optional<std::string> rev_frq = bcd_text(block + rev_frq_field);
    std::optional<std::string> send_frq = bcd_text(block + send_frq_field);
    if (!rev_frq || !send_frq) return std::nullopt;
    return channel_values{*rev_frq, *send_frq, block[mode_byte] + 1, block[power_byte] + 1};
}

// A send range read back blank has the 29-character form, one narrower than
// the table's own blank row; both are valid rows.
std::string read_blank_band_row(int number) { return blank_band_row(number).substr(0, band_row_length); }

std::size_t write_info_byte(int number) { return static_cast<std::size_t>(number) / 8; }
std::uint8_t write_info_bit(int number) { return static_cast<std::uint8_t>(1u << (number % 8)); }

bool is_channel_number(int number) { return number >= 0 && number < channel_count; }
bool is_band_number(int number) { return number >= 0 && number < band_count; }

// Written into every image; never examined when one is read.
constexpr std::array<std::pair<std::size_t, std::uint8_t>, 3> header_bytes{{{0, 0xA5}, {1, 0x63}, {8, 0x59}}};

std::size_t channel_offset(int number) {
    return channel_records_offset + channel_record_size * static_cast<std::size_t>(number);
}
std::size_t band_offset(int number) { return band_records_offset + band_record_size * static_cast<std::size_t>(number); }

}  // namespace

void channel_send_data_set(int number, std::uint8_t* send_buff_wr_inf, std::uint8_t* send_buff_ptr) {
    if (!is_channel_number(number)) return;
    const std::string& row = channel_list[static_cast<std::size_t>(number)];
    std::uint8_t& flags = send_buff_wr_inf[write_info_byte(number)];
    channel_block block{};
    if (is_blank_channel(row)) {
        flags = static_cast<std::uint8_t>(flags & ~write_info_bit(number));
    } else {
        channel_values values;
        split_channel(row, values.rev_frq, values.send_frq, values.mode_select, values.power_select);
        block = encode_block(values);
        flags = static_cast<std::uint8_t>(flags | write_info_bit(number));
    }
    std::copy(block.begin(), block.end(), send_buff_ptr);
}

void call_send_data_set(std::uint8_t* send_buff_ptr) {
    const std::string& row = call_list[0];
    channel_block block{};
    if (!is_blank_call(row)) {
        channel_values values;
        split_call(row, values.rev_frq, values.send_frq, values.mode_select, values.power_select);
        block = encode_block(values);
    }
    std::copy(block.begin(), block.end(), send_buff_ptr);
}

// The write code is only ever set here: once one range is in use it stays
// set for the whole image, whatever the later ranges hold.
void band_send_data_set(int number, std::uint8_t* send_buff_ptr, std::uint8_t* band_wr_code_ptr) {
    if (!is_band_number(number)) return;
    const std::string& row = band_list[static_cast<std::size_t>(number)];
    band_block block{};
    if (!is_blank_band(row)) {
        std::string low_edge;
        std::string high_edge;
        split_band(row, low_edge, high_edge);
        put_big_endian(block.data() + low_edge_field, edge_value(low_edge));
        put_big_endian(block.data() + high_edge_field, edge_value(high_edge));
        *band_wr_code_ptr = band_write_code;
    }
    std::copy(block.begin(), block.end(), send_buff_ptr);
}

void channel_rev_data_read(int number, const std::uint8_t* rev_buff_wr_inf, const std::uint8_t* rev_buff_ptr) {
    if (!is_channel_number(number)) return;
    std::string& row = channel_list[static_cast<std::size_t>(number)];
    bool in_use = (rev_buff_wr_inf[write_info_byte(number)] & write_info_bit(number)) != 0;
    std::optional<channel_values> values = in_use ? decode_block(rev_buff_ptr) : std::nullopt;
    if (values) {
        merge_channel(row, number, values->rev_frq, values->send_frq, values->mode_select, values->power_select);
    } else {
        row = blank_channel_row(number);
    }
}

// The call channel has no write-information bit: its receive digits alone
// tell whether it is in use.
void call_rev_data_read(const std::uint8_t* rev_buff_ptr) {
    std::string& row = call_list[0];
    bool in_use = any_bcd_digit_set(rev_buff_ptr + rev_frq_field);
    std::optional<channel_values> values = in_use ? decode_block(rev_buff_ptr) : std::nullopt;
    if (values) {
        merge_call(row, values->rev_frq, values->send_frq, values->mode_select, values->power_select);
    } else {
        row = blank_call_row();
    }
}

// With the write code set every range is read, so ranges that were blank
// when written come back as 000.0000 to 000.0000.
void band_rev_data_read(int number, const std::uint8_t* rev_buff_ptr, const std::uint8_t* band_wr_code_ptr) {
    if (!is_band_number(number)) return;
    std::string& row = band_list[static_cast<std::size_t>(number)];
    std::optional<std::string> low_edge;
    std::optional<std::string> high_edge;
    if (*band_wr_code_ptr == band_write_code) {
        low_edge = edge_text(get_big_endian(rev_buff_ptr + low_edge_field));
        high_edge = edge_text(get_big_endian(rev_buff_ptr + high_edge_field));
    }
    if (low_edge && high_edge) {
        merge_band(row, number, *low_edge, *high_edge);
    } else {
        row = read_blank_band_row(number);
    }
}

memory_image encode_image() {
    memory_image image{};
    for (const auto& [offset, value] : header_bytes) image[offset] = value;
    for (int n = 0; n < channel_count; ++n) {
        channel_send_data_set(n, image.data() + write_info_offset, image.data() + channel_offset(n));
    }
    call_send_data_set(image.data() + call_record_offset);
    for (int n = 0; n < band_count; ++n) {
        band_send_data_set(n, image.data() + band_offset(n), image.data() + band_write_code_offset);
    }
    return image;
}

void decode_image(const memory_image& image) {
    for (int n = 0; n < channel_count; ++n) {
        channel_rev_data_read(n, image.data() + write_info_offset, image.data() + channel_offset(n));
    }
    call_rev_data_read(image.data() + call_record_offset);
    for (int n = 0; n < band_count; ++n) {
        band_rev_data_read(n, image.data() + band_offset(n), image.data() + band_write_code_offset);
    }
}

}  // namespace eep
