/*
 * Builds and checks the box's hexadecimal frames. encode_frame writes each message byte as two
 * upper-case hex characters between STX and ETX, then appends frame_bcc. frame_parser::feed
 * gathers bytes from an STX on and takes the byte after the ETX as the check byte. finish then
 * validates the check byte, the character count and the count byte before returning the message.
 */
#include "pgm6sim/frame.h"

namespace eep::sim {

namespace {

std::uint8_t hex_char(unsigned nibble) {
    return static_cast<std::uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

// Lower-case letters are refused, so a frame written with them yields no message.
std::optional<std::uint8_t> hex_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

void append_hex(byte_string& out, std::uint8_t byte) {
    out.push_back(hex_char(byte >> 4));
    out.push_back(hex_char(byte & 0x0F));
}

// The byte written as the two characters at text[0] and text[1].
std::optional<std::uint8_t> hex_pair(const std::uint8_t* text) {
    std::optional<std::uint8_t> high = hex_value(text[0]);
    std::optional<std::uint8_t> low = hex_value(text[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint8_t>(*high << 4 | *low);
}

}  // namespace

std::uint8_t frame_bcc(std::span<const std::uint8_t> frame_without_bcc) {
    std::uint8_t bcc = 0;
    // Starting at index 1 leaves the STX out: for {0x01, 0x77} the bytes '0', '1', '7', '7' and
    // ETX give 0x02.
    for (std::size_t i = 1; i < frame_without_bcc.size(); ++i) bcc ^= frame_without_bcc[i];
    return bcc;
}

byte_string encode_frame(std::span<const std::uint8_t> message) {
    byte_string out{stx};
    for (std::uint8_t byte : message) append_hex(out, byte);
    out.push_back(etx);
    out.push_back(frame_bcc(out));
    return out;
}

std::optional<received_frame> frame_parser::feed(std::uint8_t byte) {
    if (!in_frame() && byte != stx) return std::nullopt;
    // The previous byte was the ETX, so this one is the check byte and ends the frame whatever its
    // value.
    if (etx_seen()) {
        bytes_.push_back(byte);
        received_frame frame = finish();
        reset();
        return frame;
    }
    bytes_.push_back(byte);
    // Room must stay for the check byte after the ETX.
    if (!etx_seen() && bytes_.size() >= frame_limit - 1) reset();
    return std::nullopt;
}

bool frame_parser::etx_seen() const { return bytes_.size() > 1 && bytes_.back() == etx; }

received_frame frame_parser::finish() const {
    received_frame frame;
    std::span<const std::uint8_t> body(bytes_.data(), bytes_.size() - 1);
    frame.bcc_ok = frame_bcc(body) == bytes_.back();
    // STX, the characters, ETX: an even number of characters, at least two.
    std::size_t chars = body.size() - 2;
    // A bad check byte, or a character count that is odd or below two, returns bcc_ok alone with
    // no message.
    if (!frame.bcc_ok || chars < 2 || chars % 2 != 0) return frame;
    byte_string message;
    for (std::size_t i = 1; i < 1 + chars; i += 2) {
        std::optional<std::uint8_t> byte = hex_pair(&body[i]);
        if (!byte) return frame;
        message.push_back(*byte);
    }
    // {0x01, 0x77} passes; {0x02, 0x77} fails because its count promises two data bytes.
    if (message[0] != message.size() - 1) return frame;
    frame.message = std::move(message);
    return frame;
}

}  // namespace eep::sim
