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

    // Adds bytes that arrived at arrived_ms (any monotonic clock in ms) and
    // returns the keys that are complete. Bytes that waited unread while the
    // program was busy count from when they arrived, not from when they
    // were read, so a sequence split between two reads stays one key.
    std::vector<input_key> feed(std::string_view bytes, std::uint64_t arrived_ms);

    // Keys completed by the passage of time alone: a lone ESC after the
    // escape delay, the end of a paste whose end mark never came. Call it
    // only when no input is waiting: bytes already there may be the rest.
    std::vector<input_key> poll(std::uint64_t now_ms);

    // When poll should next be called, if bytes are waiting for more or a
    // paste is under way.
    std::optional<std::uint64_t> deadline() const;

    // True between the start and end marks of a bracketed paste.
    bool in_paste() const { return in_paste_; }

    // The rest of the paste under way gives no keys.
    void drop_paste();

private:
    // Turns the complete part of pending_ into keys; timed_out gives up on
    // an escape sequence that stopped arriving.
    std::vector<input_key> decode(bool timed_out);
    void end_paste();

    unsigned escape_delay_ms_;
    bool utf8_;
    bool in_paste_ = false;
    // Bytes of the paste under way, and whether the rest of it is dropped.
    std::size_t pasted_bytes_ = 0;
    bool dropping_paste_ = false;
    std::string pending_;
    // When the newest byte arrived: the escape delay and a paste's quiet
    // time count from there, so a sequence that trickles in over a slow link
    // still decodes.
    std::uint64_t pending_since_ = 0;
};

// A paste whose end mark has not come ends after this long without input.
inline constexpr unsigned paste_quiet_ms = 500;
// A paste gives keys for this many bytes at most; the rest of it is dropped.
inline constexpr std::size_t longest_paste = 1024;

// The escape delay from the ESCDELAY environment value: 0 to 10000 ms, and
// 25 ms when the value is missing, not a plain number or out of range.
unsigned escape_delay_from_environment(const char* value);

}  // namespace eep
