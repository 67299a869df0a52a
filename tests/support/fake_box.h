// A scripted stand-in for the PGM-6 writer box on the serial line. It records
// every byte sent to it, answers each one (with the byte itself) until it is
// told to fall silent, and otherwise replies from a script in which an empty
// entry is a receive that times out. A receive loop that keeps timing out
// fails the test instead of hanging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/serial.h"

namespace eep::test {

using wire_byte = std::optional<std::uint8_t>;  // nullopt: nothing came in time

class fake_box : public serial_device {
public:
    // Sent bytes beyond this many get no answer.
    std::size_t answer_limit = std::numeric_limits<std::size_t>::max();
    // Answer every sent byte with this value instead of an echo.
    std::optional<std::uint8_t> answer_with;

    std::vector<std::uint8_t> sent;
    std::size_t receive_count = 0;

    // Bytes the box sends after the answers to what it was sent.
    void reply(const std::vector<wire_byte>& bytes) { script_.insert(script_.end(), bytes.begin(), bytes.end()); }
    std::size_t unread() const { return script_.size(); }

    void init() override {}

    void send_byte(std::uint8_t byte) override {
        sent.push_back(byte);
        if (sent.size() <= answer_limit) answers_.push_back(answer_with.value_or(byte));
    }

    std::optional<std::uint8_t> receive_byte() override {
        ++receive_count;
        if (!answers_.empty()) return pop(answers_);
        if (!script_.empty()) {
            idle_receives_ = 0;
            return pop(script_);
        }
        if (++idle_receives_ > idle_receive_limit) throw std::runtime_error("fake box: receiver never gave up");
        return std::nullopt;
    }

private:
    static constexpr std::size_t idle_receive_limit = 1000;

    template <typename T>
    static wire_byte pop(std::deque<T>& queue) {
        wire_byte byte = queue.front();
        queue.pop_front();
        return byte;
    }

    std::deque<std::uint8_t> answers_;
    std::deque<wire_byte> script_;
    std::size_t idle_receives_ = 0;
};

}  // namespace eep::test
