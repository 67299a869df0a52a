// Where the program finds its own files: the help files beside the program,
// and "EEP.CFG" and the transfer backups in the configuration directory.
#pragma once

#include <string>
#include <string_view>

namespace eep {

// Remembers argument 0; used when /proc/self/exe cannot be read.
void set_program_argument(std::string_view argv0);

// Directory of the program's own file, ending in '/', or empty when it has
// no directory part (files are then looked up in the current directory).
std::string program_dir();

// Directory of "EEP.CFG" and the backups, ending in '/' (or empty, as for
// program_dir): EEP_HOME when set; otherwise program_dir when writable;
// otherwise $XDG_CONFIG_HOME/eep or ~/.config/eep. Not created here.
std::string config_dir();

// Creates config_dir (and its parents) when it does not exist yet; false
// when that failed. Call before writing a file there.
bool ensure_config_dir();

// What config_dir chooses from, so the choice can be checked without
// changing the environment or the program's own directory.
struct config_places {
    std::string eep_home;         // EEP_HOME
    std::string program_dir;
    bool program_dir_writable = false;
    std::string xdg_config_home;  // XDG_CONFIG_HOME
    std::string home;             // HOME
};
std::string config_dir_for(const config_places& places);

// Full path of a program file by its name: help files ("*.HLP") in
// program_dir, everything else ("EEP.CFG", backups) in config_dir.
std::string default_dir(std::string_view name);

}  // namespace eep
