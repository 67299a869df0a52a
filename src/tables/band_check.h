// The band-plan check of eep --lint: what a careful operator wants to know
// before writing the tables to the radio. It looks at the rows only and
// changes nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tables/channel_table.h"

namespace eep {

// The widest split between receive and send that passes: on HF a larger one
// is more likely a typing slip than a plan. In units of 100 Hz, the step of
// a frequency text.
inline constexpr unsigned widest_split = 10000;  // 1 MHz

// One line per warning, in the order of the table file (the call channel,
// the send ranges, channels 000-099), each naming its row:
//     send ranges: none set, so every channel is outside them and the radio
//       will not transmit
//     band 003: low edge 007.3000 is above high edge 007.0000, so the range
//       holds no frequency
//     call channel: send 003.9000 is outside every send range; the radio
//       will not transmit there
//     channel 012: receive 007.1000 and send 017.1000 are 10.0000 MHz apart
//     channel 045: same receive, send and mode as channel 012
// (each one line). A channel on the edge of a range is inside it; a split
// of exactly 1 MHz passes. Blank rows are never warned about. The call
// channel is transmitted on like any channel and is checked for its send
// frequency and split; it is meant to repeat a memory channel, so it is no
// duplicate. Empty when there is nothing to say.
std::vector<std::string> band_plan_warnings(const std::array<std::string, call_count>& call,
                                            const std::array<std::string, band_count>& bands,
                                            const std::array<std::string, channel_count>& channels);

}  // namespace eep
