// Copies of every image that goes to or comes from the radio, so that no
// transfer loses the radio's contents or the tables: a timestamped file in
// the "backups" folder beside "EEP.CFG", the newest 20 kept.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "platform/outcome.h"
#include "radio/image_codec.h"

namespace eep {

inline constexpr int backups_kept = 20;

// The folder of the backups, ending in '/'.
std::string backup_directory();

// Saves image as backups/QM358-YYYYMMDD-HHMMSS-<kind>.img (local time of
// `when`; "-2", "-3"... before ".img" when that name is taken), its path in
// path, then removes
// the oldest backups beyond the newest 20: the one just written always
// stays, the others go by their modification time, whatever their names
// say. kind is "read" or "write".
outcome save_backup(const memory_image& image, std::string_view kind, std::time_t when, std::string& path);
outcome save_backup(const memory_image& image, std::string_view kind, std::string& path);

// The message for a backup that could not be saved.
std::string backup_failure_message(const outcome& failed);

}  // namespace eep
