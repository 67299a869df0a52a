/*
 * Keeps the radio's memory in a file of exactly image_size bytes. Loading reads up to one byte
 * more, so short and long files are both refused. A missing file is first created from blank_image
 * through save_image, which writes a temporary named with the process id, syncs it and renames it
 * over the target.
 */
#include "pgm6sim/image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/descriptor_io.h"

namespace eep::sim {

namespace {

// Reads up to one byte more than an image, to tell a longer file.
bool read_all(int fd, std::uint8_t* data, std::size_t size, std::size_t& got) {
    // EINTR is retried; any other read error returns false with errno left for the caller.
    got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

memory_image blank_image() {
    memory_image image{};
    image[0] = 0xA5;
    image[1] = 0x63;
    image[8] = 0x59;
    return image;
}

outcome load_or_create_image(const std::string& path, memory_image& image) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        const memory_image blank = blank_image();
        const outcome saved = save_image(path, blank);
        // image changes only once the blank file is on disk.
        if (saved.ok()) image = blank;
        return saved;
    }
    if (fd < 0) return outcome::system_failure(errno, path);
    std::uint8_t data[image_size + 1];
    std::size_t got = 0;
    // The outcome is built before close, so close cannot change the errno it reports.
    const outcome read = read_all(fd, data, sizeof data, got) ? outcome() : outcome::system_failure(errno, path);
    ::close(fd);
    if (!read.ok()) return read;
    // A file one byte too long reports image_size + 1 here and is refused too.
    if (got != image_size) {
        return outcome::failure(path + ": not a memory image (" + std::to_string(got) + " bytes, not " +
                                std::to_string(image_size) + ")");
    }
    std::memcpy(image.data(), data, image_size);
    return {};
}

outcome save_image(const std::string& path, const memory_image& image) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return outcome::system_failure(errno, temporary);
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    outcome saved = write_fully(fd, bytes) && ::fsync(fd) == 0 ? outcome() : outcome::system_failure(errno, temporary);
    if (::close(fd) != 0 && saved.ok()) saved = outcome::system_failure(errno, temporary);
    if (saved.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) saved = outcome::system_failure(errno, path);
    // On any failure the temporary goes, and the target keeps its old content.
    if (!saved.ok()) ::unlink(temporary.c_str());
    return saved;
}

}  // namespace eep::sim
