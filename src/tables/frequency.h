// Frequency texts: the canonical eight-character form "DDD.DDDD" in
// megahertz, the looser text a user may type, and the conversion between them.
#pragma once

#include <string>
#include <string_view>

namespace eep {

// Results of the last conversion of each side, partial values included
// after a rejection.
extern unsigned rev_fmhz;
extern unsigned rev_fkhz;
extern unsigned send_fmhz;
extern unsigned send_fkhz;

int is_valid_frequency(unsigned mhz, unsigned khz);

// 1 when the typed text is accepted, 0 when not; no message is shown.
int convert_rev_frq(std::string_view rev_frq);
int convert_send_frq(std::string_view send_frq);

// The canonical text of a value: "%3.3d.%4.4d".
std::string format_frequency(unsigned mhz, unsigned khz);

}  // namespace eep
