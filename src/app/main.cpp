// eep [FILE] runs the screen program on FILE (further arguments are
// ignored); eep -OPTION ... runs one of the scripting options, -h and -V
// among them. "-" alone is left to the screen program.
#include <string_view>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/program_paths.h"

int main(int argc, char** argv) {
    eep::set_program_argument(argc > 0 ? argv[0] : "");
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first.size() > 1 && first.front() == '-') return eep::run_command_line(argc, argv);
    return eep::run_screen_program(first);
}
