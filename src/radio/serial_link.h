// The link to the PGM-6 writer box: messages (a count byte and that many data
// bytes) travel as frames of hexadecimal characters between STX and ETX,
// closed by an exclusive-OR check byte. Every byte sent is answered by the box.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/serial.h"

namespace eep {

inline constexpr std::uint8_t STX = 0x02;
inline constexpr std::uint8_t ETX = 0x03;
inline constexpr std::size_t work_size = 40;
// Largest message the caller's receive buffer must take: count + 17 bytes.
inline constexpr std::size_t message_buffer_size = 18;
// Most data bytes a frame can carry: 2n + 5 bytes must fit the work areas.
inline constexpr std::size_t max_message_count = 17;

// Result codes of the exchange operations.
inline constexpr std::uint8_t result_ok = 1;
inline constexpr std::uint8_t result_stx_error = 2;
inline constexpr std::uint8_t result_length_error = 3;
inline constexpr std::uint8_t result_bcc_error = 4;
inline constexpr std::uint8_t result_timeout = 5;
inline constexpr std::uint8_t result_cancelled = 0xFF;

extern std::array<std::uint8_t, work_size> SWORK;
extern std::array<std::uint8_t, work_size> RWORK;
// One past the last byte stored in RWORK, as an index.
extern std::size_t rwork_wptr;
// The acknowledgement message of a read, handed to send_sequence.
extern const std::uint8_t* buf_send_ptr;

// The serial port of the writer box: 1 = COM1, 2 = COM2 (any other value
// counts as COM1). Chosen in the COM PORT panel and kept in "EEP.CFG".
extern int com_port;

// Port selection: 2 = COM2, anything else COM1. The device is set by the
// transfer before it starts.
void set_sio_device(serial_device* device);
serial_device* sio_device();

// The four serial services over the installed device.
void init_sio();
void out_sio(std::uint8_t data);
// High byte the line status, low byte the character; bit 15 set on time-out.
std::uint16_t in_sio_word();
std::uint8_t in_sio();

// Frame building, all in SWORK.
void trans_mbuff_to_swork(const std::uint8_t* message);
int make_trans_format();
void swork_chg_bin_to_char(std::size_t index);
void add_stx_etx_bcc(int data_count);

// Frame checking and conversion, all in RWORK.
int bcc_chk();
int rwork_chg_char_to_bin();
std::uint8_t rwork_chg_char_to_bin_sub(std::uint8_t high, std::uint8_t low);
void trans_rwork_to_mbuff(std::uint8_t* message, int length);

void rwork_init();
std::uint8_t send_sequence(const std::uint8_t* message);
std::uint8_t rev_sequence_1(std::uint8_t* buf_rev_ptr);
std::uint8_t rev_sequence_2(std::uint8_t* buf_rev_ptr);

}  // namespace eep
