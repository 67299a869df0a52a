#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace eep {

namespace {

int injected_write_error = 0;

std::string reason_of(int error) { return std::strerror(error); }

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A link is replaced through its target, so the link itself survives a save.
std::string resolve_link(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

bool write_all(int fd, std::string_view data) {
    if (injected_write_error != 0) {
        errno = injected_write_error;
        injected_write_error = 0;
        return false;
    }
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t default_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void inject_write_failure(int error) { injected_write_error = error; }

read_status read_whole_file(const std::string& path, std::string& data) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {false, reason_of(errno)};
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return {false, reason_of(EISDIR)};
    }
    data.clear();
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return {false, reason_of(error)};
        }
        if (got == 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return {true, {}};
}

save_status write_file_safely(const std::string& requested_path, std::string_view data) {
    const std::string path = resolve_link(requested_path);
    mode_t mode = default_file_mode();
    struct stat info {};
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) return {save_failure::cannot_create, reason_of(EISDIR)};
        if (::access(path.c_str(), W_OK) != 0) return {save_failure::cannot_create, reason_of(errno)};
        mode = info.st_mode & 07777;
    }

    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::string temp = directory_of(path) + "/." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {save_failure::cannot_create, reason_of(errno)};
    temp.assign(name.data());

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return save_status{save_failure::cannot_write, reason_of(error)};
    };
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (exists && ::fchown(fd, info.st_uid, info.st_gid) != 0) {
        // Only the owner's group may be kept by an ordinary user; the mode
        // is what matters for a table file.
    }
    if (!write_all(fd, data)) return fail(errno);
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return {save_failure::cannot_write, reason_of(error)};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return {save_failure::cannot_write, reason_of(error)};
    }
    int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace eep
