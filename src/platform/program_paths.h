// Where the program finds its own files: the help files shipped with the
// program, and "EEP.CFG", "PORTS.CFG", the transfer backups and rescued
// tables in the configuration directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eep {

// The file the build writes beside the built program and an installation
// never copies: its presence tells a program run from its build tree, which
// keeps its files beside itself, from an installed copy.
inline constexpr std::string_view build_tree_marker = "eep-build-tree";

// Remembers argument 0 (used when /proc/self/exe cannot be read) and the
// working directory at start, the configuration directory of last resort.
void set_program_argument(std::string_view argv0);

// Directory of the program's own file, ending in '/', or empty when it has
// no directory part (files are then looked up in the current directory).
std::string program_dir();

// True when the program runs from its build tree (the marker beside it).
bool runs_from_build_tree();

// Directory of the program's settings, backups and rescued tables, ending
// in '/' (or empty: the current directory). Not created here.
std::string config_dir();

// Creates config_dir (and its parents) when it does not exist yet; false
// when that failed. Call before writing a file there.
bool ensure_config_dir();

// What config_dir chooses from, so the choice can be checked without
// changing the environment or the program's own directory.
struct config_places {
    std::string eep_home;         // EEP_HOME
    std::string program_dir;
    bool in_build_tree = false;
    std::string xdg_config_home;  // XDG_CONFIG_HOME
    std::string home;             // HOME
    std::string start_dir;        // the working directory at start
};
// EEP_HOME when set; else program_dir in a build tree; else
// $XDG_CONFIG_HOME/eep or ~/.config/eep; else the working directory.
std::string config_dir_for(const config_places& places);

// Directory of the help files of a program in program_dir: program_dir
// itself in a build tree; for an installed copy ../share/eep/ beside its
// bin folder, unless the file is kept beside the program and not there.
std::string help_dir_for(const std::string& program_dir, bool in_build_tree, std::string_view name,
                         const std::function<bool(const std::string&)>& exists);

// Full path of a program file by its name: help files ("*.HLP") where
// help_dir_for finds them, everything else ("EEP.CFG", backups) in
// config_dir.
std::string default_dir(std::string_view name);

}  // namespace eep
