#include "pgm6sim/image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eep::sim {

namespace {

std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// Reads up to one byte more than an image, to tell a longer file.
bool read_all(int fd, std::uint8_t* data, std::size_t size, std::size_t& got) {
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

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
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

std::optional<memory_image> load_or_create_image(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        memory_image image = blank_image();
        if (!save_image(path, image, error)) return std::nullopt;
        return image;
    }
    if (fd < 0) {
        error = reason(path);
        return std::nullopt;
    }
    std::uint8_t data[image_size + 1];
    std::size_t got = 0;
    bool ok = read_all(fd, data, sizeof data, got);
    if (!ok) error = reason(path);
    ::close(fd);
    if (!ok) return std::nullopt;
    if (got != image_size) {
        error = path + ": not a memory image (" + std::to_string(got) + " bytes, not " +
                std::to_string(image_size) + ")";
        return std::nullopt;
    }
    memory_image image;
    std::memcpy(image.data(), data, image_size);
    return image;
}

bool save_image(const std::string& path, const memory_image& image, std::string& error) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = reason(temporary);
        return false;
    }
    bool ok = write_all(fd, image.data(), image.size()) && ::fsync(fd) == 0;
    if (!ok) error = reason(temporary);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = reason(temporary);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = reason(path);
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace eep::sim
