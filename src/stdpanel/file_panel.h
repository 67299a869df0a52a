// The file selection panel: the user types a name, a path or a wildcard
// pattern, picks one of the current directory's files, or walks the
// directories and drives. The panel keeps its own current directory (drive
// letter, colon, backslashes, upper case) and never changes the process's
// for good.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cua/history.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "stdpanel/file_paths.h"

namespace eep {

// Runs the panel titled title with the focus first on field (1 File field,
// 2 file list, 3 directory list, 4 OK, 5 Cancel, 6 Help, 7 extra button).
// With field 1 the caller's filespec is the pattern; otherwise the pattern
// comes from filename and the File field names the first listed file.
// Returns Esc when cancelled (or when filename names an unusable path),
// Enter or keypad Enter when accepted, or extra_key. Unless it returns Esc,
// filename gets the File field's text, filespec the pattern in effect (upper
// case, at most 12 characters), and the history the new filename.
// extra_key 0 means no extra button.
key_code file_panel(std::string_view title, int field, std::string& filename, std::string& filespec,
                    History history, key_code extra_key, const char* extra_label);

// One entry per file matching the search path (no directories, no labels),
// under its DOS name; with descriptions, also the line the list shows for
// each: the same under its host name. Returns 0 when the path does not
// exist, else 1.
int load_file_list(std::string_view search_path, std::vector<std::string>& entries,
                   std::vector<std::string>* descriptions = nullptr);

// The subdirectories of directory ("..\" included below the root), then
// one "X:" entry per existing drive, marked in drives. Returns 0 when the
// directory does not exist; the entries then hold the drives only.
int load_dir_list(std::string_view directory, std::vector<std::string>& entries, std::array<bool, 26>& drives);

// Free bytes on the drive named by its letter; -1 when it cannot be read.
long disk_free(char drive);

// The file list's entry for one directory entry, under its DOS name:
// "CHAN.TXT           1234  03-14-26 01:05p RA".
std::string file_entry(const dos_find& found);
// The description line for it: the same under its host name, so that an
// alias shows which file it stands for.
std::string file_description(const dos_find& found);

// The file list's summary: "C:1204K═5 files"; a free space that could not
// be read shows as "?".
std::string file_summary(char drive, long free_kib, int count);

}  // namespace eep
