/*
 * Keeps the process-wide state for ending the program: the end handler, the restore hook, the
 * final message, the rescue hook and its line, and the path of an unfinished save with the signal
 * handlers that stand in while it exists. Every ending path runs through leave. Its order is: end
 * handler, rescue, removal of the unfinished file, screen, terminal restore, message, rescue line,
 * exit. keep_unfinished_file and forget_unfinished_file both run with the ending signals blocked,
 * so a handler never sees a half-copied path or half-changed actions. The rescue hook runs again
 * only until it has succeeded once.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/descriptor_io.h"
#include "platform/video.h"

namespace eep {

namespace {
end_handler current_end_handler = nullptr;
restore_hook current_restore_hook = nullptr;
char final_message[512] = "";

// ---- the unfinished file ----

char unfinished_path[4096] = "";
// Read and cleared from signal handlers, hence volatile sig_atomic_t; unfinished_path counts only
// while this is 1.
volatile sig_atomic_t unfinished_kept = 0;

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr std::size_t ending_count = sizeof ending_signals / sizeof ending_signals[0];
// For each ending signal, the action that was replaced; stood_in marks which were replaced, so
// forget_unfinished_file puts back only those.
struct sigaction default_actions[ending_count];
bool stood_in[ending_count] = {};

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : ending_signals) sigaddset(&set, number);
    return set;
}

// Removes the file, then lets the signal end the process as it would have.
void on_ending_signal_while_saving(int number) {
    // The file goes first because the default action of these four signals ends the process.
    remove_unfinished_file();
    act_by_default(number);
}

// ---- quitting where the screen cannot be shown, and rescue ----

quit_note current_note = nullptr;
const char* closing_line = nullptr;
rescue_hook current_rescue_hook = nullptr;
// A separate sig_atomic_t so that rescue_hook_installed can be read from a signal handler.
volatile sig_atomic_t rescue_armed = 0;
// Once true, rescue_unsaved_work returns true without calling the hook again.
bool rescued = false;
// Kept in a fixed buffer: it is printed from signal paths and when the heap
// may be what ran out.
char rescue_line[1024] = "";

// Rescues unsaved work, gives the terminal back, prints the message on the
// stream and where the work went, and exits.
[[noreturn]] void leave(int status, std::FILE* stream, const char* message) {
    // A handler that throws leaves here and skips everything below; one that returns lets the
    // ending go on.
    if (current_end_handler != nullptr) current_end_handler(status);
    rescue_unsaved_work();
    remove_unfinished_file();
    present_screen();
    run_restore_hook();
    if (message != nullptr && message[0] != '\0') {
        std::fputs(message, stream);
        std::fflush(stream);
    }
    // Always on stderr, whatever stream the message went to.
    print_rescue_line();
    std::exit(status);
}
}  // namespace

ending_signals_held::ending_signals_held() {
    sigset_t set = ending_set();
    // The previous mask is kept so the destructor restores exactly it, which lets holders nest.
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

ending_signals_held::~ending_signals_held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void act_by_default(int number) {
    // The default is set before unblocking because the signal is blocked inside its own handler;
    // once unblocked, raise delivers it with its default effect.
    signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(number);
}

void keep_unfinished_file(const char* path) {
    ending_signals_held held;
    // A path of 4096 bytes or more is not kept at all: no handler is installed and nothing is
    // removed on a signal.
    if (std::strlen(path) >= sizeof unfinished_path) return;  // no such path can be made
    std::memcpy(unfinished_path, path, std::strlen(path) + 1);
    unfinished_kept = 1;
    for (std::size_t i = 0; i < ending_count; ++i) {
        struct sigaction current {};
        sigaction(ending_signals[i], nullptr, &current);
        stood_in[i] = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!stood_in[i]) continue;
        default_actions[i] = current;
        struct sigaction action {};
        action.sa_handler = on_ending_signal_while_saving;
        action.sa_mask = ending_set();
        action.sa_flags = SA_RESTART;
        sigaction(ending_signals[i], &action, nullptr);
    }
}

void forget_unfinished_file() {
    ending_signals_held held;
    unfinished_kept = 0;
    for (std::size_t i = 0; i < ending_count; ++i) {
        // Every flag is cleared, so a later keep starts from the actions current at that time.
        if (stood_in[i]) sigaction(ending_signals[i], &default_actions[i], nullptr);
        stood_in[i] = false;
    }
}

void remove_unfinished_file() {
    if (!unfinished_kept) return;
    // Cleared before unlink so a second call, from leave after a handler, does nothing.
    unfinished_kept = 0;
    unlink(unfinished_path);
}

void set_final_message(const char* text) {
    // Longer text is cut at 511 characters; nullptr gives an empty message, which leave does not
    // print.
    std::snprintf(final_message, sizeof final_message, "%s", text != nullptr ? text : "");
}

end_handler set_end_handler(end_handler handler) {
    end_handler previous = current_end_handler;
    current_end_handler = handler;
    return previous;
}

void set_restore_hook(restore_hook hook) { current_restore_hook = hook; }

void run_restore_hook() {
    if (current_restore_hook != nullptr) current_restore_hook();
}

void end_program(int status) { leave(status, stderr, final_message); }

void set_quit_note(quit_note note) { current_note = note; }

const char* current_quit_note() { return current_note != nullptr ? current_note() : nullptr; }

void set_closing_line(const char* text) { closing_line = text; }

void key_at_small_terminal(key_code key) {
    if (key != key::ctrl_c && key != key::alt_x) return;
    // A note means something is unsaved; if the rescue fails, the program goes on.
    if (current_quit_note() != nullptr && !rescue_unsaved_work()) return;
    std::string line = closing_line != nullptr ? std::string(closing_line) + "\n" : std::string();
    leave(0, stdout, line.c_str());
}

void set_rescue_hook(rescue_hook hook) {
    current_rescue_hook = hook;
    rescued = false;
    rescue_line[0] = '\0';
    // The success flag and line are reset so a newly installed hook runs even after the previous
    // one succeeded.
    rescue_armed = hook != nullptr ? 1 : 0;
}

bool rescue_hook_installed() { return rescue_armed != 0; }

bool rescue_unsaved_work() {
    // With no hook there is nothing to lose, so this counts as success.
    if (current_rescue_hook == nullptr || rescued) return true;
    std::string line;
    rescued = current_rescue_hook(line);
    // A newline is added when the hook's line lacks one; text past 1023 bytes is cut.
    std::snprintf(rescue_line, sizeof rescue_line, "%s%s", line.c_str(),
                  !line.empty() && line.back() != '\n' ? "\n" : "");
    return rescued;
}

void print_rescue_line() { write_fully(STDERR_FILENO, rescue_line); }

}  // namespace eep
