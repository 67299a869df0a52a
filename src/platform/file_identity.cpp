/*
 * Identifies a file by the device and inode numbers that stat reports, so two paths or standard
 * input can be compared as the same file; only name_taken uses lstat instead.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace eep {

namespace {

file_identity identity(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

}  // namespace

std::optional<file_identity> identity_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return identity(info);
}

std::optional<file_identity> identity_of_standard_input() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) return std::nullopt;
    return identity(info);
}

bool name_taken(const std::string& path) {
    struct stat info {};
    // lstat does not follow a final symbolic link, so a link leading nowhere still counts as
    // taken.
    return ::lstat(path.c_str(), &info) == 0;
}

bool path_exists(const std::string& path) { return identity_of(path).has_value(); }

}  // namespace eep
