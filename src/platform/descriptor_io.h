// Writing to a file descriptor until every byte is out: the loop that a
// plain write() leaves to each caller.
#pragma once

#include <cstddef>
#include <string_view>

namespace eep {

// Writes all of bytes to fd, going on after a signal or a short write. False
// when an error stopped it (errno says which; a write that took nothing
// counts as EIO), with the bytes that went out in *written when asked.
// Async-signal-safe.
bool write_fully(int fd, std::string_view bytes, std::size_t* written = nullptr);

}  // namespace eep
