// The scripting side of eep: options that start with "--". Each prints its
// errors on stderr and returns 0 on success, 1 when the work failed and 2 on
// a usage error.
#pragma once

#include <iosfwd>

namespace eep {

int run_command_line(int argc, char** argv);
int run_command_line(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace eep
