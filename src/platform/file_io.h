// Whole-file reading and loss-free writing on the host file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace eep {

// The most bytes the program reads from one file, or from standard input:
// far more than any table file, memory image, CSV file, configuration or
// help file holds, and little enough that a device or a runaway file cannot
// fill the memory.
inline constexpr std::size_t file_size_limit = std::size_t{4} << 20;

// The reason given for anything that is neither a regular file nor a
// directory: a pipe, a device, a socket.
inline constexpr const char* not_a_regular_file = "Not a regular file";

// Reads the whole file into data. Only a regular file of at most
// file_size_limit bytes is read; anything else is refused at once, never
// waited for: the file is opened without blocking and judged by what was
// opened, not by its name.
outcome read_whole_file(const std::string& path, std::string& data);

// Reads standard input to its end, at most file_size_limit bytes.
outcome read_standard_input(std::string& data);

enum class save_failure {
    none,
    cannot_create,  // the file could not be created or is not writable
    cannot_write,   // writing, flushing or replacing failed; the old file is whole
};

struct save_outcome : outcome {
    save_failure failure = save_failure::none;
    // Where the old contents of a file written in place were kept when that
    // write failed (see write_file_safely); empty otherwise.
    std::string rescue_copy;

    static save_outcome failed(save_failure failure, std::string reason, std::string rescue_copy = {}) {
        return {outcome::failure(std::move(reason)), failure, std::move(rescue_copy)};
    }
    // The reason, and where the old contents are when a copy was kept.
    std::string explained() const {
        return rescue_copy.empty() ? reason() : reason() + "; the old contents are kept in " + rescue_copy;
    }
};

// Writes data to path without ever leaving a partial file: the bytes go to a
// temporary file in the same directory, which replaces path only after every
// byte was written and flushed. An existing file keeps its permissions; a
// file that may not be written is refused as it would be by a plain open, and
// so is anything that is not a regular file. A new file is made only where
// no file is: one that appeared meanwhile is never replaced ("File exists").
// A signal that ends the process meanwhile takes the temporary file with it.
//
// A writable file in a folder we may not write (no room for a temporary
// beside it) is written in place instead, its old contents kept first in
// rescue_directory() until the new ones are on the disk; when the write
// fails the old contents are put back, the copy stays, and the status names
// it.
save_outcome write_file_safely(const std::string& path, std::string_view data);

// The folder of the copies kept while files are written in place, and of
// unsaved tables rescued when the program ends: "rescue/" in the
// configuration directory.
std::string rescue_directory();

// A regular file of a folder and its modification time (nanoseconds since
// 1970).
struct folder_file {
    std::string name;
    std::int64_t modified = 0;
};
// The regular files directly in folder; empty when it cannot be read. A
// symbolic link counts as the file it leads to only when links are followed.
enum class links { not_followed, followed };
std::vector<folder_file> regular_files_in(const std::string& folder, links how = links::not_followed);

// True when path is a folder (links followed).
bool is_folder(const std::string& path);

// Makes folder and the folders above it where they are missing: ok when it
// is a folder afterwards, else the system's reason ("Cannot create FOLDER"
// when there is none).
outcome make_folder(const std::string& folder);

// Removes a file, or a symbolic link itself; false when that failed.
bool remove_file(const std::string& path);

// A file that is only ever added to, such as a log: each text goes to its
// end in one write() where the system allows, so that several programs can
// share the file line by line.
class appending_file {
public:
    // Opens path for appending into file, created with mode 0644 when
    // missing. It never waits: a FIFO that nobody reads fails at once.
    static outcome open(const std::string& path, std::unique_ptr<appending_file>& file);
    ~appending_file();
    appending_file(const appending_file&) = delete;
    appending_file& operator=(const appending_file&) = delete;

    // Adds all of text; what cannot be written is dropped.
    void append(std::string_view text);

private:
    explicit appending_file(int fd) : fd_(fd) {}
    int fd_;
};

// Writes contents, synced, to a new file in rescue_directory() named
// NAME-YYYYMMDD-HHMMSS plus extension (a number added when that exists),
// its path in copy. Never replaces a file and raises no critical error
// panel.
outcome write_rescue_file(std::string_view name, std::string_view extension, std::string_view contents,
                          std::string& copy);

}  // namespace eep

namespace eep {
// Test seams. The next write_file_safely fails while writing with this
// error, after half of the data was written; or calls the hook once half of
// the data is written (to the temporary file, or to the file itself when it
// is written in place).
void inject_write_failure(int error);
void inject_while_writing(std::function<void()> hook);
}  // namespace eep
