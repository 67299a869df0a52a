// The channel sheet of eep --print, as operators tape it to the radio: the
// call channel, the send ranges and the channels in use (blank rows left
// out), under a title line with the file's name and date. Plain text for a
// printer, or one self-contained HTML page.
#pragma once

#include <array>
#include <string>

#include "tables/channel_table.h"

namespace eep {

struct sheet_title {
    std::string name;  // the table file's name, as it comes (made safe here)
    std::string date;  // "saved 2026-12-12 16:30"
};

// The tables a sheet shows.
struct sheet_tables {
    const std::array<std::string, call_count>& call;
    const std::array<std::string, band_count>& bands;
    const std::array<std::string, channel_count>& channels;
};

// The width of the text sheet, the usual printer line.
inline constexpr std::size_t sheet_width = 80;

// Lines of at most sheet_width bytes, LF-ended: the title (a name too long
// for it keeps its end, after "..."), then the call channel, the send
// ranges and the channels, these two in two columns read downwards; 100
// channels fill 61 lines, one printer page. No control characters.
std::string channel_sheet_text(const sheet_title& title, const sheet_tables& tables);

// A whole HTML page with its own style sheet and nothing fetched from
// elsewhere, no scripts; laid out to print 100 channels on one A4 or Letter
// page. Every text from outside is escaped.
std::string channel_sheet_html(const sheet_title& title, const sheet_tables& tables);

}  // namespace eep
