#include "tables/frequency.h"

#include <cstdio>

#include "platform/text.h"
#include "stdpanel/error.h"

namespace eep {

unsigned rev_fmhz = 0;
unsigned rev_fkhz = 0;
unsigned send_fmhz = 0;
unsigned send_fkhz = 0;

namespace {

// Integer part up to the first point: a digit may be added only while the
// value is at most 99, so leading zeros are free and the value stays <= 999.
// Fraction: at most four digits, missing trailing digits count as zeros.
int convert_frequency(std::string_view text, unsigned& mhz, unsigned& khz) {
    mhz = 0;
    khz = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (mhz * 10 > 999) return 0;
        if (!is_digit(text[i])) return 0;
        mhz = mhz * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (i < text.size()) ++i;  // the point
    unsigned weight = 10000;
    for (; i < text.size(); ++i) {
        weight /= 10;
        if (weight == 0) return 0;
        if (!is_digit(text[i])) return 0;
        khz += static_cast<unsigned>(text[i] - '0') * weight;
    }
    return 1;
}

}  // namespace

int is_valid_frequency(unsigned mhz, unsigned khz) { return mhz <= 999 && khz <= 9999 ? 1 : 0; }

int convert_rev_frq(std::string_view rev_frq) { return convert_frequency(rev_frq, rev_fmhz, rev_fkhz); }

int convert_send_frq(std::string_view send_frq) { return convert_frequency(send_frq, send_fmhz, send_fkhz); }

int validate_rev_frq(std::string_view rev_frq, std::string_view, std::string& formatted) {
    if (!convert_rev_frq(rev_frq)) {
        error_panel(frequency_error);
        return 0;
    }
    formatted = format_frequency(rev_fmhz, rev_fkhz);
    return 1;
}

int validate_send_frq(std::string_view rev_frq, std::string_view send_frq, std::string& formatted) {
    if (!convert_rev_frq(rev_frq) || !convert_send_frq(send_frq)) {
        error_panel(frequency_error);
        return 0;
    }
    formatted = format_frequency(send_fmhz, send_fkhz);
    return 1;
}

std::string format_frequency(unsigned mhz, unsigned khz) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.3u.%4.4u", mhz, khz);
    return text;
}

}  // namespace eep
