// The radio's 2048-byte memory image and the conversion between it and the
// text rows of the three tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace eep {

inline constexpr std::size_t image_size = 2048;
inline constexpr std::size_t page_size = 16;
inline constexpr std::size_t page_count = image_size / page_size;

using memory_image = std::array<std::uint8_t, image_size>;

// Where the parts of the image lie.
inline constexpr std::size_t call_record_offset = 16;
inline constexpr std::size_t write_info_offset = 32;
inline constexpr std::size_t band_write_code_offset = 287;
inline constexpr std::size_t band_records_offset = 336;
inline constexpr std::size_t band_record_size = 8;
inline constexpr std::size_t channel_records_offset = 448;
inline constexpr std::size_t channel_record_size = 16;
inline constexpr std::uint8_t band_write_code = 0xC7;

// The six record operations. Pointers point into one memory_image.
void channel_send_data_set(int number, std::uint8_t* send_buff_wr_inf, std::uint8_t* send_buff_ptr);
void call_send_data_set(std::uint8_t* send_buff_ptr);
void band_send_data_set(int number, std::uint8_t* send_buff_ptr, std::uint8_t* band_wr_code_ptr);
void channel_rev_data_read(int number, const std::uint8_t* rev_buff_wr_inf, const std::uint8_t* rev_buff_ptr);
void call_rev_data_read(const std::uint8_t* rev_buff_ptr);
void band_rev_data_read(int number, const std::uint8_t* rev_buff_ptr, const std::uint8_t* band_wr_code_ptr);

// The whole image of the current tables: header bytes, then channels 0-99,
// the call channel and send ranges 0-9 in that order.
memory_image encode_image();

// Replaces all 111 rows from an image, in the same order.
void decode_image(const memory_image& image);

}  // namespace eep
