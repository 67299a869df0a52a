/*
 * Feeds meminfo-style text to meminfo_available_bytes, which reads only the MemAvailable line and
 * scales kB to bytes.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <limits>

namespace eep {
namespace {

TEST(FreeMemory, ReadsMemAvailableInBytes) {
    struct row {
        const char* text;
        std::optional<unsigned long> bytes;
    };
    // With a 64-bit unsigned long, 2^54 kB is 2^64 bytes, one more than the largest value. That
    // row and the 26-digit one both expect the saturated maximum rather than a wrapped number.
    const row table[] = {
        {"MemTotal:       16303580 kB\nMemFree:  1 kB\nMemAvailable:   12000 kB\n", 12000UL * 1024},
        {"MemAvailable: 4 kB\n", 4096UL},
        {"MemFree:        1234 kB\n", std::nullopt},        // old kernels
        {"XMemAvailable:  5 kB\n", std::nullopt},
        {"MemAvailable:   lots\n", std::nullopt},
        {"MemAvailable: 99999999999999999999999999 kB\n", std::numeric_limits<unsigned long>::max()},
        {"MemAvailable: 18014398509481984 kB\n", std::numeric_limits<unsigned long>::max()},  // 2^54 kB
    };
    for (const row& r : table) EXPECT_EQ(meminfo_available_bytes(r.text), r.bytes) << r.text;
}

TEST(FreeMemory, ThisMachineHasRoomForTheHelpViewer) { EXPECT_GE(free_memory_bytes(), 4096UL); }

}  // namespace
}  // namespace eep
