// The PC's side of a transfer for the simulator's tests: the project's own
// framing (send_sequence, rev_sequence_1, rev_sequence_2) run page by page
// over any serial device, with the result of each failure turned into the
// message the user would see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "radio/image_codec.h"
#include "radio/serial_link.h"

namespace eep::test {

struct transfer_outcome {
    std::string message;  // empty when all 128 pages went through
    std::size_t page = 0;  // the page that failed
};

inline std::string write_message(std::uint8_t code) {
    switch (code) {
    case result_stx_error: return "Write Failed ( STX Error )";
    case result_length_error: return "Write Failed ( Data Length Error )";
    case result_bcc_error: return "Write Failed ( BCC Error )";
    case result_timeout: return "Write Failed ( Time Out Error )";
    default: return "Write Failed ( code " + std::to_string(code) + " )";
    }
}

inline std::string read_message(std::uint8_t code) {
    switch (code) {
    case result_length_error: return "Read Failed ( Data Length Error )";
    case result_bcc_error: return "Read Failed ( BCC Error )";
    case result_timeout: return "Read Failed ( Time Out Error )";
    default: return "Read Failed ( code " + std::to_string(code) + " )";
    }
}

// Sends the image page by page, as a write does, over the installed device.
inline transfer_outcome pc_write(const memory_image& image, std::size_t pages = page_count) {
    rwork_init();
    for (std::size_t page = 0; page < pages; ++page) {
        std::uint8_t message[1 + page_size] = {static_cast<std::uint8_t>(page_size)};
        std::copy_n(image.begin() + page * page_size, page_size, message + 1);
        std::uint8_t code = send_sequence(message);
        if (code != result_ok) return {write_message(code), page};
        std::uint8_t reply[message_buffer_size] = {};
        code = rev_sequence_1(reply);
        if (code != result_ok) return {write_message(code), page};
        if (reply[0] != 1) return {"Write Failed ( Bad Data )", page};
    }
    return {};
}

// Receives the image page by page, acknowledging each, as a read does.
inline transfer_outcome pc_read(memory_image& image) {
    static const std::uint8_t response[] = {0x01, 0x77};
    rwork_init();
    for (std::size_t page = 0; page < page_count; ++page) {
        std::uint8_t received[20] = {};
        std::uint8_t code = rev_sequence_2(received);
        if (code != result_ok) return {read_message(code), page};
        std::copy_n(received + 1, page_size, image.begin() + page * page_size);
        code = send_sequence(response);
        if (code != result_ok) return {read_message(code), page};
    }
    return {};
}

// An image in which every page differs from every other.
inline memory_image pattern_image(std::uint8_t seed) {
    memory_image image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + i / page_size * 13 + seed);
    return image;
}

}  // namespace eep::test
