// How much memory the program could still take; the help viewer refuses to
// follow a link with less than 4096 bytes free.
#pragma once

#include <optional>
#include <string_view>

namespace eep {

// Free memory in bytes: MemAvailable from /proc/meminfo, else the free
// pages the system reports; when neither is known, plenty.
unsigned long free_memory_bytes();

// The MemAvailable line of a /proc/meminfo text, in bytes.
std::optional<unsigned long> meminfo_available_bytes(std::string_view meminfo);

}  // namespace eep
