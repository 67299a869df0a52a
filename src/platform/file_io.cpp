#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/descriptor_io.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "platform/program_paths.h"

namespace eep {

namespace {

int injected_write_error = 0;
std::function<void()> injected_hook;

std::string reason_of(int error) { return std::strerror(error); }

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is replaced through its target, so the link itself survives a save.
std::string resolve_link(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

// write_fully, with what the test seams ask for half-way through.
bool write_all(int fd, std::string_view data) {
    if (injected_write_error == 0 && !injected_hook) return write_fully(fd, data);
    const std::string_view first = data.substr(0, data.size() / 2);
    if (!write_fully(fd, first)) return false;
    if (injected_write_error != 0) {
        errno = std::exchange(injected_write_error, 0);
        return false;
    }
    std::exchange(injected_hook, nullptr)();
    return write_fully(fd, data.substr(first.size()));
}

void sync_directory(const std::string& directory) {
    int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

mode_t default_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// ---- reading ----

outcome read_to_end(int fd, std::string& data) {
    std::string text;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {  // a descriptor someone else left non-blocking
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            return outcome::system_failure(errno);
        }
        if (got == 0) break;
        if (text.size() + static_cast<std::size_t>(got) > file_size_limit) return outcome::system_failure(EFBIG);
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    data = std::move(text);
    return {};
}

// Why a file of this kind and size is not read; empty when it may be.
std::string refusal(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return reason_of(EISDIR);
    if (!S_ISREG(info.st_mode)) return not_a_regular_file;
    if (static_cast<unsigned long long>(info.st_size) > file_size_limit) return reason_of(EFBIG);
    return {};
}

// ---- writing ----

// Moves the finished temporary file to path. An existing file is replaced
// in one step; a new one is made only where nothing has appeared meanwhile.
int move_into_place(const std::string& temporary, const std::string& path, bool replace) {
    if (replace) return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
    // Without RENAME_NOREPLACE a hard link, made only where no name is.
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    error = errno;
    if (error != EPERM && error != ENOTSUP) return error;
    // Nor links (FAT): claim the name first, then replace the empty claim.
    const int claim = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) return errno;
    ::close(claim);
    if (::rename(temporary.c_str(), path.c_str()) == 0) return 0;
    error = errno;
    ::unlink(path.c_str());
    return error;
}

// The temporary file of a save, beside its target: removed unless it was
// moved into place, also when a signal ends the process meanwhile.
class temporary_file {
public:
    temporary_file() = default;
    ~temporary_file() { discard(); }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    // 0 or the system's error.
    int create(const std::string& target) {
        const std::string pattern = directory_of(target) + "/." + base_name(target) + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ending_signals_held held;
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return errno;
        path_.assign(name.data());
        keep_unfinished_file(path_.c_str());
        return 0;
    }

    int fd() const { return fd_; }

    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

    int move_to(const std::string& target, bool replace) {
        ending_signals_held held;
        const int error = move_into_place(path_, target, replace);
        if (error == 0) {
            forget_unfinished_file();
            path_.clear();
        }
        return error;
    }

    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (path_.empty()) return;
        ending_signals_held held;
        ::unlink(path_.c_str());
        forget_unfinished_file();
        path_.clear();
    }

private:
    int fd_ = -1;
    std::string path_;
};

// 0 or the system's error.
int write_new_rescue_file(std::string_view name, std::string_view extension, std::string_view contents,
                          std::string& copy) {
    if (!ensure_config_dir()) return EACCES;
    const std::string folder = rescue_directory();
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    const std::string stem = folder + std::string(name) + "-" + file_name_time(time_now());
    for (int n = 1; n < 100; ++n) {
        copy = stem;
        if (n > 1) copy.append("-").append(std::to_string(n));
        copy.append(extension);
        int fd = -1;
        {
            ending_signals_held held;
            fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) keep_unfinished_file(copy.c_str());  // a copy cut short is no copy
        }
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        int error = 0;
        if (!write_fully(fd, contents) || ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && error == 0) error = errno;
        ending_signals_held held;
        if (error != 0) ::unlink(copy.c_str());
        forget_unfinished_file();
        if (error != 0) return error;
        sync_directory(folder);
        return 0;
    }
    return EEXIST;
}

// The old contents of a file written in place, kept in the rescue folder
// named after the file and the time.
int keep_rescue_copy(const std::string& of, std::string_view contents, std::string& copy) {
    return write_new_rescue_file(base_name(of), ".old", contents, copy);
}

save_outcome failed(save_failure failure, int error) { return save_outcome::failed(failure, reason_of(error)); }

// A file we may write in a folder we may not: its own bytes are rewritten.
// `refused` is why no temporary file could be made beside it.
save_outcome write_in_place(const std::string& path, std::string_view data, int refused) {
    std::string old;
    std::string copy;
    if (!read_whole_file(path, old).ok() || keep_rescue_copy(path, old, copy) != 0)
        return failed(save_failure::cannot_create, refused);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0) ::close(fd);
        ::unlink(copy.c_str());  // nothing was written
        return failed(save_failure::cannot_create, error);
    }
    int error = 0;
    if (!write_all(fd, data) || ::ftruncate(fd, static_cast<off_t>(data.size())) != 0 || ::fsync(fd) != 0)
        error = errno;
    if (error == 0) {
        ::close(fd);
        ::unlink(copy.c_str());
        return {};
    }
    // The old contents back where they were; the copy stays all the same.
    if (::lseek(fd, 0, SEEK_SET) == 0 && write_fully(fd, old)) {
        [[maybe_unused]] const int truncated = ::ftruncate(fd, static_cast<off_t>(old.size()));
        ::fsync(fd);
    }
    ::close(fd);
    return save_outcome::failed(save_failure::cannot_write, reason_of(error), copy);
}

}  // namespace

void inject_write_failure(int error) { injected_write_error = error; }
void inject_while_writing(std::function<void()> hook) { injected_hook = std::move(hook); }

outcome read_whole_file(const std::string& path, std::string& data) {
    // Judged by name first, so that no device is even opened; then by what
    // was opened, in case the name changed hands in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return outcome::system_failure(errno);
    std::string refused = refusal(info);
    if (!refused.empty()) return outcome::failure(refused);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return outcome::system_failure(errno);
    outcome read;
    if (::fstat(fd, &info) != 0)
        read = outcome::system_failure(errno);
    else if (refused = refusal(info); !refused.empty())
        read = outcome::failure(refused);
    else
        read = read_to_end(fd, data);
    ::close(fd);
    return read;
}

outcome write_rescue_file(std::string_view name, std::string_view extension, std::string_view contents,
                          std::string& copy) {
    const int error = write_new_rescue_file(name, extension, contents, copy);
    return error == 0 ? outcome() : outcome::system_failure(error);
}

outcome read_standard_input(std::string& data) { return read_to_end(STDIN_FILENO, data); }

std::string rescue_directory() { return config_dir() + "rescue/"; }

std::vector<folder_file> regular_files_in(const std::string& folder, links how) {
    std::vector<folder_file> files;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return files;
    const int flags = how == links::followed ? 0 : AT_SYMLINK_NOFOLLOW;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat info {};
        if (::fstatat(::dirfd(directory), entry->d_name, &info, flags) == 0 && S_ISREG(info.st_mode))
            files.push_back({entry->d_name, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                                                info.st_mtim.tv_nsec});
    }
    ::closedir(directory);
    return files;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

outcome make_folder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (is_folder(folder)) return {};
    return outcome::failure(error ? error.message() : "Cannot create " + folder);
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// O_NONBLOCK only for the open: a FIFO nobody reads fails at once (ENXIO)
// instead of holding the caller up.
outcome appending_file::open(const std::string& path, std::unique_ptr<appending_file>& file) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return outcome::system_failure(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.reset(new appending_file(fd));
    return {};
}

appending_file::~appending_file() { ::close(fd_); }

void appending_file::append(std::string_view text) { write_fully(fd_, text); }

save_outcome write_file_safely(const std::string& requested_path, std::string_view data) {
    const std::string path = resolve_link(requested_path);
    mode_t mode = default_file_mode();
    struct stat info {};
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) return failed(save_failure::cannot_create, EISDIR);
        if (!S_ISREG(info.st_mode)) return save_outcome::failed(save_failure::cannot_create, not_a_regular_file);
        if (::access(path.c_str(), W_OK) != 0) return failed(save_failure::cannot_create, errno);
        mode = info.st_mode & 07777;
    } else {
        struct stat link {};
        exists = ::lstat(path.c_str(), &link) == 0;  // a link to nothing is replaced, as a file would be
    }

    temporary_file temp;
    if (const int error = temp.create(path); error != 0) {
        if (exists && S_ISREG(info.st_mode) && (error == EACCES || error == EPERM))
            return write_in_place(path, data, error);
        return failed(save_failure::cannot_create, error);
    }
    auto fail = [](int error) { return failed(save_failure::cannot_write, error); };
    if (::fchmod(temp.fd(), mode) != 0) return fail(errno);
    if (exists && ::fchown(temp.fd(), info.st_uid, info.st_gid) != 0) {
        // Only the owner's group may be kept by an ordinary user; the mode
        // is what matters for a table file.
    }
    if (!write_all(temp.fd(), data)) return fail(errno);
    if (::fsync(temp.fd()) != 0) return fail(errno);
    if (const int error = temp.close(); error != 0) return fail(error);
    if (const int error = temp.move_to(path, exists); error != 0) {
        return failed(error == EEXIST ? save_failure::cannot_create : save_failure::cannot_write, error);
    }
    sync_directory(directory_of(path));
    return {};
}

}  // namespace eep
