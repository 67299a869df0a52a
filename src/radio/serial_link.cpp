#include "radio/serial_link.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace eep {

std::array<std::uint8_t, work_size> SWORK{};
std::array<std::uint8_t, work_size> RWORK{};
std::size_t rwork_wptr = 0;
int com_port = 1;
const std::uint8_t* buf_send_ptr = nullptr;

namespace {

serial_device* current_device = nullptr;

constexpr std::uint16_t timeout_flag = 0x8000;

// A received frame's ETX must lie among the first 39 bytes of RWORK so that
// its check byte still fits.
constexpr std::size_t etx_limit = work_size - 1;

std::uint8_t hex_char(unsigned nibble) {
    return static_cast<std::uint8_t>(nibble < 10 ? 0x30 + nibble : 0x37 + nibble);
}

// Upper-case letters only: a lower-case one converts as any other
// character, c - 0x30.
std::uint8_t hex_value(std::uint8_t c) {
    return static_cast<std::uint8_t>(c >= 'A' && c <= 'F' ? c - 0x37 : c - 0x30);
}

bool timed_out(std::uint16_t word) { return (word & timeout_flag) != 0; }

void store_received(std::uint8_t byte) { RWORK[rwork_wptr++] = byte; }

// A frame is always stored from the start of RWORK.
void store_stx() {
    rwork_wptr = 0;
    store_received(STX);
}

bool cancel_key_pressed() {
    if (!key_waiting()) return false;
    read_key();
    return true;
}

// Stores frame bytes after the STX until the ETX. watch_keyboard makes a key
// pressed after any byte cancel the frame. Result 1 when the ETX is stored.
std::uint8_t receive_to_etx(bool watch_keyboard) {
    while (rwork_wptr < etx_limit) {
        std::uint16_t word = in_sio_word();
        if (timed_out(word)) return result_timeout;
        std::uint8_t byte = static_cast<std::uint8_t>(word & 0xFF);
        store_received(byte);
        if (watch_keyboard && cancel_key_pressed()) return result_cancelled;
        if (byte == ETX) return result_ok;
    }
    rwork_init();
    return result_length_error;
}

// The common end of both receives: check byte, conversion, hand-over.
std::uint8_t finish_frame(std::uint8_t* buf_rev_ptr) {
    std::uint16_t word = in_sio_word();
    if (timed_out(word)) return result_bcc_error;  // a missing check byte cannot match
    store_received(static_cast<std::uint8_t>(word & 0xFF));
    if (!bcc_chk()) return result_bcc_error;
    int length = rwork_chg_char_to_bin();
    if (length == 0) {
        rwork_init();
        return result_length_error;
    }
    trans_rwork_to_mbuff(buf_rev_ptr, length);
    rwork_init();
    return result_ok;
}

}  // namespace

void set_sio_device(serial_device* device) { current_device = device; }
serial_device* sio_device() { return current_device; }

void init_sio() {
    if (current_device != nullptr) current_device->init();
}

void out_sio(std::uint8_t data) {
    if (current_device != nullptr) current_device->send_byte(data);
}

// Without a device every receive times out.
std::uint16_t in_sio_word() {
    std::optional<std::uint8_t> byte = current_device != nullptr ? current_device->receive_byte() : std::nullopt;
    return byte ? *byte : timeout_flag;
}

std::uint8_t in_sio() { return static_cast<std::uint8_t>(in_sio_word() & 0xFF); }

// The data is copied only when the frame can carry it; the count always is,
// so make_trans_format can refuse an oversize message.
void trans_mbuff_to_swork(const std::uint8_t* message) {
    std::uint8_t count = message[0];
    SWORK[1] = count;
    if (count > max_message_count) return;
    std::copy(message + 1, message + 1 + count, SWORK.begin() + 2);
}

// Expands the message in SWORK into a complete frame; the frame length, or 0
// when there is nothing to send or too much to fit.
int make_trans_format() {
    std::size_t count = SWORK[1];
    if (count == 0 || count > max_message_count) return 0;
    // Spread from the last byte so that none is overwritten before it moves.
    for (std::size_t k = count; k >= 1; --k) SWORK[1 + 2 * k] = SWORK[1 + k];
    for (std::size_t k = count; k >= 1; --k) swork_chg_bin_to_char(1 + 2 * k);
    swork_chg_bin_to_char(1);
    add_stx_etx_bcc(static_cast<int>(count));
    return static_cast<int>(2 * count + 5);
}

void swork_chg_bin_to_char(std::size_t index) {
    if (index + 1 >= work_size) return;
    std::uint8_t byte = SWORK[index];
    SWORK[index] = hex_char(byte >> 4);
    SWORK[index + 1] = hex_char(byte & 0x0F);
}

void add_stx_etx_bcc(int data_count) {
    if (data_count < 0 || static_cast<std::size_t>(data_count) > max_message_count) return;
    std::size_t etx = 2 * static_cast<std::size_t>(data_count) + 3;
    SWORK[0] = STX;
    SWORK[etx] = ETX;
    std::uint8_t bcc = 0;
    for (std::size_t i = 1; i <= etx; ++i) bcc ^= SWORK[i];
    SWORK[etx + 1] = bcc;
}

// 1 when the last stored byte is the exclusive OR of everything between the
// STX and it.
int bcc_chk() {
    if (rwork_wptr < 2 || rwork_wptr > work_size) return 0;
    std::uint8_t bcc = 0;
    for (std::size_t i = 1; i + 1 < rwork_wptr; ++i) bcc ^= RWORK[i];
    return bcc == RWORK[rwork_wptr - 1] ? 1 : 0;
}

// Returns n + 1 for a message of n data bytes, now at RWORK[1] onwards; 0 for
// a zero count, or for a count that asks for more character pairs than came
// before the ETX (the byte before the check byte).
int rwork_chg_char_to_bin() {
    if (rwork_wptr < 2 || rwork_wptr > work_size) return 0;
    std::size_t etx = rwork_wptr - 2;
    if (etx < 3) return 0;
    std::size_t pairs = (etx - 3) / 2;
    std::size_t count = rwork_chg_char_to_bin_sub(RWORK[1], RWORK[2]);
    if (count == 0 || count > pairs) return 0;
    RWORK[1] = static_cast<std::uint8_t>(count);
    for (std::size_t k = 1; k <= count; ++k) {
        RWORK[1 + k] = rwork_chg_char_to_bin_sub(RWORK[2 * k + 1], RWORK[2 * k + 2]);
    }
    return static_cast<int>(count + 1);
}

std::uint8_t rwork_chg_char_to_bin_sub(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint8_t>((hex_value(high) << 4) | hex_value(low));
}

void trans_rwork_to_mbuff(std::uint8_t* message, int length) {
    if (length <= 0 || static_cast<std::size_t>(length) > message_buffer_size) return;
    std::copy(RWORK.begin() + 1, RWORK.begin() + 1 + length, message);
}

void rwork_init() {
    RWORK.fill(0);
    rwork_wptr = 0;
}

// A message too long for one frame is refused with the data length code and
// nothing is sent: cutting it short would hand the box a frame whose count
// disagrees with its data.
std::uint8_t send_sequence(const std::uint8_t* message) {
    if (message[0] > max_message_count) return result_length_error;
    trans_mbuff_to_swork(message);
    int length = make_trans_format();
    for (int i = 0; i < length; ++i) {
        out_sio(SWORK[static_cast<std::size_t>(i)]);
        if (timed_out(in_sio_word())) return result_timeout;
    }
    return result_ok;
}

// The box's reply to a written page must start at once; in_sio gives 0 for
// nothing at all, which is not STX either.
std::uint8_t rev_sequence_1(std::uint8_t* buf_rev_ptr) {
    if (in_sio() != STX) return result_stx_error;
    store_stx();
    std::uint8_t result = receive_to_etx(false);
    if (result != result_ok) return result;
    return finish_frame(buf_rev_ptr);
}

// A page sent by the radio comes whenever its PTT is pressed: wait without
// limit, passing over anything before the STX, until a key cancels.
std::uint8_t rev_sequence_2(std::uint8_t* buf_rev_ptr) {
    std::uint8_t byte = 0;
    do {
        byte = in_sio();
        if (cancel_key_pressed()) return result_cancelled;
    } while (byte != STX);
    store_stx();
    std::uint8_t result = receive_to_etx(true);
    if (result != result_ok) return result;
    return finish_frame(buf_rev_ptr);
}

}  // namespace eep
