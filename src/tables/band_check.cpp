#include "tables/band_check.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace eep {

namespace {

// A frequency text in units of 100 Hz; nothing for a text that is not the
// eight-character form (which the file reader never lets through).
std::optional<unsigned> units_of(std::string_view text) {
    if (text.size() != frequency_length || text[3] != '.') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 3) continue;
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

// "10.0000": a difference in units, as megahertz.
std::string megahertz(unsigned units) {
    char text[24];
    std::snprintf(text, sizeof text, "%u.%04u", units / 10000, units % 10000);
    return text;
}

std::string numbered(const char* what, std::size_t number) {
    char text[24];
    std::snprintf(text, sizeof text, "%s %03zu", what, number);
    return text;
}

// A channel in use, as far as the checks need it.
struct channel_fields {
    std::string rev;
    std::string send;
    int mode = 0;
    bool operator==(const channel_fields&) const = default;
};

std::optional<channel_fields> call_in_use(const std::string& row) {
    if (is_blank_call(row)) return std::nullopt;
    channel_fields fields;
    int power = 0;
    split_call(row, fields.rev, fields.send, fields.mode, power);
    return fields;
}

std::optional<channel_fields> channel_in_use(const std::string& row) {
    if (is_blank_channel(row)) return std::nullopt;
    channel_fields fields;
    int power = 0;
    split_channel(row, fields.rev, fields.send, fields.mode, power);
    return fields;
}

struct range {
    unsigned low;
    unsigned high;
};

struct send_ranges {
    bool any = false;                   // a range is set, whatever its edges
    std::vector<range> holding;         // those that hold a frequency
    std::vector<std::string> warnings;  // about the ranges themselves
};

void warn(std::vector<std::string>& lines, const std::string& name, const std::string& text) {
    lines.push_back(name + ": " + text);
}

// A range whose edges are the wrong way round holds no frequency.
send_ranges read_ranges(const std::array<std::string, band_count>& bands) {
    send_ranges ranges;
    for (std::size_t n = 0; n < bands.size(); ++n) {
        if (is_blank_band(bands[n])) continue;
        ranges.any = true;
        std::string low, high;
        split_band(bands[n], low, high);
        const std::optional<unsigned> from = units_of(low), to = units_of(high);
        if (!from || !to) continue;
        if (*from > *to)
            warn(ranges.warnings, numbered("band", n),
                 "low edge " + low + " is above high edge " + high + ", so the range holds no frequency");
        else
            ranges.holding.push_back({*from, *to});
    }
    return ranges;
}

bool inside(const send_ranges& ranges, unsigned frequency) {
    for (const range& r : ranges.holding)
        if (r.low <= frequency && frequency <= r.high) return true;
    return false;
}

// Where a channel sends: inside a range, and near its receive frequency.
// With no range set at all, one line says it for every channel instead.
void check_sending(std::vector<std::string>& lines, const std::string& name, const channel_fields& channel,
                   const send_ranges& ranges) {
    const std::optional<unsigned> rev = units_of(channel.rev), send = units_of(channel.send);
    if (!rev || !send) return;
    if (ranges.any && !inside(ranges, *send))
        warn(lines, name, "send " + channel.send + " is outside every send range; the radio will not transmit there");
    const unsigned split = *rev > *send ? *rev - *send : *send - *rev;
    if (split > widest_split)
        warn(lines, name,
             "receive " + channel.rev + " and send " + channel.send + " are " + megahertz(split) + " MHz apart");
}

}  // namespace

std::vector<std::string> band_plan_warnings(const std::array<std::string, call_count>& call,
                                            const std::array<std::string, band_count>& bands,
                                            const std::array<std::string, channel_count>& channels) {
    const send_ranges ranges = read_ranges(bands);
    std::vector<std::string> lines;
    const std::optional<channel_fields> call_channel = call_in_use(call[0]);
    bool any_channel = call_channel.has_value();
    if (call_channel) check_sending(lines, "call channel", *call_channel, ranges);

    const std::size_t ranges_at = lines.size();
    lines.insert(lines.end(), ranges.warnings.begin(), ranges.warnings.end());

    std::array<std::optional<channel_fields>, channel_count> used;
    for (std::size_t n = 0; n < channels.size(); ++n) {
        used[n] = channel_in_use(channels[n]);
        if (!used[n]) continue;
        any_channel = true;
        const std::string name = numbered("channel", n);
        check_sending(lines, name, *used[n], ranges);
        // Against the first of its kind only, so that three alike give two
        // lines that name the same channel.
        for (std::size_t earlier = 0; earlier < n; ++earlier) {
            if (used[earlier] == used[n]) {
                warn(lines, name, "same receive, send and mode as " + numbered("channel", earlier));
                break;
            }
        }
    }
    if (!ranges.any && any_channel) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(ranges_at),
                     "send ranges: none set, so every channel is outside them and the radio will not transmit");
    }
    return lines;
}

}  // namespace eep
