/*
 * Plays a radio on the serial line, one received byte at a time, with configurable faults. receive
 * echoes each byte and feeds a frame parser, and complete frames drive either a write session,
 * which stores pages and acknowledges each, or a read session, which sends pages and waits for
 * count-1 acknowledgements. The line callbacks and PTT presses start and end sessions. tick and
 * next_deadline run the session time-out and the pending or automatic PTT. state_, page_ and
 * stalled_ are shared by all paths, and the caller drains bytes with take_output and records with
 * take_events.
 */
#include "pgm6sim/box.h"

#include <algorithm>
#include <array>
#include <utility>

namespace eep::sim {

namespace {

// The single data byte of the acknowledgement frame {1, ack_data}.
constexpr std::uint8_t ack_data = 0x77;
constexpr std::uint8_t bcc_spoiler = 0x40;  // flips a bit the check byte always has free

struct fault_entry {
    fault_kind kind;
    std::string_view name;
};

// fault_name and fault_from_name both search this table in order.
constexpr std::array<fault_entry, 8> fault_names{{
    {fault_kind::none, "none"},
    {fault_kind::lost_byte, "lost-byte"},
    {fault_kind::bad_bcc, "bad-bcc"},
    {fault_kind::zero_count, "zero-count"},
    {fault_kind::two_data_bytes, "two-data-bytes"},
    {fault_kind::stall, "stall"},
    {fault_kind::hangup, "hangup"},
    {fault_kind::bad_cell, "bad-cell"},
}};

// An empty frame is left alone. Otherwise the last byte, the check byte, is changed.
void spoil_bcc(byte_string& frame) {
    if (!frame.empty()) frame.back() ^= bcc_spoiler;
}

// Half a page frame: what gets out before a stall or a hang-up.
constexpr std::size_t half_frame = (2 * page_size + 5) / 2;

}  // namespace

// A kind missing from the table is reported as "none".
std::string_view fault_name(fault_kind kind) {
    for (const fault_entry& entry : fault_names)
        if (entry.kind == kind) return entry.name;
    return "none";
}

// An unknown name gives nullopt rather than none, so the caller can tell a typo from "none".
std::optional<fault_kind> fault_from_name(std::string_view name) {
    for (const fault_entry& entry : fault_names)
        if (entry.name == name) return entry.kind;
    return std::nullopt;
}

writer_box::writer_box(const memory_image& image, box_settings settings) : image_(image), settings_(settings) {}

// --- Line events ------------------------------------------------------------

void writer_box::receive(std::uint8_t byte, time_point now) {
    // tick runs first, so a timed-out session ends, or a due PTT starts its read, before this byte
    // is handled.
    tick(now);
    last_heard_ = now;
    last_activity_ = now;
    // A PC that talks is not waiting for the radio to send.
    auto_armed_.reset();
    // A stalled box neither echoes nor parses input until end_session clears stalled_.
    if (stalled_) return;
    // An STX while idle starts a write at page 0 before the parser sees the byte.
    if (state_ == box_state::idle && byte == stx) {
        state_ = box_state::writing;
        page_ = 0;
    }
    // A lost byte is neither echoed nor parsed, so the PC sees a short echo and the frame comes
    // out wrong.
    if (drops_byte()) {
        event(box_event_kind::fault_injected, page_);
        return;
    }
    output_.push_back(byte);  // every byte is answered
    // The parser returns a frame only once one is complete.
    std::optional<received_frame> frame = parser_.feed(byte);
    if (!frame) return;
    if (state_ == box_state::reading)
        handle_read_frame(*frame, now);
    else
        handle_write_frame(*frame);
}

// Any previous session is ended. With auto_ptt set, the automatic PTT is armed from this moment.
void writer_box::line_opened(time_point now) {
    end_session();
    line_open_ = true;
    opened_ = now;
    if (settings_.auto_ptt) auto_armed_ = now;
}

// ptt_pending_ stays set, but ptt_due returns nothing while the line is closed, so a pending press
// goes off after the next open.
void writer_box::line_closed(time_point) {
    end_session();
    line_open_ = false;
    auto_armed_.reset();
}

// The PC discards its input when it sets the port up, which it does before
// every transfer: whatever was going on is over, and the PC may now be
// waiting for the radio.
void writer_box::line_initialised(time_point now) {
    end_session();
    // max keeps opened_ from moving back if the initialisation carries an earlier time.
    opened_ = std::max(opened_, now);
    if (settings_.auto_ptt) auto_armed_ = now;
}

// During a read that has not stalled, a press restarts it. end_session makes the box idle, so the
// branch below calls start_read at page 0. A stalled read or any write stays busy and ignores the
// press.
void writer_box::press_ptt(time_point now) {
    tick(now);
    if (state_ == box_state::reading && !stalled_) end_session();
    if (state_ != box_state::idle) {
        event(box_event_kind::ptt_ignored, page_);
    } else if (!line_open_) {
        ptt_pending_ = true;
        event(box_event_kind::ptt_pending, 0);
    } else {
        start_read(now);
    }
}

// --- Timers -----------------------------------------------------------------

void writer_box::tick(time_point now) {
    // The time-out counts from last_activity_, which receive and send_page both move.
    if (state_ != box_state::idle && now - last_activity_ >= settings_.session_timeout) end_session();
    if (std::optional<time_point> due = ptt_due(); due && now >= *due) start_read(now);
}

// While a session runs, this is its time-out. While idle, it is the next PTT or nothing, so the
// caller knows how long it may sleep.
std::optional<time_point> writer_box::next_deadline() const {
    if (state_ != box_state::idle) return last_activity_ + settings_.session_timeout;
    return ptt_due();
}

time_point writer_box::quiet_since() const { return std::max(opened_, last_heard_); }

// When a pending or automatic PTT goes off: only with the port open and the
// box idle.
std::optional<time_point> writer_box::ptt_due() const {
    if (state_ != box_state::idle || !line_open_) return std::nullopt;
    std::optional<time_point> due;
    // A pending press waits ptt_settle after the line last went quiet.
    if (ptt_pending_) due = quiet_since() + settings_.ptt_settle;
    if (auto_armed_ && settings_.auto_ptt) {
        // The automatic PTT counts from its arming or the last byte heard, whichever is later, and
        // the earlier of the two times wins. Armed at 0 s, a byte at 2 s and auto_ptt of 3 s give
        // 5 s.
        time_point automatic = std::max(*auto_armed_, last_heard_) + *settings_.auto_ptt;
        due = due ? std::min(*due, automatic) : automatic;
    }
    return due;
}

// --- Writing ----------------------------------------------------------------

bool writer_box::fault_here(fault_kind kind) const {
    // A fault strikes only on the page number it names.
    return settings_.fault.kind == kind && settings_.fault.page == page_;
}

// parser_.size() counts the bytes already in the frame, so exactly the byte at lost_byte_index of
// a write frame is dropped.
bool writer_box::drops_byte() const {
    return state_ == box_state::writing && fault_here(fault_kind::lost_byte) && parser_.in_frame() &&
           parser_.size() == lost_byte_index;
}

void writer_box::handle_write_frame(const received_frame& frame) {
    // A broken frame or any count other than page_size is refused with a count-0 frame.
    if (!frame.message || (*frame.message)[0] != page_size) {
        // Nothing to store: the count 0 tells the PC so.
        const std::uint8_t empty[] = {0};
        byte_string reply = encode_frame(empty);
        output_.insert(output_.end(), reply.begin(), reply.end());
        event(box_event_kind::frame_refused, page_);
        // A refused first page ends the write. A later refusal keeps the box writing at the same
        // page, so the PC can send it again.
        if (page_ == 0) state_ = box_state::idle;
        return;
    }
    // The bytes after the count fill page page_ of the image.
    std::copy(frame.message->begin() + 1, frame.message->end(), image_.begin() + page_ * page_size);
    if (fault_here(fault_kind::bad_cell)) image_[page_ * page_size + bad_cell_index] ^= bad_cell_mask;
    event(box_event_kind::page_stored, page_);
    // page_ moves on before the reply, and the stored index goes to reply_to_page, so reply faults
    // match the page just kept.
    const std::size_t stored = page_++;
    if (!reply_to_page(stored)) return;
    // Only after an acknowledged last page does the write complete. A stall or hang-up has already
    // returned above.
    if (page_ == page_count) {
        event(box_event_kind::write_complete, page_count);
        state_ = box_state::idle;
        page_ = 0;
    }
}

// False when the box stalls or hangs up instead of replying.
bool writer_box::reply_to_page(std::size_t page) {
    const std::uint8_t ack[] = {0x01, ack_data};
    byte_string reply = encode_frame(ack);
    // Only the reply to the faulted page is altered.
    const fault_kind kind = settings_.fault.page == page ? settings_.fault.kind : fault_kind::none;
    // A lost byte was already recorded when it was dropped, so it is not recorded again here.
    if (kind != fault_kind::none && kind != fault_kind::lost_byte) event(box_event_kind::fault_injected, page);
    switch (kind) {
    case fault_kind::none:
    case fault_kind::lost_byte:  // struck while the frame came in
    case fault_kind::bad_cell:   // struck as the page was kept
        break;
    case fault_kind::stall:
        stall();
        return false;
    case fault_kind::hangup:
        hang_up();
        return false;
    case fault_kind::bad_bcc:
        spoil_bcc(reply);
        break;
    case fault_kind::zero_count:
        // The acknowledgement is replaced by a count-0 frame or a count-2 frame, both of which the
        // PC should reject.
        reply = encode_frame(std::array<std::uint8_t, 1>{0});
        break;
    case fault_kind::two_data_bytes:
        reply = encode_frame(std::array<std::uint8_t, 3>{2, ack_data, ack_data});
        break;
    }
    output_.insert(output_.end(), reply.begin(), reply.end());
    return true;
}

// --- Reading ----------------------------------------------------------------

void writer_box::start_read(time_point now) {
    // Starting a read clears both PTT triggers and throws away any half-received frame.
    ptt_pending_ = false;
    auto_armed_.reset();
    parser_.reset();
    state_ = box_state::reading;
    page_ = 0;
    event(box_event_kind::read_started, 0);
    send_page(now);
}

void writer_box::handle_read_frame(const received_frame& frame, time_point now) {
    // A frame that did not parse counts as 0 and is refused.
    const std::size_t count = frame.message ? (*frame.message)[0] : 0;
    // A full page instead of an acknowledgement means the PC is writing, so the frame is stored as
    // page 0 of a new write.
    if (count == page_size) {
        // The PC has started a write instead of acknowledging.
        event(box_event_kind::read_abandoned, page_);
        state_ = box_state::writing;
        page_ = 0;
        return handle_write_frame(frame);
    }
    // Anything other than an acknowledgement is ignored. Nothing is resent, so only the session
    // time-out ends a read that gets none.
    if (count != 1) {
        event(box_event_kind::frame_refused, page_);
        return;
    }
    if (++page_ == page_count) {
        event(box_event_kind::read_complete, page_count);
        state_ = box_state::idle;
        page_ = 0;
        return;
    }
    send_page(now);
}

byte_string writer_box::page_frame(std::size_t page) const {
    // The message is the count page_size followed by the page's bytes.
    std::array<std::uint8_t, 1 + page_size> message{static_cast<std::uint8_t>(page_size)};
    std::copy_n(image_.begin() + page * page_size, page_size, message.begin() + 1);
    std::size_t length = message.size();
    if (fault_here(fault_kind::zero_count)) message[0] = 0;
    if (fault_here(fault_kind::two_data_bytes)) {
        message[0] = 2;
        length = 3;
    }
    byte_string frame = encode_frame(std::span(message.data(), length));
    if (fault_here(fault_kind::bad_bcc)) spoil_bcc(frame);
    // The byte is removed from the encoded frame, after the check byte has been computed.
    if (fault_here(fault_kind::lost_byte)) frame.erase(frame.begin() + lost_byte_index);
    // Only the first half_frame bytes go out before the box stalls or hangs up.
    if (fault_here(fault_kind::stall) || fault_here(fault_kind::hangup)) frame.resize(half_frame);
    return frame;
}

void writer_box::send_page(time_point now) {
    byte_string frame = page_frame(page_);
    output_.insert(output_.end(), frame.begin(), frame.end());
    // Sending counts as activity, so the PC gets a full session_timeout to acknowledge.
    last_activity_ = now;
    // A bad cell strikes when a page is written; reading sends what it kept.
    if (settings_.fault.kind != fault_kind::none && settings_.fault.kind != fault_kind::bad_cell &&
        fault_here(settings_.fault.kind))
        event(box_event_kind::fault_injected, page_);
    // After a stall or hang-up, page_sent is not recorded and no further page goes out.
    if (fault_here(fault_kind::stall)) return stall();
    if (fault_here(fault_kind::hangup)) return hang_up();
    event(box_event_kind::page_sent, page_);
}

// --- Ending -----------------------------------------------------------------

void writer_box::stall() { stalled_ = true; }

// The line goes dead: the session ends as if the PC had closed the port, and
// nothing is answered until somebody opens it again.
void writer_box::hang_up() {
    // stalled_ is set after end_session, which clears it, so the box stays deaf until the line is
    // opened or initialised again.
    end_session();
    line_open_ = false;
    auto_armed_.reset();
    stalled_ = true;
    event(box_event_kind::hang_up, 0);
}

void writer_box::end_write() {
    // A write that stored no page ends without an abandonment record.
    if (page_ > 0) event(box_event_kind::write_abandoned, page_);
}

// The records use state_ and page_ before they are reset.
void writer_box::end_session() {
    if (state_ == box_state::writing) end_write();
    if (state_ == box_state::reading) event(box_event_kind::read_abandoned, page_);
    state_ = box_state::idle;
    page_ = 0;
    stalled_ = false;
    parser_.reset();
}

// --- Output -----------------------------------------------------------------

void writer_box::event(box_event_kind kind, std::size_t page) { events_.push_back({kind, page}); }

// The buffer is handed over whole, and an empty one is left for new output.
byte_string writer_box::take_output() { return std::exchange(output_, {}); }

std::vector<box_event> writer_box::take_events() { return std::exchange(events_, {}); }

}  // namespace eep::sim
