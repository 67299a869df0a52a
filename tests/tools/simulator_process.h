// pgm6sim, the built simulator, as a child process for the tests that run a
// real transfer against it on its pseudo-terminal. Every wait has a
// deadline.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/deadlines.h"

// Lets posix_spawn give the child the test's own environment.
extern char** environ;

namespace eep::test {

// pgm6sim as a child process; its stdout gives the port, its stdin ends it.
class simulator_process {
public:
    using steady = std::chrono::steady_clock;
    // Bounds both the wait for the port line and the wait for the child to exit in the destructor.
    static std::chrono::milliseconds startup_time() { return stretched(std::chrono::seconds(10)); }

    explicit simulator_process(const std::vector<std::string>& args) {
        int in[2], out[2];
        // O_CLOEXEC keeps stray pipe ends out of the child. The dup2 onto descriptors 0 and 1
        // leaves those two open in the child.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child always gets --quiet, then the caller's arguments.
        std::vector<char*> argv{const_cast<char*>(PGM6SIM_BINARY), const_cast<char*>("--quiet")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, PGM6SIM_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        if (rc != 0) throw std::runtime_error("posix_spawn");
        // The constructor blocks until the simulator prints its first line, and that line without
        // its newline becomes port_.
        port_ = first_line();
    }
    ~simulator_process() {
        // "quit" asks the simulator to end. Closing stdin next also gives it end-of-file.
        [[maybe_unused]] ssize_t ignored = ::write(stdin_, "quit\n", 5);
        ::close(stdin_);
        ::close(stdout_);
        const auto deadline = steady::now() + startup_time();
        int status = 0;
        // waitpid is polled every 10 ms. A child still running at the deadline is killed and
        // reaped.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (steady::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::poll(nullptr, 0, 10);
        }
    }
    simulator_process(const simulator_process&) = delete;
    simulator_process& operator=(const simulator_process&) = delete;

    const std::string& port() const { return port_; }

private:
    std::string first_line() {
        const auto deadline = steady::now() + startup_time();
        std::string line;
        // One byte is read at a time, so nothing after the newline is taken out of the pipe.
        while (line.empty() || line.back() != '\n') {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
            pollfd p{stdout_, POLLIN, 0};
            char c = 0;
            // A time-out, a poll error or end-of-file before a newline all throw.
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0 || ::read(stdout_, &c, 1) != 1)
                throw std::runtime_error("pgm6sim announced no port");
            line += c;
        }
        line.pop_back();
        return line;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string port_;
};

}  // namespace eep::test
