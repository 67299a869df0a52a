// The Open, Save and Save As commands on the current table file, and the
// names they share: the current file name (files/table_file.h), the last
// pattern used in the file selection panel and the history of typed names.
#pragma once

#include <string>
#include <string_view>

#include "cua/history.h"
#include "files/table_file.h"

namespace eep {

// The pattern last used in the file selection panel; "*.*" at start. At
// most 12 characters.
extern std::string filespec;
// The typed names of the File field, shared by Open and Save As.
extern history_handle filename_history;

// What the commands need from the program around them: the unsaved-changes
// question (0 keeps the tables) and the repaint after a file was opened.
// Null installs the default: the question is asked only when the tables
// hold unsaved changes, and nothing is repainted.
void set_open_save_hooks(int (*are_you_sure)(), void (*after_open)());

// Open command: file is a name to open without asking, or empty to let the
// user choose.
void open_file(std::string_view file);
void save_file();
void saveas_file();

// Open and the saves tie the current file name to the host file they found
// it as, so that a later Save writes exactly that file. This forgets it, as
// at start-up: the next Save finds the name afresh.
void forget_table_file();

// Redraws the main channel list's frame with the file name centred in it.
void update_title();

// 1 when the first directory entry the name matches is a directory.
int is_directory(std::string_view name);

}  // namespace eep
