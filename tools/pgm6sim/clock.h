// The time base of the simulator: a monotonic clock, passed in by the caller
// so that tests can drive the box and the wire with a clock of their own.
#pragma once

#include <chrono>

namespace eep::sim {

using sim_clock = std::chrono::steady_clock;
using time_point = sim_clock::time_point;
using duration = sim_clock::duration;
using std::chrono::milliseconds;

}  // namespace eep::sim
