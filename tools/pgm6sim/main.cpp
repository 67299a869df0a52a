// pgm6sim: the PGM-6 writer box with a QM-358 attached, on a pseudo-terminal.
// This file reads the command line and the image; pgm6sim/simulator.h runs
// the box.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pgm6sim/image_file.h"
#include "pgm6sim/options.h"
#include "pgm6sim/simulator.h"

namespace eep::sim {
namespace {

int run_program(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    sim_options options;
    if (const outcome parsed = parse_options(args, options); !parsed.ok()) {
        std::fprintf(stderr, "pgm6sim: %s\nTry 'pgm6sim --help'.\n", parsed.reason().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(std::string(usage_text()).c_str(), stdout);
        return 0;
    }
    memory_image image = blank_image();
    if (options.image_path) {
        if (const outcome loaded = load_or_create_image(*options.image_path, image); !loaded.ok()) {
            std::fprintf(stderr, "pgm6sim: %s\n", loaded.reason().c_str());
            return 1;
        }
    }
    simulator sim(options, image);
    if (!sim.start()) return 1;
    sim.run();
    sim.finish();
    return 0;
}

}  // namespace
}  // namespace eep::sim

int main(int argc, char** argv) { return eep::sim::run_program(argc, argv); }
