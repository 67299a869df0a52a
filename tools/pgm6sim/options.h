// The command line of pgm6sim.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pgm6sim/box.h"
#include "pgm6sim/clock.h"
#include "platform/outcome.h"

namespace eep::sim {

enum class verbosity { quiet, normal, verbose };

inline constexpr milliseconds default_auto_ptt{1500};

struct sim_options {
    std::optional<std::string> image_path;  // without it the image lives in memory only
    std::optional<std::string> link_path;
    std::optional<duration> ptt_after;
    std::optional<milliseconds> auto_ptt;
    bool wire_time = false;
    fault_plan fault;
    verbosity log = verbosity::normal;
    bool help = false;
};

// The arguments after the program name, into options; a usage error leaves
// them alone.
outcome parse_options(std::span<const std::string_view> args, sim_options& options);

std::string_view usage_text();

}  // namespace eep::sim
