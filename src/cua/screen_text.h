// Reading the screen back as text, for tests that assert on what a panel
// shows row by row.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/video.h"

namespace eep {

// The 80 character codes of row y as bytes, exactly as stored (code page
// 437; a cell holding 0 gives '\0'). Empty for a row off the screen.
inline std::string screen_row_text(int y) {
    std::string row;
    if (y < 0 || y >= screen_rows) return row;
    row.reserve(screen_columns);
    for (int x = 0; x < screen_columns; ++x) row.push_back(static_cast<char>(video_buffer[y * screen_columns + x].ch));
    return row;
}

// The attribute of cell (y, x); 0 off the screen.
inline std::uint8_t screen_attr(int y, int x) {
    if (y < 0 || y >= screen_rows || x < 0 || x >= screen_columns) return 0;
    return video_buffer[y * screen_columns + x].attr;
}

// Every cell alike, character and attribute.
inline bool same_screen(const screen_cells& a, const screen_cells& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    return true;
}

// A picture written with the glyphs the toolkit draws (frames, scroll bar
// parts), turned into the code page 437 bytes that screen_row_text gives,
// so that a test can show the expected row as it looks. Plain ASCII passes
// through; a glyph missing from the table throws.
inline std::string cp437(std::string_view picture) {
    static constexpr std::pair<std::string_view, char> glyphs[] = {
        {"─", '\xC4'}, {"│", '\xB3'}, {"┌", '\xDA'}, {"┐", '\xBF'}, {"└", '\xC0'}, {"┘", '\xD9'},
        {"═", '\xCD'}, {"║", '\xBA'}, {"╔", '\xC9'}, {"╗", '\xBB'}, {"╚", '\xC8'}, {"╝", '\xBC'},
        {"╖", '\xB7'}, {"╘", '\xD4'}, {"░", '\xB0'}, {"▒", '\xB1'}, {"▓", '\xB2'}, {"█", '\xDB'},
        {"↑", '\x18'}, {"↓", '\x19'}, {"→", '\x1A'}, {"←", '\x1B'}, {"■", '\xFE'}, {"·", '\xFA'},
        {"►", '\x10'}, {"◄", '\x11'}, {"▲", '\x1E'}, {"▼", '\x1F'}, {"√", '\xFB'},
    };
    std::string bytes;
    while (!picture.empty()) {
        if (static_cast<unsigned char>(picture.front()) < 0x80) {
            bytes.push_back(picture.front());
            picture.remove_prefix(1);
            continue;
        }
        bool found = false;
        for (const auto& [glyph, code] : glyphs) {
            if (picture.substr(0, glyph.size()) == glyph) {
                bytes.push_back(code);
                picture.remove_prefix(glyph.size());
                found = true;
                break;
            }
        }
        if (!found) throw std::invalid_argument("cp437: no code for a glyph in the picture");
    }
    return bytes;
}

}  // namespace eep
