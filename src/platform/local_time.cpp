/*
 * Reads the wall clock and formats local time for backup names and log lines, each formatter going
 * through local_time.
 */
#include "platform/local_time.h"

#include <cstdio>

namespace eep {

std::time_t time_now() { return std::time(nullptr); }

std::tm local_time(std::time_t when) {
    // Value-initialised, so every field starts at zero before localtime_r fills it.
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

std::string file_name_time(std::time_t when) {
    const std::tm local = local_time(when);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string log_time(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor keeps the leftover non-negative even before 1970; 16:30:01.123456 splits into whole
    // seconds, formatted by strftime, and 123456 microseconds, appended as six zero-padded digits.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto micros = duration_cast<microseconds>(when - seconds).count();
    const std::tm local = local_time(system_clock::to_time_t(seconds));
    char text[48];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%06lld", static_cast<long long>(micros));
    return text;
}

std::string log_time_now() { return log_time(std::chrono::system_clock::now()); }

}  // namespace eep
