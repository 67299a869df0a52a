#include "platform/file_time.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace eep {

std::optional<std::int64_t> modification_time(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

std::optional<std::int64_t> standard_input_modification_time() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

std::string local_date_time(std::int64_t seconds) {
    // localtime_r need not look at TZ again by itself; a TZ set since the
    // start counts too.
    ::tzset();
    const std::tm local = local_time(static_cast<std::time_t>(seconds));
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace eep
