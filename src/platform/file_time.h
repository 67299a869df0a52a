// When a file was last written, and times as the program prints them on
// paper: local time, to the minute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/local_time.h"  // time_now

namespace eep {

// Seconds since 1970 at which the file a path leads to (links followed) was
// last modified; nothing when there is no such file.
std::optional<std::int64_t> modification_time(const std::string& path);

// The same for standard input, only when it is a regular file: a pipe or a
// terminal has no date worth printing.
std::optional<std::int64_t> standard_input_modification_time();

// "2026-12-12 16:30" in the local time zone (TZ).
std::string local_date_time(std::int64_t seconds);

}  // namespace eep
