// Whole-file reading and loss-free writing on the host file system.
#pragma once

#include <string>
#include <string_view>

namespace eep {

struct read_status {
    bool ok = false;
    std::string reason;  // the system's reason when not ok
};

// Reads the whole file into data.
read_status read_whole_file(const std::string& path, std::string& data);

enum class save_failure {
    none,
    cannot_create,  // the file could not be created or is not writable
    cannot_write,   // writing, flushing or replacing failed; the old file is whole
};

struct save_status {
    save_failure failure = save_failure::none;
    std::string reason;
    bool ok() const { return failure == save_failure::none; }
};

// Writes data to path without ever leaving a partial file: the bytes go to a
// temporary file in the same directory, which replaces path only after every
// byte was written and flushed. An existing file keeps its permissions; a
// file that may not be written is refused as it would be by a plain open.
save_status write_file_safely(const std::string& path, std::string_view data);

}  // namespace eep

namespace eep {
// Test seam: the next write_file_safely fails while writing with this error.
void inject_write_failure(int error);
}  // namespace eep
