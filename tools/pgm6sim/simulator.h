// The simulator program's event loop: the writer box on a pseudo-terminal,
// with bytes, time, signals and stdin lines moved between it and the
// outside world. The box itself is the pure writer_box.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "pgm6sim/box.h"
#include "pgm6sim/options.h"
#include "pgm6sim/pty_line.h"
#include "pgm6sim/wire.h"

namespace eep::sim {

// Messages on stderr, "pgm6sim: " first, as loud as the options ask.
class logger {
public:
    explicit logger(verbosity level) : level_(level) {}
    template <typename... Args>
    void normal(const char* format, Args... args) const {
        if (level_ != verbosity::quiet) print(format, args...);
    }
    template <typename... Args>
    void verbose(const char* format, Args... args) const {
        if (level_ == verbosity::verbose) print(format, args...);
    }
    template <typename... Args>
    void error(const char* format, Args... args) const {
        print(format, args...);
    }

private:
    template <typename... Args>
    static void print(const char* format, Args... args) {
        std::fputs("pgm6sim: ", stderr);
        if constexpr (sizeof...(Args) == 0)
            std::fputs(format, stderr);
        else
            std::fprintf(stderr, format, args...);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    verbosity level_;
};

class simulator {
public:
    simulator(const sim_options& options, const memory_image& image);

    // Signals, timer slack and the first pseudo-terminal; false, said on
    // stderr, when the line cannot be set up.
    bool start();
    // Until quit on stdin, SIGINT, SIGTERM or SIGHUP.
    void run();
    // Keeps the image and removes the link.
    void finish();

private:
    bool open_line();
    void step(time_point now);
    void follow_line(time_point now);
    void deliver_to_box();
    void send_to_pc(time_point now);
    void handle_events();
    void log_event(const box_event& event);
    void save();
    void schedule_hang_up();
    void hang_up();
    void wait(time_point now);
    void read_signals();
    void read_stdin();
    void stdin_line(const std::string& line);
    void press_ptt(const char* why);

    sim_options options_;
    logger log_;
    writer_box box_;
    memory_image saved_;
    pty_line line_;
    bool peer_ = false;
    wire_pacer to_box_;
    wire_pacer to_pc_;
    byte_string unwritten_;
    int signals_ = -1;
    bool stdin_open_ = true;
    bool signals_ready_ = false;
    bool stdin_ready_ = false;
    std::string stdin_buffer_;
    std::optional<time_point> ptt_at_;
    std::optional<time_point> hang_up_at_;
    bool quit_ = false;
};

}  // namespace eep::sim
