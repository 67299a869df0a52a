// Reading the screen back, for tests that assert on what a panel shows:
// the live screen, or a photograph of it (recorders.h) taken while the
// program waited for a key.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/video.h"

namespace eep::test {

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

// n characters of row y from column x, of a photograph or of the live
// screen; fewer where the row ends first.
inline std::string text(const screen_cells& cells, int y, int x, int n) {
    std::string s;
    for (int i = x; i < x + n && i < screen_columns; ++i) s += static_cast<char>(cells[y * screen_columns + i].ch);
    return s;
}
inline std::string text(int y, int x, int n) { return text(video_buffer, y, x, n); }
// The whole of row y of a photograph.
inline std::string row_text(const screen_cells& cells, int y) { return text(cells, y, 0, screen_columns); }

// The same cells as one letter each for their attributes, as the fixture's
// letter_of names them.
template <typename LetterOf>
std::string attr_letters(const screen_cells& cells, int y, int x, int n, LetterOf letter_of) {
    std::string s;
    for (int i = x; i < x + n && i < screen_columns; ++i) s += letter_of(cells[y * screen_columns + i].attr);
    return s;
}

// True when some row shows the text.
inline bool shows(const screen_cells& cells, std::string_view wanted) {
    for (int y = 0; y < screen_rows; ++y)
        if (text(cells, y, 0, screen_columns).find(wanted) != std::string::npos) return true;
    return false;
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

}  // namespace eep::test
