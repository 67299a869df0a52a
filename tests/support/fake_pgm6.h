// The PGM-6 writer box with a radio behind it, as a transfer meets it on the
// line: it answers every byte it is sent, stores each page written to it and
// replies with a one-byte frame, and once PTT is pressed sends the radio's
// memory page by page, each after the acknowledgement of the one before.
// One fault can be planted at a chosen page, and one exchange can be made
// slow. Time does not pass: a receive with nothing to give is a time-out,
// and a slow exchange is a number of breaker slices that one receive waits
// through (or is cut short in, when its breaker says so). A transfer that
// keeps receiving nothing fails the test instead of hanging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial_port.h"
#include "radio/image_codec.h"

namespace eep::test {

using bytes = std::vector<std::uint8_t>;

enum class box_fault {
    none,
    // while a page is written
    lost_answer,       // byte 10 of the page's frame gets no answer
    no_reply,          // the page is answered but no reply follows
    reply_not_stx,     // the reply begins with NAK
    reply_count_zero,  // the reply's count is 00
    reply_bad_bcc,
    reply_cut,         // the reply stops after its count
    reply_two_bytes,   // the reply carries two data bytes
    // while a page is read
    page_count_zero,
    page_bad_bcc,
    page_cut,          // the page stops after its count
    page_short,        // the page carries 8 data bytes only
    ack_unanswered,    // byte 3 of the page's acknowledgement gets no answer
};

inline std::uint8_t hex_digit(unsigned value) {
    return static_cast<std::uint8_t>("0123456789ABCDEF"[value & 0x0F]);
}

// A message (count, then data) as it travels: STX, hexadecimal characters,
// ETX and the exclusive OR of everything after the STX.
inline bytes frame_of(const bytes& message) {
    bytes out{0x02};
    for (std::uint8_t b : message) {
        out.push_back(hex_digit(b >> 4));
        out.push_back(hex_digit(b));
    }
    out.push_back(0x03);
    std::uint8_t bcc = 0;
    for (std::size_t i = 1; i < out.size(); ++i) bcc ^= out[i];
    out.push_back(bcc);
    return out;
}

inline bytes page_message(const memory_image& image, int page, std::size_t count = page_size) {
    bytes message{static_cast<std::uint8_t>(count)};
    const std::size_t first = page_size * static_cast<std::size_t>(page);
    message.insert(message.end(), image.begin() + static_cast<std::ptrdiff_t>(first),
                   image.begin() + static_cast<std::ptrdiff_t>(first + count));
    return message;
}

inline const bytes ack_frame = frame_of({0x01, 0x77});

class fake_pgm6 : public interruptible_serial_device {
public:
    memory_image memory{};  // what the radio holds
    bytes sent;             // every byte from the PC
    int pages_stored = 0;   // pages written into memory
    int acks = 0;           // acknowledgements of read pages
    int bad_frames = 0;     // frames from the PC whose check byte is wrong
    int init_count = 0;
    int cut_waits = 0;      // receives that a breaker cut short
    int slices_waited = 0;

    box_fault fault = box_fault::none;
    int fault_page = 0;
    // The exchange of this page is slow: its reply or its page frame comes
    // after slow_slices slices; with slow_answers, each answer to the PC's
    // bytes for the page (the written page, or its acknowledgement) does
    // instead.
    int slow_page = -1;
    int slow_slices = 0;
    bool slow_answers = false;
    // A box that is switched off (or a port with nothing on it) answers
    // nothing at all.
    bool switched_off = false;
    // Called with the page number once a written page is stored, before
    // the box replies: what happens meanwhile at the PC (a Ctrl-C).
    std::function<void(int page)> on_page_stored;
    // What the box's port says about its driver when opened.
    driver_facts driver;

    // The user presses PTT: after `idle` receives that find nothing, the
    // radio begins sending, taking `slices` slices for its first byte.
    void press_ptt(int idle = 0, int slices = 0) {
        ptt_idle_ = idle;
        ptt_slices_ = slices;
        ptt_pending_ = true;
    }

    void init() override { ++init_count; }

    void send_byte(std::uint8_t byte) override {
        sent.push_back(byte);
        const int page = reading_ ? acks : pages_stored;
        const std::size_t index = incoming_.size();
        incoming_.push_back(byte);
        if (!withheld(page, index)) queue({byte}, slow_answers && page == slow_page ? slow_slices : 0);
        if (frame_complete()) take_frame();
    }

    std::optional<std::uint8_t> receive_byte() override {
        if (output_.empty()) start_sending_if_pressed();
        if (output_.empty()) return nothing();
        idle_ = 0;
        pending& head = output_.front();
        while (head.slices > 0) {
            --head.slices;
            ++slices_waited;
            if (stop_ && stop_()) {
                ++cut_waits;
                return std::nullopt;
            }
        }
        std::optional<std::uint8_t> byte = head.byte;
        output_.pop_front();
        return byte;
    }

    void set_wait_breaker(std::function<bool()> stop) override { stop_ = std::move(stop); }
    driver_facts facts() const override { return driver; }
    bool has_breaker() const { return static_cast<bool>(stop_); }

private:
    struct pending {
        std::optional<std::uint8_t> byte;
        int slices = 0;
    };

    static constexpr int idle_limit = 1000;

    bool slow_frame(int page) const { return page == slow_page && !slow_answers; }

    bool faulty(box_fault f, int page) const { return fault == f && fault_page == page; }

    bool withheld(int page, std::size_t index) const {
        if (switched_off) return true;
        if (!reading_ && index == 10 && faulty(box_fault::lost_answer, page)) return true;
        if (reading_ && index == 3 && faulty(box_fault::ack_unanswered, page)) return true;
        return false;
    }

    void queue(const bytes& data, int slices = 0) {
        for (std::uint8_t b : data) {
            output_.push_back({b, slices});
            slices = 0;
        }
    }

    std::optional<std::uint8_t> nothing() {
        if (++idle_ > idle_limit) throw std::runtime_error("fake PGM-6: the transfer never gave up");
        return std::nullopt;
    }

    void start_sending_if_pressed() {
        if (!ptt_pending_) return;
        if (ptt_idle_ > 0) {
            --ptt_idle_;
            return;
        }
        ptt_pending_ = false;
        reading_ = true;
        send_page(0, ptt_slices_);
    }

    bool frame_complete() const {
        return incoming_.size() >= 3 && incoming_[incoming_.size() - 2] == 0x03;
    }

    // The message of the frame in incoming_, checked as the box would.
    void take_frame() {
        bytes frame = std::exchange(incoming_, {});
        std::uint8_t bcc = 0;
        for (std::size_t i = 1; i + 1 < frame.size(); ++i) bcc ^= frame[i];
        if (frame.front() != 0x02 || bcc != frame.back()) {
            ++bad_frames;
            return;
        }
        bytes message;
        for (std::size_t i = 1; i + 2 < frame.size(); i += 2) message.push_back(from_hex(frame[i], frame[i + 1]));
        if (reading_) return take_ack(message);
        if (message.size() == page_size + 1 && message[0] == page_size) take_page(message);
    }

    static std::uint8_t from_hex(std::uint8_t high, std::uint8_t low) {
        auto value = [](std::uint8_t c) { return static_cast<unsigned>(c >= 'A' ? c - 'A' + 10 : c - '0'); };
        return static_cast<std::uint8_t>(value(high) << 4 | value(low));
    }

    void take_page(const bytes& message) {
        const int page = pages_stored++;
        std::copy(message.begin() + 1, message.end(),
                  memory.begin() + static_cast<std::ptrdiff_t>(page_size * static_cast<std::size_t>(page)));
        if (on_page_stored) on_page_stored(page);
        reply_to(page);
    }

    void reply_to(int page) {
        const int slices = slow_frame(page) ? slow_slices : 0;
        bytes reply = frame_of({0x01, 0x06});
        if (fault_page == page) {
            switch (fault) {
                case box_fault::no_reply: return;
                case box_fault::reply_not_stx: reply = {0x15}; break;
                case box_fault::reply_count_zero: reply = frame_of({0x00}); break;
                case box_fault::reply_bad_bcc: reply.back() ^= 0x40; break;
                case box_fault::reply_cut: reply.resize(3); break;
                case box_fault::reply_two_bytes: reply = frame_of({0x02, 0x06, 0x06}); break;
                default: break;
            }
        }
        queue(reply, slices);
    }

    void take_ack(const bytes& message) {
        if (message != bytes{0x01, 0x77}) {
            ++bad_frames;
            return;
        }
        ++acks;
        if (acks < static_cast<int>(page_count)) send_page(acks, slow_frame(acks) ? slow_slices : 0);
    }

    void send_page(int page, int slices) {
        bytes frame = frame_of(page_message(memory, page));
        if (fault_page == page) {
            switch (fault) {
                case box_fault::page_count_zero: frame = frame_of({0x00}); break;
                case box_fault::page_bad_bcc: frame.back() ^= 0x40; break;
                case box_fault::page_cut: frame.resize(3); break;
                case box_fault::page_short: frame = frame_of(page_message(memory, page, 8)); break;
                default: break;
            }
        }
        queue(frame, slices);
    }

    std::function<bool()> stop_;
    std::deque<pending> output_;
    bytes incoming_;
    bool reading_ = false;
    bool ptt_pending_ = false;
    int ptt_idle_ = 0;
    int ptt_slices_ = 0;
    int idle_ = 0;
};

// Hands a test's box to a transfer that owns the device it opens.
class borrowed_device : public interruptible_serial_device {
public:
    explicit borrowed_device(interruptible_serial_device& device) : device_(device) {}
    ~borrowed_device() override { device_.set_wait_breaker(nullptr); }
    void init() override { device_.init(); }
    void send_byte(std::uint8_t byte) override { device_.send_byte(byte); }
    std::optional<std::uint8_t> receive_byte() override { return device_.receive_byte(); }
    void set_wait_breaker(std::function<bool()> stop) override { device_.set_wait_breaker(std::move(stop)); }
    driver_facts facts() const override { return device_.facts(); }

private:
    interruptible_serial_device& device_;
};

}  // namespace eep::test
