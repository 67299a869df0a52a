// Runs part of a test in a child process with a deadline: for code that
// could block for ever, fill the memory or end its process by a signal. The
// child hands back the text its body returns; the parent judges it.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/deadlines.h"

namespace eep::test {

struct child_outcome {
    bool finished = false;  // ended before the deadline
    int exit_status = -1;   // when it exited
    int signal = 0;         // when a signal ended it
    std::string output;     // what the body returned
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EEP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define EEP_TEST_SANITIZED 1
#endif
#endif

// Keeps a runaway child from taking the machine's memory; sanitizers need
// their address space unlimited.
inline void limit_child_memory() {
#ifndef EEP_TEST_SANITIZED
    const rlimit memory{std::size_t{1} << 30, std::size_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
}

inline child_outcome run_in_child(const std::function<std::string()>& body,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    child_outcome outcome;
    int link[2];
    if (::pipe2(link, O_CLOEXEC) != 0) return outcome;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return outcome;
    if (child == 0) {
        ::close(link[0]);
        limit_child_memory();
        const std::string text = body();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t written = ::write(link[1], text.data() + done, text.size() - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(link[1]);
    // The pipe ends when the child does, however it ends.
    const auto until = std::chrono::steady_clock::now() + stretched(deadline);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready{link[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(link[0]);
            return outcome;
        }
        const ssize_t got = ::read(link[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(link[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.finished = true;
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// Starts program with the arguments and exactly this environment, its
// standard input /dev/null and its standard error a pipe whose reading end
// goes to err; returns its process id. Throws when it cannot be started.
inline pid_t spawn_program(const char* program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment, int& err) {
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err_pipe[1]);
    if (rc != 0) {
        ::close(err_pipe[0]);
        throw std::runtime_error("posix_spawn");
    }
    err = err_pipe[0];
    return pid;
}

// Permissions do not hold for root. A test run as root lets its child
// become this ordinary user (nobody), after giving it the test's files.
inline uid_t ordinary_user() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

// In the child: becomes ordinary_user(); false when that failed.
inline bool become_ordinary_user() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

}  // namespace eep::test
