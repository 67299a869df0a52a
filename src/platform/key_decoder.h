// Turns the bytes a terminal sends into PC key codes. Pure: the caller feeds
// bytes with the time they arrived and asks again after the escape delay, so
// tests drive it with tables of byte strings and no terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace eep {

class key_decoder {
public:
    // escape_delay_ms: how long a lone ESC waits for the rest of a sequence
    // (ESCDELAY, 25 by default). utf8: whether typed text is UTF-8.
    explicit key_decoder(unsigned escape_delay_ms = 25, bool utf8 = true);

    // Adds bytes that arrived at now_ms (any monotonic clock in ms) and
    // returns the keys that are complete.
    std::vector<key_code> feed(std::string_view bytes, std::uint64_t now_ms);

    // Keys completed by the passage of time alone (a lone ESC after the
    // escape delay).
    std::vector<key_code> poll(std::uint64_t now_ms);

    // When poll should next be called, if bytes are waiting for more.
    std::optional<std::uint64_t> deadline() const;

    // True between the start and end marks of a bracketed paste.
    bool in_paste() const { return in_paste_; }

private:
    // Turns the complete part of pending_ into keys; timed_out gives up on
    // an escape sequence that stopped arriving.
    std::vector<key_code> decode(bool timed_out);

    unsigned escape_delay_ms_;
    bool utf8_;
    bool in_paste_ = false;
    std::string pending_;
    // When the newest byte of pending_ arrived: the escape delay counts from
    // there, so a sequence that trickles in over a slow link still decodes.
    std::uint64_t pending_since_ = 0;
};

// The escape delay from the ESCDELAY environment value: 0 to 10000 ms, and
// 25 ms when the value is missing, not a plain number or out of range.
unsigned escape_delay_from_environment(const char* value);

}  // namespace eep
