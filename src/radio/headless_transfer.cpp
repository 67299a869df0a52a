#include "radio/headless_transfer.h"

#include <cstdio>
#include <memory>
#include <ostream>

#include "platform/safe_text.h"
#include "radio/backup.h"
#include "radio/port_offer.h"
#include "radio/serial_link.h"
#include "radio/serial_trace.h"

namespace eep {

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The dialog's page line and percentage as text: "Writing Page 042 ...  33%",
// with the 34-cell bar between them on a terminal.
class stream_progress {
public:
    stream_progress(std::ostream& err, transfer_direction direction, progress_style style)
        : err_(err), direction_(direction), style_(style) {}
    ~stream_progress() { end_line(); }
    stream_progress(const stream_progress&) = delete;
    stream_progress& operator=(const stream_progress&) = delete;

    void show_page(int page) {
        const int percent = page_percent(page);
        char number[8];
        std::snprintf(number, sizeof number, "%3d%%", percent);
        const std::string line = trimmed(page_text(direction_, page));
        if (style_ == progress_style::bar) {
            const int cells = page_bar_cells(page);
            err_ << '\r' << line << " [" << std::string(static_cast<std::size_t>(cells), '#')
                 << std::string(static_cast<std::size_t>(bar_cells - cells), '-') << "] " << number << std::flush;
            line_open_ = true;
        } else if (percent >= next_tenth_) {
            err_ << line << ' ' << number << '\n' << std::flush;
            next_tenth_ = percent / 10 * 10 + 10;
        }
    }

    // Ends the bar's line before anything else is written.
    void end_line() {
        if (line_open_) err_ << '\n' << std::flush;
        line_open_ = false;
    }

private:
    std::ostream& err_;
    transfer_direction direction_;
    progress_style style_;
    int next_tenth_ = 10;
    bool line_open_ = false;
};

// Messages carry device paths from settings files: no control bytes reach
// the terminal.
void say(std::ostream& err, const std::string& message) {
    err << "eep: " << printable_on_terminal(message) << '\n' << std::flush;
}

std::unique_ptr<interruptible_serial_device> open_for_stream(const port_choice& port, transfer_direction direction,
                                                             std::string_view trace_option,
                                                             std::shared_ptr<serial_trace>& trace, std::ostream& err) {
    const std::string trace_file = trace_file_choice(trace_option);
    std::string reason;
    trace = open_trace(trace_file, reason);
    if (!reason.empty()) say(err, trace_failure_message(trace_file, reason) + "; going on without a trace");
    serial_open_error error;
    std::unique_ptr<interruptible_serial_device> device = open_transfer_port(port, direction, trace, error);
    if (!device) {
        for (const std::string& message : port_failure_messages(port, error)) say(err, message);
        advise_on_stream(port, trouble_opening(error, port.device), err);
    }
    return device;
}

// A backup that cannot be saved is reported; the transfer goes on.
std::string keep_backup(const memory_image& image, std::string_view kind, std::ostream& err) {
    backup_status status = save_backup(image, kind);
    if (!status.ok) say(err, backup_failure_message(status));
    return status.ok ? status.path : "";
}

bool finish(std::uint8_t code, transfer_direction direction, stream_progress& progress, serial_trace* trace,
            std::ostream& err) {
    note_transfer_end(trace, direction, code);
    progress.end_line();
    if (code == result_ok) return true;
    say(err, failure_message(direction, code));
    return false;
}

}  // namespace

bool headless_write(const port_choice& port, std::ostream& err, progress_style style, std::string_view trace_option) {
    const memory_image image = encode_image();
    std::shared_ptr<serial_trace> trace;
    std::unique_ptr<interruptible_serial_device> device =
        open_for_stream(port, transfer_direction::write, trace_option, trace, err);
    if (!device) return false;
    keep_backup(image, "write", err);
    stream_progress progress(err, transfer_direction::write, style);
    answer_watch watch(*device);
    std::uint8_t code = write_image(watch, image, [&progress](int page) { progress.show_page(page); });
    device.reset();
    const bool written = finish(code, transfer_direction::write, progress, trace.get(), err);
    if (code == result_timeout && watch.never_answered()) advise_on_stream(port, port_trouble::no_answer, err);
    return written;
}

bool headless_read(const port_choice& port, std::ostream& err, progress_style style, std::string& backup_path,
                   std::string_view trace_option) {
    backup_path.clear();
    std::shared_ptr<serial_trace> trace;
    std::unique_ptr<interruptible_serial_device> device =
        open_for_stream(port, transfer_direction::read, trace_option, trace, err);
    if (!device) return false;
    err << "Press the PTT of your radio.\n" << std::flush;
    stream_progress progress(err, transfer_direction::read, style);
    memory_image image{};
    std::uint8_t code = read_image(*device, image, [&progress](int page) { progress.show_page(page); });
    if (!finish(code, transfer_direction::read, progress, trace.get(), err)) return false;
    decode_image(image);
    backup_path = keep_backup(image, "read", err);
    return true;
}

}  // namespace eep
