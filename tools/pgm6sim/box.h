// The PGM-6 writer box with a radio attached, as a pure state machine: bytes
// from the PC, line events and the PTT key go in, with the time; bytes for
// the PC and events for the log come out. It touches no device.
//
// Writing: every byte the PC sends is answered with the byte itself; each
// complete page frame (count 16) is stored at the next page and answered with
// the frame of the message {0x01, 0x77}. After page 127 the write is complete
// and the next frame starts a new write at page 0.
//
// Reading: on PTT the box sends page 0 as a frame and then each next page as
// soon as the PC's acknowledgement frame has come, answering the bytes of the
// acknowledgement as it answers every byte. It never waits for the PC to
// answer what it sends. PTT pressed again during a read starts it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pgm6sim/clock.h"
#include "pgm6sim/frame.h"
#include "radio/image_codec.h"

namespace eep::sim {

enum class fault_kind { none, lost_byte, bad_bcc, zero_count, two_data_bytes, stall, hangup, bad_cell };

// The option name of a fault, and back.
std::string_view fault_name(fault_kind kind);
std::optional<fault_kind> fault_from_name(std::string_view name);

// A fault that strikes whenever a write or a read reaches `page`:
//   lost_byte       writing: the tenth byte of the page frame is never
//                   answered; reading: the tenth byte is left out of the frame
//   bad_bcc         the reply (writing) or the page frame (reading) carries a
//                   wrong check byte
//   zero_count      the reply, or the page frame, has the count 0
//   two_data_bytes  the reply is {0x02, 0x77, 0x77}; the page frame carries
//                   only the first two bytes of the page
//   stall           writing: the frame is answered but no reply follows;
//                   reading: half the page frame is sent. Then the box stays
//                   silent until the port is opened or initialised again, or
//                   the PC has been silent for the session time-out.
//   hangup          at the same point as a stall the line goes dead and the
//                   box asks the program to hang it up (hang_up event)
//   bad_cell        writing: the page is answered as usual but kept with
//                   bad_cell_mask flipped in its byte bad_cell_index, as a
//                   worn memory cell would keep it; reading sends what was
//                   kept. Only reading the radio back shows it.
struct fault_plan {
    fault_kind kind = fault_kind::none;
    std::size_t page = 0;
};

// The byte a lost-byte fault takes away: the tenth of the frame, a data
// character in both directions.
inline constexpr std::size_t lost_byte_index = 9;

// The bit a bad cell gets wrong: in a memory channel's record, the 10 kHz
// digit of the receive frequency, which stays a decimal digit.
inline constexpr std::size_t bad_cell_index = 5;
inline constexpr std::uint8_t bad_cell_mask = 0x01;

struct box_settings {
    fault_plan fault;
    // When set, the radio sends its image by itself once the port has been
    // opened or initialised and the PC has then stayed silent this long.
    std::optional<milliseconds> auto_ptt;
    // A PTT pressed while nobody has the port open is held until somebody
    // opens it and stays silent this long, so that the PC's own start-up
    // (which discards stale input) cannot swallow the first page.
    milliseconds ptt_settle{300};
    // A write, a read or a stall ends when the PC opens, closes or sets up
    // the port; failing all that, when the line has been silent this long.
    // It is long because ending a write that was only paused would store
    // its remaining pages from page 0 again.
    milliseconds session_timeout{10000};
};

enum class box_event_kind {
    page_stored,      // page: the page just stored
    write_complete,   // page: 128
    write_abandoned,  // page: how many pages were stored
    frame_refused,    // page: the page the frame was taken for
    read_started,
    page_sent,        // page: the page just sent
    read_complete,    // page: 128
    read_abandoned,   // page: the page whose acknowledgement never came
    ptt_ignored,      // a write is going on
    ptt_pending,      // nobody has the port open yet
    fault_injected,   // page: where
    hang_up,          // the program must hang up the line
};

struct box_event {
    box_event_kind kind;
    std::size_t page = 0;
    bool operator==(const box_event&) const = default;
};

enum class box_state { idle, writing, reading };

class writer_box {
public:
    explicit writer_box(const memory_image& image, box_settings settings = {});

    // A byte from the PC.
    void receive(std::uint8_t byte, time_point now);
    // Somebody opened or closed the port.
    void line_opened(time_point now);
    void line_closed(time_point now);
    // The PC discarded its input, as it does when it sets the port up.
    void line_initialised(time_point now);
    void press_ptt(time_point now);
    // Runs the timers; call it at next_deadline().
    void tick(time_point now);
    std::optional<time_point> next_deadline() const;

    byte_string take_output();
    std::vector<box_event> take_events();

    const memory_image& image() const { return image_; }
    box_state state() const { return state_; }
    bool stalled() const { return stalled_; }
    bool line_open() const { return line_open_; }

private:
    bool fault_here(fault_kind kind) const;
    void event(box_event_kind kind, std::size_t page);
    bool drops_byte() const;
    void handle_write_frame(const received_frame& frame);
    void handle_read_frame(const received_frame& frame, time_point now);
    bool reply_to_page(std::size_t page);
    void start_read(time_point now);
    void send_page(time_point now);
    byte_string page_frame(std::size_t page) const;
    void stall();
    void hang_up();
    void end_session();
    void end_write();
    std::optional<time_point> ptt_due() const;
    time_point quiet_since() const;

    memory_image image_;
    box_settings settings_;
    box_state state_ = box_state::idle;
    // Writing: the next page to store. Reading: the page awaiting its
    // acknowledgement.
    std::size_t page_ = 0;
    bool stalled_ = false;
    frame_parser parser_;
    bool line_open_ = false;
    bool ptt_pending_ = false;
    std::optional<time_point> auto_armed_;
    time_point opened_{};
    time_point last_heard_{};
    time_point last_activity_{};
    byte_string output_;
    std::vector<box_event> events_;
};

}  // namespace eep::sim
