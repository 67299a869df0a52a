// The paths of the file selection panel: the current directory ("X:\DIR\",
// upper case, each folder by its DOS name) and the pattern that a typed or
// chosen text leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

namespace eep {

// Most characters of the File field and of the current directory, and of
// the pattern.
inline constexpr int file_text_size = 80;
inline constexpr int filespec_size = 12;

inline constexpr const char* invalid_path = "Invalid Path Specification";
inline constexpr const char* invalid_directory = "Invalid Directory Specified";

// The module the panel's unrecoverable errors name.
inline constexpr const char* file_panel_module = "FILEHELP";

// What the panel searches for: files (read-only, hidden, system and archive
// ones too), and with them folders.
inline constexpr int panel_file_attributes = fa_rdonly | fa_hidden | fa_system | fa_arch;  // 0x27
inline constexpr int panel_dir_attributes = panel_file_attributes | fa_direc;              // 0x37

// Applies a typed or chosen text (drive, directory, name, extension) to the
// current directory and the pattern. Returns 1, or 0 with both unchanged;
// the failures the user can mend are shown in the error panel.
int modify_path(std::string& directory, std::string& pattern, std::string_view text);

// Resolves "." and ".." in "X:\A\B\..\" form; 0 when a ".." has nothing
// left to remove.
int normalize_path(std::string& path);

// The drive's own current directory as "X:\DIR\", or nothing when it
// cannot be read.
std::optional<std::string> drive_directory(char letter);

}  // namespace eep
