// The help viewer's single entry point.
#pragma once

#include <string>
#include <string_view>

namespace eep {

// Path of the application's help file.
extern std::string help_file;

// Shows help on link ([file "^"] [chapter] ["%" search]); an empty link shows
// the contents of the help file.
void help_system(std::string_view link);

}  // namespace eep
