// The clock, and the local time as the program writes it into file names
// and logs.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace eep {

// Seconds since 1970, now.
std::time_t time_now();

// The broken-down local time of `when`.
std::tm local_time(std::time_t when);

// "20261213-093005": the local time of `when` in the names of backups and
// rescue copies.
std::string file_name_time(std::time_t when);

// "2026-12-12 16:30:01.123456": the local time to the microsecond, as log
// lines begin.
std::string log_time(std::chrono::system_clock::time_point when);
std::string log_time_now();

}  // namespace eep
