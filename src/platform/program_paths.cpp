#include "platform/program_paths.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eep {

namespace {

std::string program_argument;

// The directory part of a path, ending in '/'; empty when it has none.
std::string directory_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string with_separator(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory.push_back('/');
    return directory;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The executable's own file, symbolic links resolved; empty when the system
// does not say (no /proc).
std::string executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool is_writable_directory(const std::string& directory) {
    return ::access(directory.empty() ? "." : directory.c_str(), W_OK | X_OK) == 0;
}

// The per-user place of an installed program's settings, or empty.
std::string user_config_dir(const config_places& places) {
    std::string base = places.xdg_config_home;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (base.empty() || base.front() != '/') {
        if (places.home.empty()) return "";
        base = with_separator(places.home) + ".config";
    }
    return with_separator(base) + "eep/";
}

bool is_help_file(std::string_view name) {
    constexpr std::string_view extension = ".HLP";
    if (name.size() < extension.size()) return false;
    std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(tail[i])) != extension[i]) return false;
    return true;
}

}  // namespace

void set_program_argument(std::string_view argv0) { program_argument = argv0; }

std::string program_dir() {
    const std::string executable = executable_path();
    return directory_part(executable.empty() ? program_argument : executable);
}

std::string config_dir_for(const config_places& places) {
    if (!places.eep_home.empty()) return with_separator(places.eep_home);
    if (places.program_dir_writable) return places.program_dir;
    const std::string user = user_config_dir(places);
    return user.empty() ? places.program_dir : user;
}

std::string config_dir() {
    const std::string own = program_dir();
    return config_dir_for({environment("EEP_HOME"), own, is_writable_directory(own), environment("XDG_CONFIG_HOME"),
                           environment("HOME")});
}

bool ensure_config_dir() {
    const std::string directory = config_dir();
    if (directory.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return std::filesystem::is_directory(directory, error);
}

std::string default_dir(std::string_view name) {
    return (is_help_file(name) ? program_dir() : config_dir()) + std::string(name);
}

}  // namespace eep
