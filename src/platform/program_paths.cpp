/*
 * Works out where the program's files live. set_program_argument stores argv[0] and the starting
 * working directory; until it runs, both are empty. program_dir falls back on argv[0] when
 * /proc/self/exe cannot be read, and config_dir uses the start directory as its last resort.
 * config_dir packs the environment and the program directory into config_places and lets
 * config_dir_for choose, and default_dir sends ".HLP" names to help_dir_for and all others into
 * config_dir. Directories come back ending in '/' or empty, which means the current directory.
 */
#include "platform/program_paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/environment.h"
#include "platform/file_identity.h"
#include "platform/text.h"

namespace eep {

namespace {

std::string program_argument;
std::string start_directory;

// The directory part of a path, ending in '/'; empty when it has none.
std::string directory_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // "/usr/bin/eep" gives "/usr/bin/"; a bare "eep" gives "".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string with_separator(std::string directory) {
    // An empty directory stays empty, so it keeps meaning the current directory instead of
    // becoming "/".
    if (!directory.empty() && directory.back() != '/') directory.push_back('/');
    return directory;
}

// The executable's own file, symbolic links resolved; empty when the system
// does not say (no /proc).
std::string executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// An empty path stands for the current directory.
bool file_exists(const std::string& path) { return path_exists(path.empty() ? "." : path); }

// The per-user place of an installed program's settings, or empty.
std::string user_config_dir(const config_places& places) {
    std::string base = places.xdg_config_home;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (base.empty() || base.front() != '/') {
        if (places.home.empty()) return "";
        // With HOME "/home/a", this yields "/home/a/.config/eep/".
        base = with_separator(places.home) + ".config";
    }
    return with_separator(base) + "eep/";
}

bool is_help_file(std::string_view name) { return ends_ignoring_case(name, ".HLP"); }

}  // namespace

void set_program_argument(std::string_view argv0) {
    program_argument = argv0;
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    // On failure the start directory is empty, so the last-resort configuration directory becomes
    // the current directory at lookup time.
    start_directory = error ? std::string() : with_separator(here.string());
}

std::string program_dir() {
    const std::string executable = executable_path();
    // An argv[0] with no slash, as when found through PATH, gives an empty directory.
    return directory_part(executable.empty() ? program_argument : executable);
}

bool runs_from_build_tree() { return file_exists(program_dir() + std::string(build_tree_marker)); }

std::string config_dir_for(const config_places& places) {
    // EEP_HOME wins even in a build tree.
    if (!places.eep_home.empty()) return with_separator(places.eep_home);
    if (places.in_build_tree) return places.program_dir;
    const std::string user = user_config_dir(places);
    return user.empty() ? places.start_dir : user;
}

std::string config_dir() {
    return config_dir_for({environment_value("EEP_HOME"), program_dir(), runs_from_build_tree(),
                           environment_value("XDG_CONFIG_HOME"), environment_value("HOME"), start_directory});
}

bool ensure_config_dir() {
    const std::string directory = config_dir();
    // Empty means the current directory, which already exists.
    if (directory.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // The result is whether a directory is there afterwards, so one that already existed gives
    // true, and a plain file at that path gives false.
    return std::filesystem::is_directory(directory, error);
}

std::string help_dir_for(const std::string& program_dir, bool in_build_tree, std::string_view name,
                         const std::function<bool(const std::string&)>& exists) {
    if (in_build_tree) return program_dir;
    // bin/../share/eep, written without the "..": the path shows in titles.
    const std::filesystem::path base(program_dir.empty() ? "./" : program_dir);
    // "/usr/bin/" becomes "/usr/bin/../share/eep", normalized to "/usr/share/eep/"; an empty
    // program_dir gives "../share/eep/".
    const std::string shared = with_separator((base / ".." / "share" / "eep").lexically_normal().string());
    const std::string file(name);
    // The shared directory wins when both places have the file or neither does.
    if (!exists(shared + file) && exists(program_dir + file)) return program_dir;
    return shared;
}

std::string default_dir(std::string_view name) {
    // A name ending in ".HLP" in any case.
    if (!is_help_file(name)) return config_dir() + std::string(name);
    const std::string own = program_dir();
    return help_dir_for(own, runs_from_build_tree(), name, file_exists) + std::string(name);
}

}  // namespace eep
