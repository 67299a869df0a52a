// Code page 437, the character set of every row, label and help text, and
// its conversion to what a terminal can show.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace eep {

// The UTF-8 glyph of a code: 0x00 shows as a blank, 0x01-0x1F and 0x7F as
// their picture glyphs, never as control characters.
std::string_view cp437_to_utf8(std::uint8_t code);

// A printable ASCII stand-in for terminals without UTF-8.
char cp437_to_ascii(std::uint8_t code);

// The code whose glyph is this Unicode code point, if there is one; used for
// typed text.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace eep
