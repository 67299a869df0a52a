// The frame receivers fed arbitrary byte streams from the serial line.
// Input: a flags byte, a time-out byte, then the bytes the line delivers.
//   flags bit 0: the radio's page receiver (waits for STX, a key cancels)
//                instead of the box's reply receiver
//   flags bit 1: every received byte equal to the time-out byte is a
//                receive that timed out instead
//   flags bit 2: answer every good frame with send_sequence, as a read
//                acknowledges a page
// The receivers are called until the line has nothing more; a key is
// pressed once it has nothing more, so the waiting receiver gives up too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "fuzz_support.h"
#include "platform/keyboard.h"
#include "radio/serial_link.h"

namespace {

using eep::fuzz::check;

// The line after the script is exhausted times out; a receiver that keeps
// asking regardless is stuck.
constexpr std::size_t most_idle_receives = 10000;

class scripted_line : public eep::serial_device {
public:
    // With times_out, every byte equal to timeout_byte is a receive that
    // timed out.
    scripted_line(const std::uint8_t* data, std::size_t size, bool times_out, std::uint8_t timeout_byte)
        : data_(data), size_(size), times_out_(times_out), timeout_byte_(timeout_byte) {}

    void init() override {}
    void send_byte(std::uint8_t) override {}
    std::optional<std::uint8_t> receive_byte() override {
        if (position_ >= size_) {
            check(++idle_ <= most_idle_receives, "a receiver gives up on a silent line");
            return std::nullopt;
        }
        const std::uint8_t byte = data_[position_++];
        if (times_out_ && byte == timeout_byte_) return std::nullopt;
        return byte;
    }
    bool exhausted() const { return position_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool times_out_;
    std::uint8_t timeout_byte_;
    std::size_t position_ = 0;
    std::size_t idle_ = 0;
};

// Esc, once the line has said everything.
class key_at_end : public eep::keyboard_device {
public:
    explicit key_at_end(const scripted_line& line) : line_(line) {}
    bool key_waiting() override { return line_.exhausted(); }
    eep::key_code read_key() override { return eep::key::esc; }

private:
    const scripted_line& line_;
};

bool known_result(std::uint8_t result) {
    switch (result) {
        case eep::result_ok: case eep::result_stx_error: case eep::result_length_error:
        case eep::result_bcc_error: case eep::result_timeout: case eep::result_cancelled:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const bool page_receiver = (flags & 1) != 0;
    const bool acknowledge = (flags & 4) != 0;

    scripted_line line(data + 2, size - 2, (flags & 2) != 0, data[1]);
    key_at_end keyboard(line);
    eep::keyboard_device* previous_keyboard = eep::set_keyboard(&keyboard);
    eep::serial_device* previous_device = eep::sio_device();
    eep::set_sio_device(&line);
    eep::rwork_init();

    // Exactly the size a caller provides, on the heap, so that a write past
    // it is seen.
    const auto message = std::make_unique<std::uint8_t[]>(eep::message_buffer_size);
    do {
        const std::uint8_t result =
            page_receiver ? eep::rev_sequence_2(message.get()) : eep::rev_sequence_1(message.get());
        check(known_result(result), "a receiver gives one of its result codes");
        check(eep::rwork_wptr <= eep::work_size, "the receive pointer stays in its work area");
        if (result == eep::result_ok) {
            check(message[0] >= 1 && message[0] <= eep::max_message_count, "a message holds 1 to 17 bytes");
            if (acknowledge) {
                const std::uint8_t sent = eep::send_sequence(message.get());
                check(sent == eep::result_ok || sent == eep::result_timeout, "a message received can be sent");
            }
        }
        if (result == eep::result_cancelled) break;
    } while (!line.exhausted());

    eep::set_sio_device(previous_device);
    eep::set_keyboard(previous_keyboard);
    return 0;
}
