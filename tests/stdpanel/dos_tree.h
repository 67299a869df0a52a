// A temporary directory tree mounted as drive D: of the DOS view, the
// current drive while it lives. Shared by the file panel and the file
// command tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_fs.h"
#include "platform/keyboard.h"

namespace eep::test {

// Owns two scratch directories for one test: root_ becomes drive D: through EEP_DRIVE_D, and cwd_
// becomes the process working directory, which is C:'s current directory. The constructor creates
// both, then sets the variable, then resets the DOS layer and selects drive 3, which the
// directory-list tests show is D:. The destructor undoes these steps in reverse. Copying is
// deleted because two copies would both restore the old directory and both remove the same trees.
class dos_tree {
public:
    dos_tree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "eep_tree_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer
        // rather than the string's own storage.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = name.data();
        // C:'s current directory is the process's: a second tree, so that it
        // is short and known.
        std::string c_pattern = (std::filesystem::temp_directory_path() / "eep_cwd_XXXXXX").string();
        std::vector<char> c_name(c_pattern.begin(), c_pattern.end());
        c_name.push_back('\0');
        if (::mkdtemp(c_name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        cwd_ = c_name.data();
        // Saved before the working directory changes, so the destructor can return the process to
        // it.
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(cwd_);
        ::setenv("EEP_DRIVE_D", root_.c_str(), 1);
        // Runs only after the variable and the working directory are in place, and before drive 3
        // is selected.
        dos_fs_reset();
        dos_setdisk(3);
    }
    // The working directory is restored before cwd_ is removed. Owner permissions on the root come
    // back first, so a test that narrowed them cannot block removal. Errors go to an ignored
    // error_code, so the destructor never throws.
    ~dos_tree() {
        ::unsetenv("EEP_DRIVE_D");
        std::filesystem::current_path(old_cwd_);
        dos_fs_reset();
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
        std::filesystem::remove_all(cwd_, ignored);
    }
    dos_tree(const dos_tree&) = delete;
    dos_tree& operator=(const dos_tree&) = delete;

    // Joined with std::filesystem's operator/, so an absolute argument would replace root_ instead
    // of nesting under it.
    std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& c_directory() const { return cwd_; }

    void dir(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }

    // Creates any missing parent folders and truncates an existing file. The default contents make
    // a one-byte file.
    void file(std::string_view relative, std::string_view contents = "x") const {
        std::filesystem::create_directories(path(relative).parent_path());
        std::ofstream out(path(relative), std::ios::binary);
        out << contents;
    }

    // Sets the modification time to a local date and time.
    void touch(std::string_view relative, int year, int month, int day, int hour, int minute) const {
        // Fields follow std::tm: tm_year counts from 1900 and tm_mon from 0. For example,
        // 1999-06-01 12:30 becomes tm_year 99, tm_mon 5.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        // With -1, mktime decides whether daylight saving applies to that date, so the stamp
        // matches the local wall-clock time given.
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        // Both slots, access and modification, get the same whole second.
        const timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, path(relative).c_str(), times, 0);
    }

    std::string read(std::string_view relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        // A file that cannot be opened yields an empty string, because the stream's buffer reports
        // end of input at once.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool exists(std::string_view relative) const { return std::filesystem::exists(path(relative)); }

private:
    // The host directory that stands as D:'s root.
    std::filesystem::path root_;
    // The host directory made the working directory, and so C:'s current directory.
    std::filesystem::path cwd_;
    // The working directory before construction, restored by the destructor.
    std::filesystem::path old_cwd_;
};

}  // namespace eep::test
