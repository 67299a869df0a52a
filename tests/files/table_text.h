// Table file texts for the tests, written out byte for byte so that a slip in
// the program's own constants shows up as a failure.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/fresh_state.h"
#include "tables/channel_table.h"

namespace eep::test {

inline const std::string call_header = " Rev_Frq  \xB3 Send_Frq \xB3 MODE  \xB3 POWER";
inline const std::string band_header = "Channel \xB3 Low_Edge \xB3 High_Edge";
inline const std::string channel_header = "Channel \xB3 Rev_Frq  \xB3 Send_Frq \xB3 MODE  \xB3 POWER";

// Each line followed by the given line end.
inline std::string join(std::initializer_list<std::string_view> lines, std::string_view end = "\n") {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// A well-formed file with the given rows in each section, LF line ends.
// With no call and band rows the first channel row is line 8.
inline std::string table_text(std::initializer_list<std::string_view> call_rows,
                              std::initializer_list<std::string_view> band_rows,
                              std::initializer_list<std::string_view> channel_rows) {
    std::string text = join({"QM-358", "", call_header});
    text += join(call_rows);
    text += join({"", band_header});
    text += join(band_rows);
    text += join({"", channel_header});
    text += join(channel_rows);
    return text;
}

inline bool tables_are_blank() {
    for (int i = 0; i < channel_count; ++i) {
        if (channel_list[static_cast<std::size_t>(i)] != blank_channel_row(i)) return false;
    }
    for (int i = 0; i < band_count; ++i) {
        if (band_list[static_cast<std::size_t>(i)] != blank_band_row(i)) return false;
    }
    return call_list[0] == blank_call_row();
}

}  // namespace eep::test
