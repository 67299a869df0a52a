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

// The one message for a frequency text that cannot be taken.
inline constexpr const char* frequency_error = "Expecting <digit><digit><digit>.<digit><digit><digit><digit>";

// Checks the receive-side text (send_frq is not looked at). On success its
// canonical text goes to formatted and the result is 1; otherwise the error
// panel shows frequency_error and the result is 0.
int validate_rev_frq(std::string_view rev_frq, std::string_view send_frq, std::string& formatted);

// Checks the receive side, then the send side; on success the canonical text
// of the send side goes to formatted.
int validate_send_frq(std::string_view rev_frq, std::string_view send_frq, std::string& formatted);

// The canonical text of a value: "%3.3d.%4.4d".
std::string format_frequency(unsigned mhz, unsigned khz);

}  // namespace eep
