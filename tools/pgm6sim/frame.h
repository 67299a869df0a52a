// Frames as the writer box sees them on its line: STX, the count and the data
// bytes as upper-case hexadecimal characters, ETX, and a check byte that is
// the exclusive OR of everything after the STX up to and including the ETX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace eep::sim {

using byte_string = std::vector<std::uint8_t>;

inline constexpr std::uint8_t stx = 0x02;
inline constexpr std::uint8_t etx = 0x03;
// The PC's receive area holds 40 bytes; a frame whose ETX has not come by
// then is dropped.
inline constexpr std::size_t frame_limit = 40;

// The frame of a message (count byte, then that many data bytes). The count
// byte is written as given, so a caller can build frames that lie about it.
byte_string encode_frame(std::span<const std::uint8_t> message);

// The exclusive OR of bytes 1 up to the ETX: the check byte a frame needs.
std::uint8_t frame_bcc(std::span<const std::uint8_t> frame_without_bcc);

struct received_frame {
    bool bcc_ok = false;
    // Count byte and data, present only when the check byte matched and the
    // characters form exactly the number of data bytes the count gives.
    std::optional<byte_string> message;
};

// Collects a frame byte by byte. Bytes before an STX are passed over.
class frame_parser {
public:
    // The frame, once its check byte has been fed.
    std::optional<received_frame> feed(std::uint8_t byte);
    bool in_frame() const { return !bytes_.empty(); }
    // Bytes of the current frame received so far, the STX included.
    std::size_t size() const { return bytes_.size(); }
    void reset() { bytes_.clear(); }

private:
    bool etx_seen() const;
    received_frame finish() const;

    byte_string bytes_;
};

}  // namespace eep::sim
