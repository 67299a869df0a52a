// Drives of the DOS view in temporary directories: a drive that is a fresh
// directory, and a whole tree mounted as drive D:, the current drive while
// it lives.
#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dos_fs.h"
#include "support/scratch.h"

namespace eep::test {

// A fresh directory as drive D: (EEP_DRIVE_D) while it lives; the drives
// are read again on both ends.
class temporary_drive {
public:
    explicit temporary_drive(const char* prefix = "eep-drive") : dir_(prefix) {
        variable_.emplace("EEP_DRIVE_D", dir_.path);
        dos_fs_reset();
    }
    ~temporary_drive() {
        variable_.reset();
        dos_fs_reset();
    }
    temporary_drive(const temporary_drive&) = delete;
    temporary_drive& operator=(const temporary_drive&) = delete;

    // The host directory, ending with a slash.
    const std::string& path() const { return dir_.path; }

private:
    temporary_directory dir_;
    std::optional<scoped_env> variable_;
};

class dos_tree {
public:
    // C:'s current directory is the process's: a second directory, so that
    // it is short and known.
    dos_tree()
        : root_(std::filesystem::path(drive_.path()).parent_path()),
          cwd_(std::filesystem::path(c_dir_.path).parent_path()),
          here_(c_dir_.path) {
        dos_setdisk(3);
    }
    dos_tree(const dos_tree&) = delete;
    dos_tree& operator=(const dos_tree&) = delete;

    std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& c_directory() const { return cwd_; }

    void dir(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }

    void file(std::string_view relative, std::string_view contents = "x") const {
        std::filesystem::create_directories(path(relative).parent_path());
        std::ofstream out(path(relative), std::ios::binary);
        out << contents;
    }

    // Sets the modification time to a local date and time.
    void touch(std::string_view relative, int year, int month, int day, int hour, int minute) const {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, path(relative).c_str(), times, 0);
    }

    std::string read(std::string_view relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool exists(std::string_view relative) const { return std::filesystem::exists(path(relative)); }

private:
    temporary_drive drive_{"eep_tree"};
    temporary_directory c_dir_{"eep_cwd"};
    std::filesystem::path root_;
    std::filesystem::path cwd_;
    working_directory here_;
};

}  // namespace eep::test
