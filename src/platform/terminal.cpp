#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/terminal_sound.h"
#include "platform/terminal_writer.h"
#include "platform/video.h"

namespace eep {

namespace {

// ---- state the signal handlers use -----------------------------------------
// Plain data, filled in before any handler is installed, so that giving the
// terminal back needs nothing but write() and tcsetattr().

struct terminal_files {
    int in = -1;  // keys come from here, and its modes are the ones changed
    int out = -1;
    bool owned = false;  // opened /dev/tty ourselves
    termios user_modes{};
    termios raw_modes{};
    char enter[64] = {};
    std::size_t enter_length = 0;
    char restore[96] = {};
    std::size_t restore_length = 0;
};

terminal_files tty;
volatile sig_atomic_t in_program_modes = 0;
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t continue_pending = 0;
int wake_pipe[2] = {-1, -1};

// Async-signal-safe, and does nothing the second time.
void restore_terminal() {
    if (!in_program_modes) return;
    in_program_modes = 0;
    write_fully(tty.out, std::string_view(tty.restore, tty.restore_length));
    tcsetattr(tty.in, TCSAFLUSH, &tty.user_modes);
}

void enter_program_modes() {
    tcsetattr(tty.in, TCSAFLUSH, &tty.raw_modes);
    in_program_modes = 1;
    write_fully(tty.out, std::string_view(tty.enter, tty.enter_length));
}

void wake_main_loop() {
    int saved = errno;
    [[maybe_unused]] ssize_t ignored = write(wake_pipe[1], "", 1);
    errno = saved;
}

// The signals whose handlers write to the terminal or change what the main
// loop does; they wait while a frame is written so they never cut into an
// escape sequence.
sigset_t asynchronous_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, number);
    return set;
}

class signals_held {
public:
    signals_held() {
        sigset_t set = asynchronous_signals();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t previous_;
};

void on_ending_signal(int number) {
    restore_terminal();
    remove_unfinished_file();
    act_by_default(number);
}

// SIGHUP and SIGTERM end a program that may hold unsaved work: the handler
// only notes the signal, and the main loop rescues the work at its next wait
// (end_for_signal). A second signal, or one with nothing to rescue it, ends
// the program at once.
volatile sig_atomic_t ending_pending = 0;

void on_rescuing_signal(int number) {
    if (ending_pending != 0 || !rescue_hook_installed()) {
        on_ending_signal(number);
        return;
    }
    ending_pending = number;
    wake_main_loop();
}

[[noreturn]] void end_for_signal(int number) {
    rescue_unsaved_work();
    remove_unfinished_file();
    restore_terminal();
    print_rescue_line();
    act_by_default(number);
    std::_Exit(128 + number);  // not reached: the signal ends the process
}

struct sigaction stop_action {};

// Ctrl-Z from the shell: give the terminal back, stop, and have the main
// loop take it again once running. The loop is woken here as well as by
// SIGCONT because a process in an orphaned process group is not stopped.
void on_stop(int number) {
    int saved = errno;
    bool was_in_program_modes = in_program_modes;
    restore_terminal();
    act_by_default(number);
    sigaction(SIGTSTP, &stop_action, nullptr);
    if (was_in_program_modes) {
        continue_pending = 1;
        wake_main_loop();
    }
    errno = saved;
}

void on_continue(int) {
    continue_pending = 1;
    wake_main_loop();
}

void on_resize(int) {
    resize_pending = 1;
    wake_main_loop();
}

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void on_terminate() {
    restore_terminal();
    remove_unfinished_file();
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

struct handled_signal {
    int number;
    void (*handler)(int);
    int flags;
    bool respect_ignore;  // stays ignored when started ignored (nohup)
};

constexpr handled_signal handled_signals[] = {
    {SIGTERM, on_rescuing_signal, SA_RESTART, true}, {SIGHUP, on_rescuing_signal, SA_RESTART, true},
    {SIGINT, on_ending_signal, SA_RESTART, true},   {SIGQUIT, on_ending_signal, SA_RESTART, true},
    {SIGPIPE, on_ending_signal, SA_RESTART, true},  {SIGSEGV, on_ending_signal, SA_ONSTACK, false},
    {SIGBUS, on_ending_signal, SA_ONSTACK, false},  {SIGFPE, on_ending_signal, SA_ONSTACK, false},
    {SIGILL, on_ending_signal, SA_ONSTACK, false},  {SIGABRT, on_ending_signal, SA_ONSTACK, false},
    {SIGTSTP, on_stop, SA_RESTART, true},           {SIGCONT, on_continue, SA_RESTART, false},
    {SIGWINCH, on_resize, SA_RESTART, false},
};
constexpr std::size_t handled_count = sizeof handled_signals / sizeof handled_signals[0];

struct sigaction previous_actions[handled_count];

// A stack overflow must still be able to restore the terminal.
alignas(16) char handler_stack[64 * 1024];
stack_t previous_stack{};

void install_handlers() {
    stack_t stack{};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    sigaltstack(&stack, &previous_stack);
    for (std::size_t i = 0; i < handled_count; ++i) {
        const handled_signal& s = handled_signals[i];
        sigaction(s.number, nullptr, &previous_actions[i]);
        if (s.respect_ignore && previous_actions[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = s.handler;
        action.sa_flags = s.flags;
        action.sa_mask = asynchronous_signals();
        if (s.number == SIGTSTP) stop_action = action;
        sigaction(s.number, &action, nullptr);
    }
}

void remove_handlers() {
    for (std::size_t i = 0; i < handled_count; ++i) sigaction(handled_signals[i].number, &previous_actions[i], nullptr);
    sigaltstack(&previous_stack, nullptr);
}

// ---- the terminal ----------------------------------------------------------

std::uint64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

std::pair<int, int> terminal_size() {
    winsize size{};
    if (ioctl(tty.out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return {size.ws_row, size.ws_col};
    return {screen_rows, screen_columns};
}

bool open_terminal() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && isatty(fd)) {
        tty.in = tty.out = fd;
        tty.owned = true;
    } else {
        if (fd >= 0) close(fd);
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
        tty.in = STDIN_FILENO;
        tty.out = STDOUT_FILENO;
        tty.owned = false;
    }
    if (tcgetattr(tty.in, &tty.user_modes) == 0) return true;
    if (tty.owned) close(tty.in);
    tty.in = tty.out = -1;
    return false;
}

// Raw input with signals off, so Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as
// keys; no output processing, since the writer sends no line ends.
termios raw_modes_of(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

void keep_bytes(char* buffer, std::size_t capacity, std::size_t& length, const std::string& bytes) {
    length = std::min(bytes.size(), capacity);
    bytes.copy(buffer, length);
}

class terminal_session final : public display_device, public keyboard_device {
public:
    explicit terminal_session(const terminal_capabilities& capabilities)
        : writer_(capabilities),
          decoder_(escape_delay_from_environment(std::getenv("ESCDELAY")), capabilities.utf8),
          bell_(tty.out) {
        auto [rows, columns] = terminal_size();
        writer_.resize(rows, columns);
    }

    void present(const screen_cells& cells, const cursor_state& cursor) override {
        signals_held held;
        take_signals();
        last_cells_ = cells;
        last_cursor_ = cursor;
        presented_ = true;
        send(frame_of(cells, cursor));
    }

    bool is_monochrome() const override { return writer_.capabilities().colours == colour_mode::monochrome; }

    bool key_waiting() override {
        repaint_after_signals();
        while (input_ready(0)) read_input();
        take_timed_keys();
        return !keys_.empty();
    }

    key_code read_key() override {
        for (;;) {
            repaint_after_signals();
            if (!keys_.empty()) {
                key_code key = keys_.front().code;
                keys_.pop_front();
                return key;
            }
            wait_for_input();
        }
    }

    // A paste still arriving is dropped too: its bytes already sent are
    // read first.
    void drop_pasted_keys() override {
        while (input_ready(0)) read_input();
        std::erase_if(keys_, [](const input_key& key) { return key.pasted; });
        decoder_.drop_paste();
    }

    sound_device& bell() { return bell_; }

private:
    // Applies what the signal handlers asked for; true when the terminal
    // needs everything painted again. Called with the signals held.
    bool take_signals() {
        char drain[64];
        while (read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
        if (ending_pending != 0) end_for_signal(ending_pending);
        bool repaint = false;
        if (continue_pending) {
            continue_pending = 0;
            enter_program_modes();
            writer_.invalidate();
            repaint = true;
        }
        if (resize_pending) {
            resize_pending = 0;
            auto [rows, columns] = terminal_size();
            writer_.resize(rows, columns);
            repaint = true;
        }
        return repaint;
    }

    void repaint_after_signals() {
        signals_held held;
        if (take_signals() && presented_) send(frame_of(last_cells_, last_cursor_));
    }

    // The app is asked what the quit keys would do to unsaved work only
    // while the request to enlarge the terminal shows it.
    std::string frame_of(const screen_cells& cells, const cursor_state& cursor) {
        const char* note = writer_.shows_screen() ? nullptr : current_quit_note();
        return writer_.frame(cells, cursor, note != nullptr ? note : "");
    }

    // One write per frame; nothing while the terminal is the user's (between
    // a stop and the main loop taking it back, which repaints anyway).
    void send(const std::string& bytes) {
        if (!bytes.empty() && in_program_modes) write_fully(tty.out, bytes);
    }

    // Notes when the input was last seen empty: bytes found waiting later
    // may have arrived any time since.
    bool input_ready(int timeout_ms) {
        pollfd terminal{tty.in, POLLIN, 0};
        const bool ready = poll(&terminal, 1, timeout_ms) > 0;
        if (!ready) quiet_since_ = now_ms();
        return ready;
    }

    // Waits for bytes, a signal, or the decoder's escape deadline.
    void wait_for_input() {
        int timeout = -1;
        if (auto deadline = decoder_.deadline()) {
            std::uint64_t now = now_ms();
            timeout = *deadline > now ? static_cast<int>(std::min<std::uint64_t>(*deadline - now, 60000)) : 0;
        }
        pollfd files[2] = {{tty.in, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        const int ready = poll(files, 2, timeout);
        // A wait that ended for bytes had no input until now; bytes found
        // at once were there before.
        if (ready == 0 || timeout != 0) quiet_since_ = now_ms();
        if (ready > 0 && files[0].revents != 0) read_input();
        take_timed_keys();
    }

    // Bytes count as arrived when the input was last seen empty, the
    // earliest they can have come: a program busy while a sequence came in
    // does not split it.
    void read_input() {
        char buffer[512];
        ssize_t count = read(tty.in, buffer, sizeof buffer);
        if (count > 0) {
            add_keys(decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), quiet_since_));
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            end_program(1);  // the terminal hung up
        }
    }

    // A deadline passes only with nothing waiting: bytes already there may
    // be the rest of the sequence.
    void take_timed_keys() {
        if (!decoder_.deadline()) return;
        while (input_ready(0)) read_input();
        auto deadline = decoder_.deadline();
        if (deadline && quiet_since_ >= *deadline) add_keys(decoder_.poll(quiet_since_));
    }

    // Keys typed at the request to enlarge the terminal would act on a
    // screen the user cannot see: only the quit keys do anything there.
    void add_keys(const std::vector<input_key>& keys) {
        if (writer_.shows_screen()) {
            keys_.insert(keys_.end(), keys.begin(), keys.end());
        } else {
            for (const input_key& key : keys) key_at_small_terminal(key.code);
        }
    }

    terminal_writer writer_;
    key_decoder decoder_;
    terminal_bell bell_;
    std::deque<input_key> keys_;
    std::uint64_t quiet_since_ = now_ms();  // when the input was last seen empty
    screen_cells last_cells_{};
    cursor_state last_cursor_{};
    bool presented_ = false;
};

std::unique_ptr<terminal_session> session;
display_device* previous_display = nullptr;
keyboard_device* previous_keyboard = nullptr;
sound_device* previous_sound = nullptr;

void close_files() {
    for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (tty.owned) close(tty.in);
    tty.in = tty.out = -1;
    tty.owned = false;
}

}  // namespace

bool start_terminal() {
    if (session) return true;
    if (!open_terminal()) return false;
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        close_files();
        return false;
    }
    terminal_capabilities capabilities = capabilities_for(environment_of_process());
    tty.raw_modes = raw_modes_of(tty.user_modes);
    keep_bytes(tty.enter, sizeof tty.enter, tty.enter_length, enter_sequence(capabilities));
    keep_bytes(tty.restore, sizeof tty.restore, tty.restore_length, restore_sequence(capabilities));
    resize_pending = 0;
    continue_pending = 0;
    ending_pending = 0;
    session = std::make_unique<terminal_session>(capabilities);

    install_handlers();
    static const bool exit_hook_registered = std::atexit(restore_terminal) == 0;
    (void)exit_hook_registered;
    set_restore_hook(restore_terminal);
    previous_terminate = std::set_terminate(on_terminate);
    {
        signals_held held;
        enter_program_modes();
    }
    previous_display = set_display(session.get());
    previous_keyboard = set_keyboard(session.get());
    previous_sound = set_sound(&session->bell());
    return true;
}

void stop_terminal() {
    if (!session) return;
    {
        signals_held held;
        restore_terminal();
    }
    set_display(previous_display);
    set_keyboard(previous_keyboard);
    set_sound(previous_sound);
    set_restore_hook(nullptr);
    std::set_terminate(previous_terminate);
    remove_handlers();
    session.reset();
    close_files();
}

}  // namespace eep
