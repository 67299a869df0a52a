// The writer box wired straight to the PC's serial services, on a clock of
// the test's own: a byte travels in no time, and a receive that finds
// nothing waits the PC's waiting time (running the box's timers on the way)
// before it reports a time-out.
#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "pgm6sim/box.h"
#include "platform/serial.h"

namespace eep::test {

class box_link : public serial_device {
public:
    static constexpr sim::milliseconds waiting_time{1000};

    explicit box_link(sim::writer_box& box) : box_(box) {}

    sim::time_point now = sim::time_point{} + std::chrono::hours(1);
    std::vector<sim::box_event> events;
    sim::byte_string from_box;  // everything the box sent, in order

    // The PC opens its port and discards stale input.
    void open() {
        box_.line_opened(now);
        box_.line_initialised(now);
        collect();
    }
    void close() {
        box_.line_closed(now);
        collect();
    }
    void advance(sim::duration by) {
        now += by;
        box_.tick(now);
        collect();
    }
    bool has(sim::box_event_kind kind) const {
        for (const sim::box_event& e : events)
            if (e.kind == kind) return true;
        return false;
    }
    std::size_t waiting() const { return pending_.size(); }

    void init() override {}

    void send_byte(std::uint8_t byte) override {
        box_.receive(byte, now);
        collect();
    }

    std::optional<std::uint8_t> receive_byte() override {
        if (pending_.empty()) wait_for_box();
        if (pending_.empty()) {
            if (++idle_ > idle_limit) throw std::runtime_error("box link: the PC waited for ever");
            return std::nullopt;
        }
        idle_ = 0;
        std::uint8_t byte = pending_.front();
        pending_.pop_front();
        return byte;
    }

    void collect() {
        sim::byte_string out = box_.take_output();
        pending_.insert(pending_.end(), out.begin(), out.end());
        from_box.insert(from_box.end(), out.begin(), out.end());
        for (const sim::box_event& e : box_.take_events()) events.push_back(e);
    }

private:
    static constexpr int idle_limit = 50;

    // Runs the box's timers that fall within one waiting time, stopping as
    // soon as the box sends something.
    void wait_for_box() {
        const sim::time_point give_up = now + waiting_time;
        for (int timers = 0; timers < 8 && pending_.empty(); ++timers) {
            std::optional<sim::time_point> due = box_.next_deadline();
            if (!due || *due > give_up) break;
            now = std::max(now, *due);
            box_.tick(now);
            collect();
        }
        if (pending_.empty()) advance(give_up - now);
    }

    sim::writer_box& box_;
    std::deque<std::uint8_t> pending_;
    int idle_ = 0;
};

}  // namespace eep::test
