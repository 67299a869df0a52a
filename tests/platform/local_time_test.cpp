/*
 * Checks that log_time prints a system_clock time as local date and time with six microsecond
 * digits, and that file_name_time prints whole seconds in compact form. Each case sets TZ through
 * a scoped environment variable and calls tzset so the C library reads the zone again.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>

#include "support/scratch.h"

namespace eep {
namespace {

struct timestamp_case {
    const char* zone;
    std::int64_t micros_since_epoch;
    const char* log_text;
    const char* file_name_text;
};

TEST(LogTime, IsLocalTimeToTheMicrosecond) {
    const timestamp_case cases[] = {
        {"UTC0", 1797093001123456, "2026-12-12 16:30:01.123456", "20261212-163001"},
        {"UTC0", 1797093001000000, "2026-12-12 16:30:01.000000", "20261212-163001"},
        {"UTC0", 946684799999999, "1999-12-31 23:59:59.999999", "19991231-235959"},
        {"CET-1", 1797093001000007, "2026-12-12 17:30:01.000007", "20261212-173001"},
    };
    for (const timestamp_case& c : cases) {
        SCOPED_TRACE(c.log_text);
        // The POSIX zone "CET-1" is one hour ahead of UTC, which is why that row expects 17:30
        // where the UTC rows show 16:30.
        test::scoped_env zone("TZ", c.zone);
        ::tzset();
        const std::chrono::system_clock::time_point time{std::chrono::microseconds(c.micros_since_epoch)};
        EXPECT_EQ(log_time(time), c.log_text);
        // Integer division drops the fraction: 1797093001123456 becomes 1797093001 seconds, so
        // .123456 never reaches the file name.
        EXPECT_EQ(file_name_time(static_cast<std::time_t>(c.micros_since_epoch / 1000000)), c.file_name_text);
    }
    ::tzset();
}

}  // namespace
}  // namespace eep
