// Which file a name leads to, so that an option can tell that the file it is
// about to write is one it reads, whatever names the two were given (a hard
// link, a symbolic link, another spelling of the path).
#pragma once

#include <optional>
#include <string>

namespace eep {

struct file_identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const file_identity&) const = default;
};

// The file a path leads to, links followed; nothing when there is none.
std::optional<file_identity> identity_of(const std::string& path);
// The file standard input reads from.
std::optional<file_identity> identity_of_standard_input();

// True when something has this name: a file, a folder, a device, or a
// symbolic link, even one that leads nowhere.
bool name_taken(const std::string& path);

// True when the path leads to a file, a folder or a device, links followed:
// a link that leads nowhere leads to nothing.
bool path_exists(const std::string& path);

}  // namespace eep
