/*
 * Builds a channel sheet in two forms from the same tables: plain text in fixed columns, and a
 * standalone HTML page. Both go through call_in_use, bands_in_use and channels_in_use, which skip
 * blank rows and turn each remaining row into display strings. Both then lay out the call channel,
 * the send ranges and the channels in that order. Each list is split into two halves read
 * downwards, and left_column_length sets the split for both forms, so they agree row for row. The
 * text form pads fields to columns and strips trailing spaces; the HTML form escapes every field
 * through html_text.
 */
#include "files/channel_sheet.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/safe_text.h"

namespace eep {

namespace {

// ---- The rows in use, as the sheet shows them --------------------------------

struct sheet_channel {
    // Empty for the call channel, whose line and table have no number column.
    std::string number;  // "012"; empty for the call channel
    std::string rev;
    std::string send;
    std::string mode;   // "LSB", "USB", "AM"
    std::string power;  // "HIGH", "LOW"
};

struct sheet_band {
    std::string number;
    std::string low;
    std::string high;
};

// Strips spaces at both ends; an empty or all-space text gives "". Once a non-space exists,
// find_last_not_of finds it too, so the length cannot go negative.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// select is 1-based, so 1 names list[0]; 0, a negative value or one past N gives "?".
template <std::size_t N>
std::string name_in(const std::array<const char*, N>& list, int select) {
    if (select < 1 || static_cast<std::size_t>(select) > N) return "?";
    return trimmed(list[static_cast<std::size_t>(select - 1)]);
}

// Wraps at 1000 and pads to three digits: 7 gives "007", 1234 gives "234".
std::string three_digits(std::size_t number) {
    char text[8];
    std::snprintf(text, sizeof text, "%03zu", number % 1000);
    return text;
}

// Fields come from rows the file reader checked; they are made safe all
// the same, as everything that came from a file.
sheet_channel channel_of(const std::string& number, const std::string& rev, const std::string& send, int mode,
                         int power) {
    return {number, printable_on_terminal(rev), printable_on_terminal(send), name_in(mode_list, mode),
            name_in(power_list, power)};
}

// Every non-blank call row is kept, but both sheets show only the first.
std::vector<sheet_channel> call_in_use(const sheet_tables& tables) {
    std::vector<sheet_channel> used;
    for (const std::string& row : tables.call) {
        if (is_blank_call(row)) continue;
        std::string rev, send;
        int mode = 0, power = 0;
        split_call(row, rev, send, mode, power);
        used.push_back(channel_of("", rev, send, mode, power));
    }
    return used;
}

// The number is the row's index in the table, so skipping blank rows leaves gaps: rows 0 and 5 in
// use show as "000" and "005".
std::vector<sheet_channel> channels_in_use(const sheet_tables& tables) {
    std::vector<sheet_channel> used;
    for (std::size_t n = 0; n < tables.channels.size(); ++n) {
        if (is_blank_channel(tables.channels[n])) continue;
        std::string rev, send;
        int mode = 0, power = 0;
        split_channel(tables.channels[n], rev, send, mode, power);
        used.push_back(channel_of(three_digits(n), rev, send, mode, power));
    }
    return used;
}

// Bands are numbered by table index like channels; their edges are only made safe, not trimmed.
std::vector<sheet_band> bands_in_use(const sheet_tables& tables) {
    std::vector<sheet_band> used;
    for (std::size_t n = 0; n < tables.bands.size(); ++n) {
        if (is_blank_band(tables.bands[n])) continue;
        std::string low, high;
        split_band(tables.bands[n], low, high);
        used.push_back({three_digits(n), printable_on_terminal(low), printable_on_terminal(high)});
    }
    return used;
}

// Two columns read downwards: the first holds the first half, rounded up.
std::size_t left_column_length(std::size_t count) { return (count + 1) / 2; }

// ---- Plain text ----------------------------------------------------------------

constexpr const char* sheet_heading = "QM-358 channels: ";
constexpr std::string_view ellipsis = "...";

// Only lengthens: a text already as wide or wider is returned whole, which pushes later columns
// right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// On an all-space line find_last_not_of gives npos, npos + 1 wraps to 0, and the whole line is
// erased, leaving just the newline.
void end_line(std::string& out, std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
}

// The end of text in at most width bytes, after "...", cut where a UTF-8
// character begins.
std::string tail_of(const std::string& text, std::size_t width) {
    // A width of 3 or less returns only that much of the ellipsis itself.
    if (text.size() <= width) return text;
    if (width <= ellipsis.size()) return std::string(ellipsis.substr(0, width));
    // Continuation bytes (10xxxxxx) are skipped so the tail starts on a whole character, which can
    // make the result shorter than width. Example: 20 ASCII bytes at width 10 start at byte 13,
    // giving "..." plus 7 bytes.
    std::size_t start = text.size() - (width - ellipsis.size());
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return std::string(ellipsis) + text.substr(start);
}

std::string title_line(const sheet_title& title) {
    // The date keeps at most half the width, its end kept; the name gets what is left after the
    // heading, the date and two spaces.
    const std::string date = tail_of(printable_on_terminal(title.date), sheet_width / 2);
    const std::string heading = sheet_heading;
    const std::size_t room = sheet_width - heading.size() - 2 - date.size();
    const std::string left = heading + tail_of(printable_on_terminal(title.name), room);
    // Spaces fill the gap so that the date ends at the last column of the sheet.
    return left + std::string(sheet_width - left.size() - date.size(), ' ') + date;
}

// Two blocks side by side on each line, the first column downwards first.
template <typename Item>
void two_columns(std::string& out, const std::string& label, const std::vector<Item>& items, std::size_t block,
                 std::size_t gap, std::string (*entry)(const Item&)) {
    // Five items give 3 rows: items 0 and 3, then 1 and 4, then 2 alone.
    const std::size_t rows = left_column_length(items.size());
    for (std::size_t row = 0; row < rows; ++row) {
        // The label appears on the first row only; later rows get blanks of the same width so the
        // entries line up.
        std::string line = padded(row == 0 ? label : "", label.size());
        line += padded(entry(items[row]), block + gap);
        if (row + rows < items.size()) line += entry(items[row + rows]);
        end_line(out, line);
    }
}

std::string band_entry(const sheet_band& band) { return band.number + "  " + band.low + " - " + band.high; }

// channel_block is the length of channel_header, and channel_entry pads each field to its column
// in that header.
constexpr std::size_t channel_block = 35;
constexpr std::size_t channel_gap = 5;
constexpr const char* channel_header = "Ch.  Receive   Send      Mode Power";

std::string channel_entry(const sheet_channel& channel) {
    return channel.number + "  " + padded(channel.rev, 8) + "  " + padded(channel.send, 8) + "  " +
           padded(channel.mode, 4) + " " + channel.power;
}

}  // namespace

// Each section is followed by an empty line; label_width aligns "Call channel:", "Send ranges:"
// and "Channels:".
std::string channel_sheet_text(const sheet_title& title, const sheet_tables& tables) {
    constexpr std::size_t label_width = 15;
    std::string out;
    end_line(out, title_line(title));
    out += '\n';

    const std::vector<sheet_channel> call = call_in_use(tables);
    std::string line = padded("Call channel:", label_width);
    if (call.empty()) {
        line += "none";
    } else {
        const sheet_channel& c = call.front();
        line += "receive " + c.rev + "  send " + c.send + "  " + c.mode + "  " + c.power;
    }
    end_line(out, line);
    out += '\n';

    const std::vector<sheet_band> bands = bands_in_use(tables);
    if (bands.empty())
        end_line(out, padded("Send ranges:", label_width) + "none");
    else
        two_columns(out, padded("Send ranges:", label_width), bands, 24, 6, band_entry);
    out += '\n';

    const std::vector<sheet_channel> channels = channels_in_use(tables);
    if (channels.empty()) {
        end_line(out, padded("Channels:", label_width) + "none in use");
        return out;
    }
    // A right half exists only from two channels on (one channel gives one row and no right
    // entry), so the header is repeated only then.
    const bool two = channels.size() > 1;
    end_line(out, padded(channel_header, channel_block + channel_gap) + (two ? channel_header : ""));
    // An empty label has width 0, so channel rows start at the left margin under the header.
    two_columns(out, "", channels, channel_block, channel_gap, channel_entry);
    return out;
}

// ---- HTML ------------------------------------------------------------------------

namespace {

// Text made safe for the page: valid UTF-8 without control characters, and
// every character that means something in HTML written as an entity.
std::string html_text(std::string_view text) {
    std::string out;
    // Made printable first, then escaped, so the entities written here are never changed
    // afterwards.
    for (const char c : printable_on_terminal(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Sized so that the title, the call channel beside the send ranges and 50
// lines of channels take about 240 mm: within the 259 mm that Letter leaves
// between margins of 10 mm, and A4 more. Each list is one table of two
// halves side by side, which every browser lays out alike.
constexpr const char* page_style =
    "@page { size: auto; margin: 10mm; }\n"
    "html { background: #fff; color: #000; }\n"
    "body { margin: 0; font: 9pt/1.2 sans-serif; }\n"
    "header { display: flex; justify-content: space-between; align-items: baseline;\n"
    "  border-bottom: 0.75pt solid #000; margin-bottom: 2mm; }\n"
    "h1 { font-size: 11pt; margin: 0 4mm 0 0; overflow-wrap: anywhere; }\n"
    "header p { margin: 0; white-space: nowrap; }\n"
    "h2 { font-size: 9pt; margin: 0 0 0.5mm; }\n"
    "p.none { margin: 0; font-style: italic; }\n"
    ".top { display: flex; align-items: flex-start; margin-bottom: 3mm; }\n"
    ".top section { margin-right: 10mm; }\n"
    "table { border-collapse: collapse; break-inside: avoid; page-break-inside: avoid; }\n"
    "th, td { padding: 0 3mm 0 0; text-align: left; white-space: nowrap; }\n"
    "th { border-bottom: 0.5pt solid #000; }\n"
    "td { font-family: monospace, monospace; font-size: 9pt; }\n"
    ".half { padding-left: 7mm; }\n"
    "tbody tr:nth-child(5n) td { border-bottom: 0.5pt solid #999; }\n";

// The half class gives the first cell of the right half its left padding in page_style, which
// separates the two halves.
void cell(std::string& out, const char* tag, std::string_view text, bool starts_half) {
    out += std::string("<") + tag + (starts_half ? " class=\"half\">" : ">") + html_text(text) + "</" + tag + ">";
}

// One table row: cells of the left half, then of the right when there is
// one.
void cells(std::string& out, const char* tag, const std::vector<std::string>& left,
           const std::vector<std::string>& right = {}) {
    out += "<tr>";
    for (const std::string& text : left) cell(out, tag, text, false);
    // Only the first right-hand cell is marked, so the gap appears once per row.
    for (std::size_t i = 0; i < right.size(); ++i) cell(out, tag, right[i], i == 0);
    out += "</tr>\n";
}

std::vector<std::string> fields(const sheet_channel& c) { return {c.number, c.rev, c.send, c.mode, c.power}; }
std::vector<std::string> fields(const sheet_band& b) { return {b.number, b.low, b.high}; }

// A list in two halves side by side, the first read downwards first.
template <typename Item>
void two_halves(std::string& out, const std::vector<std::string>& header, const std::vector<Item>& items) {
    const std::size_t rows = left_column_length(items.size());
    out += "<table>\n<thead>";
    // The header is doubled only when a right half exists, as in the text sheet.
    cells(out, "th", header, items.size() > 1 ? header : std::vector<std::string>{});
    out += "</thead>\n<tbody>\n";
    for (std::size_t row = 0; row < rows; ++row) {
        const bool right = row + rows < items.size();
        // Every fifth body row gets a grey rule from the nth-child(5n) style, to make long lists
        // easier to follow.
        cells(out, "td", fields(items[row]), right ? fields(items[row + rows]) : std::vector<std::string>{});
    }
    out += "</tbody>\n</table>\n";
}

}  // namespace

std::string channel_sheet_html(const sheet_title& title, const sheet_tables& tables) {
    // Escaped once and used in both the page title and the h1.
    const std::string name = html_text(title.name);
    std::string out =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<title>QM-358 channels: " + name + "</title>\n"
        "<style>\n" + page_style + "</style>\n"
        "</head>\n"
        "<body>\n"
        "<header><h1>QM-358 channels: " + name + "</h1><p>" + html_text(title.date) + "</p></header>\n"
        "<div class=\"top\">\n"
        "<section>\n<h2>Call channel</h2>\n";
    // The call channel gets a one-row table of its own with no number column; only the first call
    // row is shown.
    const std::vector<sheet_channel> call = call_in_use(tables);
    if (call.empty()) {
        out += "<p class=\"none\">none</p>\n";
    } else {
        const sheet_channel& c = call.front();
        out += "<table>\n<thead>";
        cells(out, "th", {"Receive", "Send", "Mode", "Power"});
        out += "</thead>\n<tbody>\n";
        cells(out, "td", {c.rev, c.send, c.mode, c.power});
        out += "</tbody>\n</table>\n";
    }
    out += "</section>\n<section>\n<h2>Send ranges</h2>\n";
    const std::vector<sheet_band> bands = bands_in_use(tables);
    if (bands.empty())
        out += "<p class=\"none\">none</p>\n";
    else
        two_halves(out, {"Band", "Low edge", "High edge"}, bands);
    // The call channel and the send ranges share the flex div "top" and stand side by side above
    // the channel list.
    out += "</section>\n</div>\n<section>\n<h2>Channels</h2>\n";
    const std::vector<sheet_channel> channels = channels_in_use(tables);
    if (channels.empty())
        out += "<p class=\"none\">none in use</p>\n";
    else
        two_halves(out, {"Ch.", "Receive", "Send", "Mode", "Power"}, channels);
    out += "</section>\n</body>\n</html>\n";
    return out;
}

}  // namespace eep
