// The band-plan check of eep --lint: each rule firing and not, on its
// edges, and the order and wording of the lines.
#include "tables/band_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace eep {
namespace {

// One channel row for a test table. Mode and power are defaulted so that a case names them only
// when a rule depends on them, as the alike-channels cases do.
struct channel_data {
    int slot;
    const char* rev;
    const char* send;
    int mode = 2;   // USB
    int power = 1;  // HIGH
};

// A send range for one band slot, its two edges given as the fixed-width frequency text that
// merge_band takes.
struct band_data {
    int slot;
    const char* low;
    const char* high;
};

// Tables of their own, so that the check is seen to read only what it is
// given.
struct tables {
    // Only the first call row gets blank_call_row() here, and only call[0] is ever merged into,
    // when call_data is given.
    std::array<std::string, call_count> call{blank_call_row()};
    std::array<std::string, band_count> bands;
    std::array<std::string, channel_count> channels;

    // Every band and channel slot first gets its own numbered blank row, so any slot a case does
    // not list stays blank and produces no line. The listed rows are then merged into their slots
    // in list order.
    tables(const std::vector<band_data>& band_data_list, const std::vector<channel_data>& channel_data_list,
           std::optional<channel_data> call_data = std::nullopt) {
        for (int n = 0; n < band_count; ++n) bands[static_cast<std::size_t>(n)] = blank_band_row(n);
        for (int n = 0; n < channel_count; ++n) channels[static_cast<std::size_t>(n)] = blank_channel_row(n);
        for (const band_data& b : band_data_list)
            merge_band(bands[static_cast<std::size_t>(b.slot)], b.slot, b.low, b.high);
        for (const channel_data& c : channel_data_list)
            merge_channel(channels[static_cast<std::size_t>(c.slot)], c.slot, c.rev, c.send, c.mode, c.power);
        if (call_data) merge_call(call[0], call_data->rev, call_data->send, call_data->mode, call_data->power);
    }

    // The three tables go to the check in call, bands, channels order. The last test shows the
    // lines come back in that same order.
    std::vector<std::string> warnings() const { return band_plan_warnings(call, bands, channels); }
};

using lines = std::vector<std::string>;

// A single send range from 007.0000 to 007.3000, shared by the cases that need one range around 7
// MHz channels.
const std::vector<band_data> forty_metres{{2, "007.0000", "007.3000"}};

// Builds the whole outside-every-range line for a given name, such as "channel 005" or "call
// channel". This lets the cases compare complete strings.
std::string outside(const std::string& name, const std::string& send) {
    return name + ": send " + send + " is outside every send range; the radio will not transmit there";
}

// One table-driven case. The name feeds SCOPED_TRACE so that a failure shows which case broke.
// want is the full list of lines in order, and an empty list means no warning.
struct rule_case {
    const char* name;
    std::vector<band_data> bands;
    std::vector<channel_data> channels;
    lines want;
};

// Both edges are inclusive: 007.0000 and 007.3000 pass, while 007.3001 and 006.9999, one step in
// the fourth decimal past them, fail. Only the send frequency is checked against the ranges, so a
// receive frequency outside them gives no line.
TEST(BandCheck, SendFrequencyMustLieInASendRange) {
    const rule_case cases[] = {
        {"inside", forty_metres, {{5, "007.1000", "007.1000"}}, {}},
        {"on the low edge", forty_metres, {{5, "007.0000", "007.0000"}}, {}},
        {"on the high edge", forty_metres, {{5, "007.3000", "007.3000"}}, {}},
        {"one step above", forty_metres, {{5, "007.3001", "007.3001"}}, {outside("channel 005", "007.3001")}},
        {"one step below", forty_metres, {{5, "006.9999", "006.9999"}}, {outside("channel 005", "006.9999")}},
        {"inside the second of two", {{0, "003.5000", "003.8000"}, {9, "014.0000", "014.3500"}},
         {{5, "014.2000", "014.2000"}}, {}},
        {"between two", {{0, "003.5000", "003.8000"}, {9, "014.0000", "014.3500"}},
         {{5, "010.1000", "010.1000"}}, {outside("channel 005", "010.1000")}},
        {"receive outside, send inside", forty_metres, {{5, "006.5000", "007.2000"}}, {}},
        {"receive inside, send outside", forty_metres, {{5, "007.2000", "007.4000"}},
         {outside("channel 005", "007.4000")}},
        {"a range of one frequency", {{4, "007.0500", "007.0500"}}, {{5, "007.0500", "007.0500"}}, {}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tables object is built for every case, so nothing carries over between cases.
        EXPECT_EQ(tables(c.bands, c.channels).warnings(), c.want);
    }
}

// With no range set every channel would be outside: one line says so
// instead of one per channel; the other rules still speak.
TEST(BandCheck, NoSendRangeAtAllIsOneLine) {
    // This single line takes the place of all the per-channel outside lines when no range is set.
    const std::string none =
        "send ranges: none set, so every channel is outside them and the radio will not transmit";
    // Empty tables give nothing, because no filled channel exists to be outside. The wide-split
    // case shows that the split rule still fires and that its line follows the none line.
    const rule_case cases[] = {
        {"empty tables", {}, {}, {}},
        {"channels", {}, {{0, "007.1000", "007.1000"}, {1, "014.2000", "014.2000"}, {99, "021.2000", "021.2000"}},
         {none}},
        {"and a wide split", {}, {{0, "007.1000", "007.1000"}, {1, "014.2000", "016.2000"}},
         {none, "channel 001: receive 014.2000 and send 016.2000 are 2.0000 MHz apart"}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tables(c.bands, c.channels).warnings(), c.want);
    }
    // The call channel alone, with no memory channel filled, is enough to bring out the none line.
    EXPECT_EQ(tables({}, {}, channel_data{0, "014.2000", "014.2000"}).warnings(), lines{none}) << "the call channel";
}

// Edges the wrong way round: the range holds nothing, so a channel between
// them is outside too. Equal edges are a range of one frequency.
TEST(BandCheck, LowEdgeAboveHighEdge) {
    // Reversed edges give the band line, and a channel between them is still reported outside.
    // When another valid range holds the channel, only the band line remains. Equal edges give no
    // line at all.
    const rule_case cases[] = {
        {"swapped", {{3, "007.3000", "007.0000"}}, {},
         {"band 003: low edge 007.3000 is above high edge 007.0000, so the range holds no frequency"}},
        {"one step", {{3, "007.0001", "007.0000"}}, {},
         {"band 003: low edge 007.0001 is above high edge 007.0000, so the range holds no frequency"}},
        {"equal", {{3, "007.0000", "007.0000"}}, {}, {}},
        {"a channel between its edges", {{3, "007.3000", "007.0000"}}, {{5, "007.1000", "007.1000"}},
         {"band 003: low edge 007.3000 is above high edge 007.0000, so the range holds no frequency",
          outside("channel 005", "007.1000")}},
        {"another range holds the channel", {{3, "007.3000", "007.0000"}, {4, "007.0000", "007.2000"}},
         {{5, "007.1000", "007.1000"}},
         {"band 003: low edge 007.3000 is above high edge 007.0000, so the range holds no frequency"}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tables(c.bands, c.channels).warnings(), c.want);
    }
}

TEST(BandCheck, ReceiveAndSendMoreThanOneMegahertzApart) {
    // One range wide enough that no channel here is outside, so only the split rule can speak.
    const std::vector<band_data> wide{{0, "001.0000", "030.0000"}};
    // A split of exactly 1.0000 MHz passes in either direction, and 1.0001 is over. The difference
    // is always printed as a positive value with four decimals: receive 008.1001 and send 007.1000
    // give "1.0001 MHz apart".
    const rule_case cases[] = {
        {"exactly 1 MHz above", wide, {{7, "007.1000", "008.1000"}}, {}},
        {"exactly 1 MHz below", wide, {{7, "008.1000", "007.1000"}}, {}},
        {"one step over, above", wide, {{7, "007.1000", "008.1001"}},
         {"channel 007: receive 007.1000 and send 008.1001 are 1.0001 MHz apart"}},
        {"one step over, below", wide, {{7, "008.1001", "007.1000"}},
         {"channel 007: receive 008.1001 and send 007.1000 are 1.0001 MHz apart"}},
        {"a slip of a digit", wide, {{7, "007.1000", "017.1000"}},
         {"channel 007: receive 007.1000 and send 017.1000 are 10.0000 MHz apart"}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tables(c.bands, c.channels).warnings(), c.want);
    }
}

// Formats the alike line with both slots as three digits: same(2, 1) gives "channel 002: same
// receive, send and mode as channel 001".
std::string same(int slot, int first) {
    char text[80];
    std::snprintf(text, sizeof text, "channel %03d: same receive, send and mode as channel %03d", slot, first);
    return text;
}

TEST(BandCheck, ChannelsAlike) {
    const std::vector<band_data> wide{{0, "001.0000", "030.0000"}};
    // Power is left out of the comparison, while receive, send and mode must all match. Swapping
    // receive and send between two channels makes them differ.
    const rule_case cases[] = {
        {"same but power", wide, {{1, "014.2000", "014.2000", 2, 1}, {2, "014.2000", "014.2000", 2, 2}}, {same(2, 1)}},
        {"other mode", wide, {{1, "014.2000", "014.2000", 2}, {2, "014.2000", "014.2000", 1}}, {}},
        {"other send", wide, {{1, "014.2000", "014.2000"}, {2, "014.2000", "014.2500"}}, {}},
        {"other receive", wide, {{1, "014.2000", "014.2000"}, {2, "014.2500", "014.2000"}}, {}},
        {"receive and send swapped", wide, {{1, "014.2000", "014.2500"}, {2, "014.2500", "014.2000"}}, {}},
        // Each names the first of its kind; blank rows between count for
        // nothing.
        {"among many", wide,
         {{0, "003.6000", "003.6000", 1},
          {3, "014.2000", "014.2000"},
          {40, "014.2000", "014.2000"},
          {41, "007.1000", "007.1000", 1},
          {42, "007.1000", "007.1000", 1, 2},
          {60, "010.1200", "010.1200", 3},
          {99, "014.2000", "014.2000", 2, 2}},
         {same(40, 3), same(42, 41), same(99, 3)}},
    };
    // In "among many", channels 40 and 99 are both reported against 3, the first of their kind,
    // and not against each other. Channel 42 matches 41 even though its power differs. The lines
    // come out in slot order.
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tables(c.bands, c.channels).warnings(), c.want);
    }
}

// The call channel is transmitted on like any channel; it is meant to
// repeat a memory channel, so that is no warning. Lines come in the table
// file's order, a channel's own in the order of the rules.
TEST(BandCheck, TheCallChannelAndTheOrderOfLines) {
    // Traced: the call channel's send 003.6000 lies outside range 2, and reversed band 6 holds
    // nothing, so the call gets an outside line and a 3.5000 MHz split line. Channel 1 is clean.
    // Channels 8 and 9 each get outside and split lines, and 9 also repeats 8. So within one
    // channel the lines run outside, then split, then alike.
    const tables t({{2, "007.0000", "007.3000"}, {6, "014.3500", "014.0000"}},
                   {{1, "007.1000", "007.1000"}, {8, "007.1000", "009.0000"}, {9, "007.1000", "009.0000"}},
                   channel_data{0, "007.1000", "003.6000"});
    EXPECT_EQ(t.warnings(),
              (lines{
                  outside("call channel", "003.6000"),
                  "call channel: receive 007.1000 and send 003.6000 are 3.5000 MHz apart",
                  "band 006: low edge 014.3500 is above high edge 014.0000, so the range holds no frequency",
                  outside("channel 008", "009.0000"),
                  "channel 008: receive 007.1000 and send 009.0000 are 1.9000 MHz apart",
                  outside("channel 009", "009.0000"),
                  "channel 009: receive 007.1000 and send 009.0000 are 1.9000 MHz apart",
                  same(9, 8),
              }));
    // A call channel identical to channel 1 yields no warning, because the call channel is never
    // compared with the memory channels.
    EXPECT_TRUE(tables(forty_metres, {{1, "007.1000", "007.1000"}}, channel_data{0, "007.1000", "007.1000"})
                    .warnings()
                    .empty());
}

}  // namespace
}  // namespace eep
