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

std::int64_t time_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string local_date_time(std::int64_t seconds) {
    // localtime_r need not look at TZ again by itself; a TZ set since the
    // start counts too.
    ::tzset();
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) return "date unknown";
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace eep
