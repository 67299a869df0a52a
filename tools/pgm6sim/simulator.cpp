#include "pgm6sim/simulator.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pgm6sim/image_file.h"

namespace eep::sim {

namespace {

// A hang-up closes the pseudo-terminal, which throws away whatever the PC has
// not read yet; the box's last bytes get this long to be read first.
constexpr milliseconds hang_up_grace{200};

// While nobody holds the port, the master cannot be waited on (it reports
// POLLHUP at once), so the opening is looked for this often.
constexpr milliseconds open_check_interval{50};

box_settings settings_from(const sim_options& options) {
    box_settings settings;
    settings.fault = options.fault;
    settings.auto_ptt = options.auto_ptt;
    return settings;
}

timespec timeout_until(time_point deadline, time_point now) {
    const auto left = std::max(duration::zero(), deadline - now);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

simulator::simulator(const sim_options& options, const memory_image& image)
    : options_(options),
      log_(options.log),
      box_(image, settings_from(options)),
      saved_(image),
      to_box_(options.wire_time ? line_byte_time : duration::zero()),
      to_pc_(options.wire_time ? line_byte_time : duration::zero()) {}

bool simulator::start() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : {SIGUSR1, SIGINT, SIGTERM, SIGHUP}) sigaddset(&mask, sig);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Started in the background of a terminal (as `make run` does), reading
    // stdin must fail rather than stop the process, and logging must go on.
    ::signal(SIGTTIN, SIG_IGN);
    ::signal(SIGTTOU, SIG_IGN);
    signals_ = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals_ < 0) {
        log_.error("signalfd: %s", std::strerror(errno));
        return false;
    }
    // Wire-time emulation wakes up for every byte; the default timer slack
    // would add a noticeable share to each 1.25 ms.
    if (options_.wire_time) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (options_.ptt_after) ptt_at_ = sim_clock::now() + *options_.ptt_after;
    return open_line();
}

// A new pseudo-terminal, announced on stdout (one line, the slave's path)
// and through the link.
bool simulator::open_line() {
    if (const outcome opened = line_.open(); !opened.ok()) {
        log_.error("%s", opened.reason().c_str());
        return false;
    }
    if (options_.link_path) {
        if (const outcome linked = make_link(*options_.link_path, line_.path()); !linked.ok()) {
            log_.error("%s", linked.reason().c_str());
            return false;
        }
    }
    std::printf("%s\n", line_.path().c_str());
    std::fflush(stdout);
    peer_ = false;
    if (options_.link_path)
        log_.normal("box on %s, linked from %s", line_.path().c_str(), options_.link_path->c_str());
    else
        log_.normal("box on %s", line_.path().c_str());
    return true;
}

void simulator::run() {
    while (!quit_) {
        step(sim_clock::now());
        if (!quit_) wait(sim_clock::now());
    }
}

// The line is looked at before a PTT from a signal or stdin, so that a PC
// which set its port up just before the PTT was pressed is seen doing so
// first.
void simulator::step(time_point now) {
    follow_line(now);
    if (signals_ready_) read_signals();
    if (stdin_ready_) read_stdin();
    signals_ready_ = stdin_ready_ = false;
    if (ptt_at_ && now >= *ptt_at_) {
        ptt_at_.reset();
        press_ptt("--ptt-after");
    }
    box_.tick(now);
    to_pc_.push(box_.take_output(), now);
    handle_events();
    send_to_pc(now);
    if (hang_up_at_ && now >= *hang_up_at_) hang_up();
}

// Opening and closing of the port, and the bytes the PC sent. An opening is
// taken before the bytes that follow it, a closing after the bytes before it.
void simulator::follow_line(time_point now) {
    const bool peer = line_.peer_present();
    if (peer && !peer_) {
        log_.normal("port opened");
        box_.line_opened(now);
    }
    pty_line::input in = line_.read_available();
    if (in.initialised) {
        log_.verbose("port set up by the PC");
        box_.line_initialised(now);
    }
    to_box_.push(in.data, now);
    deliver_to_box();
    if (!peer && peer_) {
        log_.normal("port closed");
        box_.line_closed(now);
        to_box_.clear();
        to_pc_.clear();
        unwritten_.clear();
    }
    peer_ = peer;
}

// The box reacts in no time, so a byte is handed to it as soon as it is read,
// stamped with the moment its last bit would arrive; the answer leaves from
// that moment. Waking up once per answered byte instead of twice keeps the
// emulated line close to its real speed.
void simulator::deliver_to_box() {
    while (auto next = to_box_.pop_next()) {
        box_.receive(next->first, next->second);
        to_pc_.push(box_.take_output(), next->second);
        handle_events();
    }
}

void simulator::send_to_pc(time_point now) {
    byte_string due = to_pc_.take_arrived(now);
    unwritten_.insert(unwritten_.end(), due.begin(), due.end());
    if (unwritten_.empty() || !line_.is_open()) return;
    std::size_t written = line_.write_some(unwritten_);
    unwritten_.erase(unwritten_.begin(), unwritten_.begin() + static_cast<std::ptrdiff_t>(written));
}

void simulator::handle_events() {
    for (const box_event& event : box_.take_events()) {
        log_event(event);
        if (event.kind == box_event_kind::write_complete || event.kind == box_event_kind::write_abandoned) save();
        if (event.kind == box_event_kind::hang_up) schedule_hang_up();
    }
}

void simulator::log_event(const box_event& event) {
    const unsigned page = static_cast<unsigned>(event.page);
    switch (event.kind) {
    case box_event_kind::page_stored: return log_.verbose("write: page %03u stored", page);
    case box_event_kind::write_complete: return log_.normal("write: all %u pages stored", page);
    case box_event_kind::write_abandoned: return log_.normal("write: ended after %u pages", page);
    case box_event_kind::frame_refused: return log_.normal("refused a frame at page %03u", page);
    case box_event_kind::read_started: return log_.normal("read: PTT pressed, sending the image");
    case box_event_kind::page_sent: return log_.verbose("read: page %03u sent", page);
    case box_event_kind::read_complete: return log_.normal("read: all %u pages acknowledged", page);
    case box_event_kind::read_abandoned: return log_.normal("read: stopped at page %03u", page);
    case box_event_kind::ptt_ignored: return log_.normal("PTT ignored: a write is going on");
    case box_event_kind::ptt_pending: return log_.normal("PTT held until a program opens the port");
    case box_event_kind::fault_injected:
        return log_.normal("fault: %s at page %03u", std::string(fault_name(options_.fault.kind)).c_str(), page);
    case box_event_kind::hang_up: return log_.normal("hanging up the line");
    }
}

void simulator::save() {
    if (!options_.image_path || box_.image() == saved_) return;
    if (const outcome saved = save_image(*options_.image_path, box_.image()); !saved.ok())
        return log_.error("%s", saved.reason().c_str());
    saved_ = box_.image();
    log_.normal("saved %s", options_.image_path->c_str());
}

void simulator::schedule_hang_up() {
    const time_point now = sim_clock::now();
    hang_up_at_ = std::max(now, to_pc_.last_arrival().value_or(now)) + hang_up_grace;
}

// Closing the master is what a dropped line looks like to the PC; a new
// pseudo-terminal takes its place, so the next transfer can run.
void simulator::hang_up() {
    hang_up_at_.reset();
    line_.close();
    to_box_.clear();
    to_pc_.clear();
    unwritten_.clear();
    if (!open_line()) quit_ = true;
}

void simulator::wait(time_point now) {
    std::optional<time_point> deadline = box_.next_deadline();
    auto sooner = [&deadline](std::optional<time_point> t) {
        if (t && (!deadline || *t < *deadline)) deadline = t;
    };
    sooner(to_pc_.next_arrival());
    sooner(ptt_at_);
    sooner(hang_up_at_);
    if (!peer_) sooner(now + open_check_interval);
    std::vector<pollfd> fds{{signals_, POLLIN, 0}};
    if (stdin_open_) fds.push_back({STDIN_FILENO, POLLIN, 0});
    if (peer_) fds.push_back({line_.fd(), static_cast<short>(POLLIN | (unwritten_.empty() ? 0 : POLLOUT)), 0});
    timespec timeout{};
    if (deadline) timeout = timeout_until(*deadline, now);
    if (::ppoll(fds.data(), fds.size(), deadline ? &timeout : nullptr, nullptr) < 0 && errno != EINTR)
        return log_.error("poll: %s", std::strerror(errno));
    signals_ready_ = fds[0].revents != 0;
    stdin_ready_ = stdin_open_ && fds[1].revents != 0;
}

void simulator::read_signals() {
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1)
            press_ptt("SIGUSR1");
        else
            quit_ = true;
    }
}

void simulator::read_stdin() {
    char buffer[256];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        // End of input, or a terminal that belongs to the foreground program:
        // from now on only signals press the PTT.
        stdin_open_ = false;
        log_.verbose("no more commands from stdin; SIGUSR1 presses the PTT");
        return;
    }
    stdin_buffer_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = stdin_buffer_.find('\n')) != std::string::npos;) {
        std::string line = stdin_buffer_.substr(0, end);
        stdin_buffer_.erase(0, end + 1);
        stdin_line(line);
    }
}

void simulator::stdin_line(const std::string& text) {
    std::string line = text;
    line.erase(0, line.find_first_not_of(" \t\r"));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (line == "ptt")
        press_ptt("stdin");
    else if (line == "quit")
        quit_ = true;
    else if (!line.empty())
        log_.error("unknown command \"%s\" (ptt, quit)", line.c_str());
}

void simulator::press_ptt(const char* why) {
    log_.verbose("PTT from %s", why);
    const time_point now = sim_clock::now();
    box_.press_ptt(now);
    to_pc_.push(box_.take_output(), now);
    handle_events();
}

// Whatever a broken-off write left in the radio is kept, as a real radio
// keeps it.
void simulator::finish() {
    save();
    if (options_.link_path && line_.is_open()) remove_link(*options_.link_path, line_.path());
    line_.close();
}
}  // namespace eep::sim
