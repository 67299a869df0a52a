// The Open, Save and Save As commands on the current table file.
#pragma once

#include <string_view>

namespace eep {

// Open command: file is a name to open without asking, or empty to let the
// user choose.
void open_file(std::string_view file);
void save_file();
void saveas_file();

}  // namespace eep
