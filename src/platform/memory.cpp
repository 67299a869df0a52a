/*
 * Estimates free memory: the kernel's MemAvailable figure first, then sysconf's available physical
 * pages times the page size. Every multiplication is held at the largest unsigned long instead of
 * wrapping, and when neither source answers the result is that largest value.
 */
#include "platform/memory.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace eep {

namespace {

constexpr unsigned long most = std::numeric_limits<unsigned long>::max();

// a * b, held at the largest value instead of wrapping.
unsigned long clamped_product(unsigned long a, unsigned long b) {
    // Comparing b with most / a finds overflow before multiplying; a zero factor gives zero.
    if (a != 0 && b > most / a) return most;
    return a * b;
}

std::optional<unsigned long> from_free_pages() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long page_size = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for an unknown value, so a negative count or a non-positive page size
    // gives no answer.
    if (pages < 0 || page_size <= 0) return std::nullopt;
    return clamped_product(static_cast<unsigned long>(pages), static_cast<unsigned long>(page_size));
}

}  // namespace

std::optional<unsigned long> meminfo_available_bytes(std::string_view meminfo) {
    constexpr std::string_view label = "MemAvailable:";
    std::size_t at = meminfo.find(label);
    // Only the first occurrence of the label is looked at, and it counts only at the start of the
    // text or just after a newline.
    if (at == std::string_view::npos || (at != 0 && meminfo[at - 1] != '\n')) return std::nullopt;
    std::string_view rest = meminfo.substr(at + label.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    unsigned long kilobytes = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes);
    // A figure too big for unsigned long reads as the largest value; no digits gives no answer.
    if (error == std::errc::result_out_of_range) return most;
    if (error != std::errc() || end == rest.data()) return std::nullopt;
    // "MemAvailable:   2048 kB" gives 2048 * 1024 = 2097152 bytes; the unit after the number is
    // not read.
    return clamped_product(kilobytes, 1024);
}

unsigned long free_memory_bytes() {
    std::ifstream file("/proc/meminfo");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (auto bytes = meminfo_available_bytes(text)) return *bytes;
    return from_free_pages().value_or(most);
}

}  // namespace eep
