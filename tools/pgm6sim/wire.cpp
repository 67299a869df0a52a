/*
 * Stamps each pushed byte with its arrival time, chained from the previous byte's arrival. Arrival
 * times never decrease, so the deque stays in arrival order and every query or pop reads only its
 * front or back.
 */
#include "pgm6sim/wire.h"

#include <algorithm>

namespace eep::sim {

void wire_pacer::push(std::span<const std::uint8_t> bytes, time_point sent) {
    for (std::uint8_t byte : bytes) {
        // At 1.25 ms a byte, two bytes sent at 0 arrive at 1.25 and 2.5 ms, and a byte sent at 10
        // ms arrives at 11.25.
        last_arrival_ = std::max(sent, last_arrival_) + byte_time_;
        queue_.emplace_back(byte, last_arrival_);
    }
}

std::optional<std::pair<std::uint8_t, time_point>> wire_pacer::pop_arrived(time_point now) {
    // The front arrives first, so if it is still on the way, every byte is.
    if (queue_.empty() || queue_.front().second > now) return std::nullopt;
    return pop_next();
}

std::optional<std::pair<std::uint8_t, time_point>> wire_pacer::pop_next() {
    if (queue_.empty()) return std::nullopt;
    auto front = queue_.front();
    queue_.pop_front();
    return front;
}

std::vector<std::uint8_t> wire_pacer::take_arrived(time_point now) {
    std::vector<std::uint8_t> out;
    while (auto arrived = pop_arrived(now)) out.push_back(arrived->first);
    return out;
}

std::optional<time_point> wire_pacer::next_arrival() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().second;
}

std::optional<time_point> wire_pacer::last_arrival() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.back().second;
}

}  // namespace eep::sim
