// Deadlines of tests that wait for other processes, stretched for slow
// builds: EEP_TEST_TIME_SCALE, a number (1 when unset or not above 0),
// multiplies them. The sanitized build sets it, as its programs run several
// times slower. Only the time a test waits for something to happen is
// stretched, never a moment the test chooses to act at.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace eep::test {

inline double time_scale() {
    const char* text = std::getenv("EEP_TEST_TIME_SCALE");
    if (text == nullptr) return 1;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    const bool number = end != text && *end == '\0' && std::isfinite(value) && value > 0;
    return number ? value : 1;
}

// How long to wait for what takes at most `plain` in a plain build.
inline std::chrono::milliseconds stretched(std::chrono::milliseconds plain) {
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(plain.count()) * time_scale()));
}

}  // namespace eep::test
