// One direction of the serial line, for emulating its speed: each byte takes
// a fixed time to travel and the bytes follow each other, so a byte arrives
// one byte time after it was sent or after the byte before it arrived,
// whichever is later. With a byte time of zero every byte arrives at once.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "pgm6sim/clock.h"

namespace eep::sim {

// 9600 baud, 8 data bits, even parity, 2 stop bits: a start bit and 11 more,
// 12 bit times for every byte.
inline constexpr int bits_per_byte = 12;
inline constexpr int baud_rate = 9600;
inline constexpr duration line_byte_time =
    std::chrono::duration_cast<duration>(std::chrono::nanoseconds(1'000'000'000LL * bits_per_byte / baud_rate));

class wire_pacer {
public:
    explicit wire_pacer(duration byte_time = duration::zero()) : byte_time_(byte_time) {}

    // Bytes put on the wire at `sent`.
    void push(std::span<const std::uint8_t> bytes, time_point sent);
    // The next byte that has arrived by `now`, with its arrival time.
    std::optional<std::pair<std::uint8_t, time_point>> pop_arrived(time_point now);
    // The next byte on the way, however far it still has to go, with the time
    // it arrives.
    std::optional<std::pair<std::uint8_t, time_point>> pop_next();
    // All bytes that have arrived by `now`.
    std::vector<std::uint8_t> take_arrived(time_point now);
    // When the next byte arrives, if one is on the way.
    std::optional<time_point> next_arrival() const;
    // When the last byte on the way arrives.
    std::optional<time_point> last_arrival() const;
    bool empty() const { return queue_.empty(); }
    // The line was dropped: what was on the way is lost.
    void clear() { queue_.clear(); }

private:
    duration byte_time_;
    time_point last_arrival_{};
    std::deque<std::pair<std::uint8_t, time_point>> queue_;
};

}  // namespace eep::sim
