/*
 * Runs the Radio menu's read and write: it opens the chosen port with an optional trace, shows a
 * progress dialog and moves the memory image page by page through the serial_link services.
 * Wrappers around the device do the bookkeeping: link_in_use installs it for the serial services,
 * frame_start_watch and key_breaks_waits let a key stop a read only while a page's STX is awaited,
 * and answer_watch records whether a write got any byte back. A write checks the box's reply to
 * each page; a read acknowledges each page with RESPONSE and only then takes the whole image into
 * the tables.
 */
#include "radio/transfer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "platform/keyboard.h"
#include "platform/serial_devices.h"
#include "platform/text.h"
#include "radio/backup.h"
#include "radio/port_offer.h"
#include "radio/serial_link.h"
#include "stdpanel/error.h"
#include "tables/undo.h"

namespace eep {

namespace {

constexpr int last_page = static_cast<int>(page_count) - 1;
// A page message: one count byte followed by page_size data bytes.
constexpr std::size_t send_buff_work_size = page_size + 1;
constexpr std::size_t rev_buff_work_size = 20;

// The acknowledgement of a read page: count 1, data 0x77.
constexpr std::array<std::uint8_t, 2> RESPONSE{0x01, 0x77};

// The widest message the error panel shows.
constexpr std::size_t panel_width = 68;

// Empty until set_port_opener installs one; open_port then uses open_serial_port.
port_opener current_opener;

// The keyboard between pages: a waiting key is taken and stops the transfer.
bool key_stops() {
    // Checked only after a whole page, so a key ends the transfer at a page boundary; the key is
    // read so it is not left waiting.
    if (!key_waiting()) return false;
    read_key();
    return true;
}

// Puts the device under the serial services for one transfer.
class link_in_use {
public:
    // The destructor clears the device so the serial services keep no pointer to a device the
    // transfer closes afterwards.
    explicit link_in_use(serial_device& device) { set_sio_device(&device); }
    ~link_in_use() { set_sio_device(nullptr); }
    link_in_use(const link_in_use&) = delete;
    link_in_use& operator=(const link_in_use&) = delete;
};

// Tells whether a read is waiting for the radio to begin a page: from the
// start of each page's receive until its STX arrives. Only then does a
// missing byte mean "try again" to the link, so only then may a key cut a
// receive short; inside a frame, or while a sent byte awaits its answer, a
// receive cut short would be a time-out.
class frame_start_watch : public serial_device {
public:
    explicit frame_start_watch(serial_device& device) : device_(device) {}
    // read_page arms before each page; a sent byte disarms, since the acknowledgement's bytes are
    // not a wait for a page, and the STX disarms as the page begins.
    void arm() { awaiting_ = true; }
    bool awaiting() const { return awaiting_; }

    void init() override { device_.init(); }
    void send_byte(std::uint8_t byte) override {
        awaiting_ = false;
        device_.send_byte(byte);
    }
    std::optional<std::uint8_t> receive_byte() override {
        std::optional<std::uint8_t> byte = device_.receive_byte();
        // Only the STX ends the wait; bytes before it, which rev_sequence_2 passes over, leave the
        // watch armed.
        if (byte == STX) awaiting_ = false;
        return byte;
    }

private:
    serial_device& device_;
    bool awaiting_ = false;
};

// Lets a key cut the read's waits for the radio short for as long as it
// lives.
class key_breaks_waits {
public:
    key_breaks_waits(interruptible_serial_device& device, const frame_start_watch& watch) : device_(device) {
        // The breaker stops a wait only while the watch is armed and a key is waiting; it does not
        // read the key, so rev_sequence_2's own check reads it and returns result_cancelled.
        device_.set_wait_breaker([&watch] { return watch.awaiting() && key_waiting(); });
    }
    // Removed here because the breaker refers to the watch, which is declared before this object
    // and so outlives it.
    ~key_breaks_waits() { device_.set_wait_breaker(nullptr); }
    key_breaks_waits(const key_breaks_waits&) = delete;
    key_breaks_waits& operator=(const key_breaks_waits&) = delete;

private:
    interruptible_serial_device& device_;
};

std::uint8_t write_page(const memory_image& image, int page) {
    std::array<std::uint8_t, send_buff_work_size> SEND_BUFF_WORK{};
    std::array<std::uint8_t, message_buffer_size> reply{};
    SEND_BUFF_WORK[0] = static_cast<std::uint8_t>(page_size);
    // Page n starts at n × page_size in the image: page 2 takes page_size bytes from offset 2 ×
    // page_size.
    auto first = image.begin() + static_cast<std::ptrdiff_t>(page_size * static_cast<std::size_t>(page));
    std::copy(first, first + page_size, SEND_BUFF_WORK.begin() + 1);
    // Every send failure, whatever send_sequence returned, is reported as a time-out.
    if (send_sequence(SEND_BUFF_WORK.data()) != result_ok) return result_timeout;
    std::uint8_t code = rev_sequence_1(reply.data());
    if (code != result_ok) return code;
    // reply[0] is the count byte of the box's answer; a count of 1 accepts the page, any other
    // count is Bad Data.
    return reply[0] == 1 ? result_ok : result_bad_data;
}

std::uint8_t read_page(frame_start_watch& watch, memory_image& REV_BUFF, int page) {
    std::array<std::uint8_t, rev_buff_work_size> REV_BUFF_WORK{};
    watch.arm();
    std::uint8_t code = rev_sequence_2(REV_BUFF_WORK.data());
    if (code != result_ok) return code;
    // Sixteen bytes whatever the count said; a short page leaves zeros.
    auto page_start = REV_BUFF.begin() + static_cast<std::ptrdiff_t>(page_size * static_cast<std::size_t>(page));
    std::copy(REV_BUFF_WORK.begin() + 1, REV_BUFF_WORK.begin() + 1 + page_size, page_start);
    return result_ok;
}

std::string port_label(const port_choice& port, const std::string& device) {
    // COM1 on /dev/ttyS0 gives "COM1 (/dev/ttyS0)"; a port given only as a device path shows the
    // path alone.
    return port.name.empty() ? device : port.name + " (" + device + ")";
}

std::string failure_text(const port_choice& port, const port_outcome& opening, std::size_t width) {
    std::string device = port.device;
    std::string text = "Cannot open " + port_label(port, device) + ": " + opening.reason();
    if (width == 0 || text.size() <= width) return text;
    // Only the device name is cut, by as many characters as the text exceeds width, so the reason
    // stays whole: 80 characters at width 68 take 12 off the device's start.
    device = shortened_at_start(device, device.size() - std::min(device.size(), text.size() - width));
    return "Cannot open " + port_label(port, device) + ": " + opening.reason();
}

// --- The transfer dialog -----------------------------------------------

class transfer_dialog {
public:
    explicit transfer_dialog(transfer_direction direction) : direction_(direction) {
        const bool reading = direction == transfer_direction::read;
        panel_ = create_dialog(8, 20, 6, 38, reading ? "READ" : "WRITE", nullptr, 0);
        if (reading) put_dialog(panel_, 1, 3, "Press the PTT of your radio.");
        put_dialog(panel_, 3, 3, "Data Complete");
        put_dialog(panel_, 3, 31, "  0%");
        // Starts at 0% with an empty bar; show_page then fills bar cells up to the page's share.
        put_area(bar_row, bar_column, 1, bar_cells, 3, ' ', color_data.menu_highlight_color);
        my_setcursor(cursor_hidden);
    }
    ~transfer_dialog() { remove_dialog(panel_); }
    transfer_dialog(const transfer_dialog&) = delete;
    transfer_dialog& operator=(const transfer_dialog&) = delete;

    void show_page(int page) {
        put_dialog(panel_, 1, 3, page_text(direction_, page));
        put_area(bar_row, bar_column, 1, page_bar_cells(page), 1, 0xB0, 0);
        printf_dialog(panel_, 3, 31, "%3d%%", page_percent(page));
    }

private:
    static constexpr int bar_row = 12;
    static constexpr int bar_column = 22;
    transfer_direction direction_;
    Dialog panel_;
};

// The trace (EEP_TRACE) is opened first, so that its panel comes before the
// port is taken, and a port that fails is noted in it. A port that is not
// there may be mended by choosing an adapter.
std::unique_ptr<interruptible_serial_device> open_for_panel(const port_choice& port, transfer_direction direction,
                                                            std::shared_ptr<serial_trace>& trace) {
    // An empty option leaves EEP_TRACE alone to choose the trace file.
    const std::string trace_file = trace_file_choice("");
    if (const outcome traced = open_trace(trace_file, trace); !traced.ok())
        error_panel(trace_failure_message(trace_file, traced.reason(), panel_width));
    std::unique_ptr<interruptible_serial_device> device;
    const port_outcome opening = open_transfer_port(port, direction, trace, device);
    if (!opening.ok()) {
        for (const std::string& message : port_failure_messages(port, opening, panel_width)) error_panel(message);
        // After the messages comes the adapter advice; the null device returned tells the caller
        // to stop.
        advise_on_screen(port, trouble_opening(opening, port.device));
    }
    return device;
}

// A backup that cannot be saved is reported; the transfer goes on.
void keep_backup(const memory_image& image, std::string_view kind) {
    std::string path;
    const outcome saved = save_backup(image, kind, path);
    if (!saved.ok()) error_panel(backup_failure_message(saved));
}

void report(transfer_direction direction, std::uint8_t code) {
    std::string message = failure_message(direction, code);
    // OK and a stop by key give an empty message, so no panel is shown.
    if (!message.empty()) error_panel(message);
}

}  // namespace

// --- The page exchange -------------------------------------------------

std::uint8_t write_image(serial_device& device, const memory_image& image, const page_progress& progress) {
    link_in_use link(device);
    // Both run after the link installs the device, so init reaches this transfer's device and no
    // earlier frame bytes stay in RWORK.
    init_sio();
    rwork_init();
    for (int page = 0; page <= last_page; ++page) {
        std::uint8_t code = write_page(image, page);
        if (code != result_ok) return code;
        if (progress) progress(page);
        if (key_stops()) return result_cancelled;
    }
    return result_ok;
}

std::uint8_t read_image(interruptible_serial_device& device, memory_image& image, const page_progress& progress) {
    // send_sequence sends this acknowledgement through buf_send_ptr after every page.
    buf_send_ptr = RESPONSE.data();
    // The link uses the watch so every send and receive passes it, while the breaker goes on the
    // inner device, which does the waiting.
    frame_start_watch watch(device);
    key_breaks_waits breaker(device, watch);
    link_in_use link(watch);
    init_sio();
    rwork_init();
    // Pages fill a separate image; image changes only once every page has come, so a failed read
    // leaves it as it was.
    memory_image REV_BUFF{};
    for (int page = 0; page <= last_page; ++page) {
        std::uint8_t code = read_page(watch, REV_BUFF, page);
        if (code != result_ok) return code;
        if (progress) progress(page);
        if (send_sequence(buf_send_ptr) != result_ok) return result_timeout;
        if (key_stops()) return result_cancelled;
    }
    image = REV_BUFF;
    return result_ok;
}

std::string failure_message(transfer_direction direction, std::uint8_t code) {
    static constexpr std::pair<std::uint8_t, const char*> causes[] = {
        {result_stx_error, "STX Error"}, {result_length_error, "Data Length Error"}, {result_bcc_error, "BCC Error"},
        {result_timeout, "Time Out Error"}, {result_bad_data, "Bad Data"},
    };
    // An unknown code gives "Error"; a write ending in result_bcc_error gives "Write Failed ( BCC
    // Error )".
    if (code == result_ok || code == result_cancelled) return "";
    const char* cause = "Error";
    for (const auto& [value, text] : causes)
        if (value == code) cause = text;
    return std::string(direction == transfer_direction::write ? "Write" : "Read") + " Failed ( " + cause + " )";
}

std::string page_text(transfer_direction direction, int page) {
    char text[40];
    const char* format = direction == transfer_direction::write ? "     Writing Page %3.3d ...     "
                                                                : "     Reading PAGE %3.3d ...     ";
    std::snprintf(text, sizeof text, format, page);
    return text;
}

// Dividing by last_page rather than page_count makes the last page show 100% and a full bar, and
// page 0 shows 0.
int page_percent(int page) { return page * 100 / last_page; }
int page_bar_cells(int page) { return page * bar_cells / last_page; }

// --- Ports ---------------------------------------------------------------

port_choice com_port_choice(int port) {
    const int number = port == 2 ? 2 : 1;
    com_device_choice device = com_device_of(number);
    return {"COM" + std::to_string(number), std::move(device.device), device.source};
}

port_choice port_choice_from_argument(std::string_view text) {
    if (same_ignoring_case(text, "COM1")) return com_port_choice(1);
    if (same_ignoring_case(text, "COM2")) return com_port_choice(2);
    return {"", std::string(text)};
}

std::vector<std::string> port_failure_messages(const port_choice& port, const port_outcome& opening,
                                               std::size_t width) {
    std::vector<std::string> messages{failure_text(port, opening, width)};
    // The group hint is added only for a refused permission with a known group other than root.
    if (opening.error == EACCES && !opening.group.empty() && opening.group != "root") {
        messages.push_back("Join group " + opening.group + " to use the port, then log in again");
    }
    return messages;
}

port_opener set_port_opener(port_opener opener) { return std::exchange(current_opener, std::move(opener)); }

port_outcome open_port(const std::string& device, std::unique_ptr<interruptible_serial_device>& port) {
    if (current_opener) return current_opener(device, port);
    return open_serial_port(device, port);
}

// --- The serial trace ---------------------------------------------------

std::string trace_failure_message(const std::string& path, const std::string& reason, std::size_t width) {
    const std::string lead = "Cannot open trace file ";
    const std::string text = lead + path + ": " + reason;
    if (width == 0 || text.size() <= width) return text;
    return lead + shortened_at_start(path, path.size() - std::min(path.size(), text.size() - width)) + ": " + reason;
}

port_outcome open_transfer_port(const port_choice& port, transfer_direction direction,
                                const std::shared_ptr<serial_trace>& trace,
                                std::unique_ptr<interruptible_serial_device>& device) {
    if (trace) {
        trace->note(std::string(direction == transfer_direction::write ? "write " : "read ") +
                    port_label(port, port.device) + ", timeout " + std::to_string(serial_timeout_ms()) + " ms");
    }
    port_outcome opening = open_port(port.device, device);
    // A port that opens but whose driver reports UART type 0 is closed and turned into ENXIO with
    // no_hardware_reason unless it is a USB serial device, so trouble_opening treats it as not
    // there.
    if (opening.ok() && device->facts().uart_type == 0 && !is_usb_serial(port.device)) {
        device.reset();
        opening = port_outcome::failed(ENXIO, no_hardware_reason);
    }
    // Without a trace the device goes back unwrapped.
    if (!trace) return opening;
    if (!opening.ok()) {
        trace->note(failure_text(port, opening, 0));
        return opening;
    }
    const driver_facts facts = device->facts();
    if (facts.low_latency != low_latency_result::not_asked) trace->note("low latency: " + low_latency_text(facts));
    // Wrapped last, so the notes above come before any byte line.
    device = std::make_unique<traced_serial_device>(std::move(device), trace);
    return opening;
}

std::optional<std::uint8_t> answer_watch::receive_byte() {
    std::optional<std::uint8_t> byte = device_.receive_byte();
    // never_answered_ is set only by an empty receive before any byte came, so a box that answered
    // once and then fell silent is not counted as never answering.
    if (byte) {
        answered_ = true;
    } else if (!answered_) {
        never_answered_ = true;
    }
    return byte;
}

void note_transfer_end(serial_trace* trace, transfer_direction direction, std::uint8_t code) {
    if (trace == nullptr) return;
    std::string outcome = code == result_ok          ? "OK"
                          : code == result_cancelled ? "stopped by a key"
                                                     : failure_message(direction, code);
    trace->note("end: " + outcome);
}

// --- The Radio menu's commands -----------------------------------------

void write_all() {
    transfer_dialog dialog(transfer_direction::write);
    const memory_image image = encode_image();
    const port_choice port = com_port_choice(com_port);
    std::shared_ptr<serial_trace> trace;
    // A null device means the failure was already shown.
    std::unique_ptr<interruptible_serial_device> device = open_for_panel(port, transfer_direction::write, trace);
    if (!device) return;
    // Kept once the port has opened and before anything is sent.
    keep_backup(image, "write");
    answer_watch watch(*device);
    std::uint8_t code = write_image(watch, image, [&dialog](int page) { dialog.show_page(page); });
    // The device is closed before the trace note, the error panel and the advice.
    device.reset();
    note_transfer_end(trace.get(), transfer_direction::write, code);
    report(transfer_direction::write, code);
    // Only a time-out with not one byte received brings the adapter advice.
    if (code == result_timeout && watch.never_answered()) advise_on_screen(port, port_trouble::no_answer);
}

// A read waits for the radio as long as it takes, so a silent line tells
// nothing about the port.
void read_all() {
    transfer_dialog dialog(transfer_direction::read);
    std::shared_ptr<serial_trace> trace;
    std::unique_ptr<interruptible_serial_device> device =
        open_for_panel(com_port_choice(com_port), transfer_direction::read, trace);
    if (!device) return;
    memory_image image{};
    std::uint8_t code = read_image(*device, image, [&dialog](int page) { dialog.show_page(page); });
    device.reset();
    note_transfer_end(trace.get(), transfer_direction::read, code);
    if (code != result_ok) {
        report(transfer_direction::read, code);
        return;
    }
    // The tables are replaced only after a complete, successful read.
    decode_image(image);
    forget_changes();  // the tables are the radio's now: undo stops here
    keep_backup(image, "read");
}

}  // namespace eep
