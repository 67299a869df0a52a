/*
 * Runs a radio write or read from the command line. open_for_stream opens the trace and the port,
 * then write_image or read_image moves the pages while stream_progress reports each one on err.
 * During the exchange a stop_key is installed as the keyboard, so the transfer's Esc check answers
 * to Ctrl-C, and for a read also to silence_watch's wait running out. The device is reset and the
 * progress line ended before any final message is said. A write is backed up before its first
 * page, a read only after all of it arrived and was decoded.
 */
#include "radio/headless_transfer.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/safe_text.h"
#include "platform/text.h"
#include "radio/backup.h"
#include "radio/port_offer.h"
#include "radio/serial_link.h"
#include "radio/serial_trace.h"

namespace eep {

namespace {

using steady = std::chrono::steady_clock;

// Empty until set_wait_clock installs one; now() uses the steady clock while it is empty.
wait_clock current_clock;

steady::time_point now() { return current_clock ? current_clock() : steady::now(); }

// Zero-filled to three digits: page 7 gives "007". Sixteen bytes hold any int with its sign.
std::string page_number(int page) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", page);
    return text;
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

    // In bar style every page redraws the whole line after a carriage return. In lines style a
    // line is printed only when the percentage reaches the next multiple of ten, so several pages
    // may print nothing.
    void show_page(int page) {
        last_page_ = page;
        const int percent = page_percent(page);
        char number[8];
        std::snprintf(number, sizeof number, "%3d%%", percent);
        const std::string line(trimmed(page_text(direction_, page)));
        if (style_ == progress_style::bar) {
            const int cells = page_bar_cells(page);
            err_ << '\r' << line << " [" << std::string(static_cast<std::size_t>(cells), '#')
                 << std::string(static_cast<std::size_t>(bar_cells - cells), '-') << "] " << number << std::flush;
            line_open_ = true;
        } else if (percent >= next_tenth_) {
            err_ << line << ' ' << number << '\n' << std::flush;
            // The next threshold is the tenth above the one just reached: at 33 % it becomes 30 +
            // 10 = 40, so pages at 34-39 % print nothing.
            next_tenth_ = percent / 10 * 10 + 10;
        }
    }

    // Ends the bar's line before anything else is written.
    void end_line() {
        // Resetting the flag makes a second call, such as the destructor's after an explicit one,
        // write nothing.
        if (line_open_) err_ << '\n' << std::flush;
        line_open_ = false;
    }

    // The last page that went through; -1 before the first.
    int last_page() const { return last_page_; }

private:
    std::ostream& err_;
    transfer_direction direction_;
    progress_style style_;
    int next_tenth_ = 10;
    bool line_open_ = false;
    int last_page_ = -1;
};

// Messages carry device paths from settings files: no control bytes reach
// the terminal.
void say(std::ostream& err, const std::string& message) {
    err << "eep: " << printable_on_terminal(message) << '\n' << std::flush;
}

// The keyboard the command line does not have, standing in for the key that
// stops a transfer in the screen program: it is pressed when `pressed` says
// so, for as long as it lives.
class stop_key : public keyboard_device {
public:
    // Installs itself on construction and gives back, on destruction, whatever set_keyboard
    // returned as the previous device.
    explicit stop_key(std::function<bool()> pressed)
        : pressed_(std::move(pressed)), previous_(set_keyboard(this)) {}
    ~stop_key() override { set_keyboard(previous_); }
    stop_key(const stop_key&) = delete;
    stop_key& operator=(const stop_key&) = delete;

    bool key_waiting() override { return pressed_(); }
    // Every key read is Esc, so code polling the keyboard sees a stop whenever pressed_ is true.
    key_code read_key() override { return key::esc; }

private:
    std::function<bool()> pressed_;
    keyboard_device* previous_;
};

// The radio's line, watched for silence: a wait for the radio runs out
// when nothing at all came for the time given, so a page on its way is
// never cut off.
class silence_watch final : public interruptible_serial_device {
public:
    // Timing starts at construction, so the first page's wait counts from the moment the read
    // begins.
    silence_watch(interruptible_serial_device& device, wait_time limit) : device_(device), limit_(limit) {
        restart();
    }
    // A zero limit never runs out; otherwise true once the deadline set by the last byte, or by
    // construction, has passed.
    bool over() const { return limit_ != no_wait_limit && now() >= until_; }

    void init() override { device_.init(); }
    void send_byte(std::uint8_t byte) override { device_.send_byte(byte); }
    std::optional<std::uint8_t> receive_byte() override {
        std::optional<std::uint8_t> byte = device_.receive_byte();
        // Each byte pushes the deadline out again, so only a gap of a whole limit counts. A
        // missing byte does not move it.
        if (byte) restart();
        return byte;
    }
    void set_wait_breaker(std::function<bool()> stop) override { device_.set_wait_breaker(std::move(stop)); }
    driver_facts facts() const override { return device_.facts(); }

private:
    void restart() { until_ = now() + limit_; }

    interruptible_serial_device& device_;
    wait_time limit_;
    steady::time_point until_;
};

// A count of 1 gives "1 second"; 0 or 30 give "0 seconds" or "30 seconds".
std::string seconds_text(wait_time wait) {
    return std::to_string(wait.count()) + (wait.count() == 1 ? " second" : " seconds");
}

std::unique_ptr<interruptible_serial_device> open_for_stream(const port_choice& port, transfer_direction direction,
                                                             std::string_view trace_option,
                                                             std::shared_ptr<serial_trace>& trace, std::ostream& err) {
    // A trace that cannot be opened is only reported; the port is opened regardless.
    const std::string trace_file = trace_file_choice(trace_option);
    if (const outcome traced = open_trace(trace_file, trace); !traced.ok())
        say(err, trace_failure_message(trace_file, traced.reason()) + "; going on without a trace");
    std::unique_ptr<interruptible_serial_device> device;
    const port_outcome opening = open_transfer_port(port, direction, trace, device);
    // Every message and piece of advice for a failed open is given here; callers take an empty
    // device as failure and say nothing more.
    if (!opening.ok()) {
        for (const std::string& message : port_failure_messages(port, opening)) say(err, message);
        advise_on_stream(port, trouble_opening(opening, port.device), err);
    }
    return device;
}

// A backup that cannot be saved is reported; the transfer goes on.
std::string keep_backup(const memory_image& image, std::string_view kind, std::ostream& err) {
    // Returns the path of the backup, or an empty string when saving failed and the failure has
    // been said.
    std::string path;
    const outcome saved = save_backup(image, kind, path);
    if (!saved.ok()) say(err, backup_failure_message(saved));
    return saved.ok() ? path : "";
}

// A transfer stopped by Ctrl-C or by the wait running out, in the trace.
void note_stop(serial_trace* trace, const std::string& why) {
    // A null trace means the transfer is untraced; nothing is noted.
    if (trace != nullptr) trace->note("end: " + why);
}

}  // namespace

void set_wait_clock(wait_clock clock) { current_clock = std::move(clock); }

transfer_end headless_write(const port_choice& port, std::ostream& err, progress_style style,
                            std::string_view trace_option) {
    // The image is encoded before the port is opened, and this same image is both backed up and
    // sent.
    const memory_image image = encode_image();
    std::shared_ptr<serial_trace> trace;
    std::unique_ptr<interruptible_serial_device> device =
        open_for_stream(port, transfer_direction::write, trace_option, trace, err);
    if (!device) return transfer_end::failed;
    // The backup is saved before the first page, so the image being sent is on disk even if the
    // write is cut short. A failed backup does not stop the write.
    keep_backup(image, "write", err);
    // Ctrl-C caught while opening or backing up: no page has been sent yet.
    if (interrupt_caught()) {
        note_stop(trace.get(), "interrupted before the first page");
        say(err, "write interrupted before it began: the radio is unchanged");
        return transfer_end::interrupted;
    }
    stream_progress progress(err, transfer_direction::write, style);
    // The write talks through watch, which is asked afterwards whether the box never answered.
    answer_watch watch(*device);
    std::uint8_t code = result_ok;
    {
        // Ctrl-C stops the write after a page, or cuts short a wait for the
        // box's answer (which then looks like a time-out to the link).
        stop_key stop([] { return interrupt_caught(); });
        // The breaker is cleared before the scope ends, so the device keeps no breaker once the
        // write is over.
        device->set_wait_breaker([] { return interrupt_caught(); });
        code = write_image(watch, image, [&progress](int page) { progress.show_page(page); });
        device->set_wait_breaker(nullptr);
    }
    // The port is closed and the progress line ended before any message is printed.
    device.reset();
    progress.end_line();
    // Any failure code while Ctrl-C is caught counts as the interruption, whatever code the link
    // gave. With page 41 the last through, page 042 is reported; before any page, 000.
    if (code != result_ok && interrupt_caught()) {
        const std::string page = page_number(progress.last_page() + 1);
        note_stop(trace.get(), "interrupted at page " + page);
        say(err, "write interrupted at page " + page +
                     ": the radio now holds a partial image and must be written again");
        return transfer_end::interrupted;
    }
    note_transfer_end(trace.get(), transfer_direction::write, code);
    if (code == result_ok) return transfer_end::done;
    say(err, failure_message(transfer_direction::write, code));
    // Port advice follows only a time-out with no answer at all from the box.
    if (code == result_timeout && watch.never_answered()) advise_on_stream(port, port_trouble::no_answer, err);
    return transfer_end::failed;
}

transfer_end headless_read(const port_choice& port, std::ostream& err, progress_style style,
                           std::string& backup_path, std::string_view trace_option, wait_time wait) {
    // Cleared first, so every failed or interrupted read leaves it empty.
    backup_path.clear();
    std::shared_ptr<serial_trace> trace;
    std::unique_ptr<interruptible_serial_device> device =
        open_for_stream(port, transfer_direction::read, trace_option, trace, err);
    if (!device) return transfer_end::failed;
    // Ctrl-C caught while opening ends the read before the PTT prompt, with nothing said.
    if (interrupt_caught()) return transfer_end::interrupted;
    err << "Press the PTT of your radio.\n" << std::flush;
    stream_progress progress(err, transfer_direction::read, style);
    memory_image image{};
    std::uint8_t code = result_ok;
    {
        silence_watch radio(*device, wait);
        // The stop key is pressed by Ctrl-C or by the silence running out. With no_wait_limit only
        // Ctrl-C can press it.
        stop_key stop([&radio] { return interrupt_caught() || radio.over(); });
        code = read_image(radio, image, [&progress](int page) { progress.show_page(page); });
    }
    device.reset();
    progress.end_line();
    if (code != result_ok && interrupt_caught()) {
        note_stop(trace.get(), "interrupted");
        return transfer_end::interrupted;
    }
    // Cancelled without Ctrl-C means the silence ran out. With a 30-second wait and no page: "no
    // page came from the radio within 30 seconds; ...". After page 12: "the radio sent nothing for
    // 30 seconds after page 012".
    if (code == result_cancelled) {
        const std::string message =
            progress.last_page() < 0
                ? "no page came from the radio within " + seconds_text(wait) + "; was its PTT pressed?"
                : "the radio sent nothing for " + seconds_text(wait) + " after page " +
                      page_number(progress.last_page());
        note_stop(trace.get(), message);
        say(err, message);
        return transfer_end::failed;
    }
    note_transfer_end(trace.get(), transfer_direction::read, code);
    if (code != result_ok) {
        say(err, failure_message(transfer_direction::read, code));
        return transfer_end::failed;
    }
    // The tables change only here, after a complete read with result_ok.
    decode_image(image);
    backup_path = keep_backup(image, "read", err);
    return transfer_end::done;
}

}  // namespace eep
