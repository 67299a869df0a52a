/*
 * Checks the code page 437 mapping both ways. Each code from 1 to 255 must become one printable
 * UTF-8 code point that `unicode_to_cp437` maps back to the same code, and a table pins selected
 * glyphs. `cp437_to_ascii` must give printable ASCII for every byte. Characters with no glyph, or
 * typed as control codes, must get no code.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace eep {
namespace {

// Decodes a UTF-8 string of one to three bytes into its code point and returns 0xFFFFFFFF for any
// other length or for a lone byte with the high bit set. Continuation bytes are masked, not
// checked. Example: "Ç" is C3 87, giving ((0xC3 & 0x1F) << 6) | (0x87 & 0x3F) = (3 << 6) | 7 =
// 0xC7.
char32_t single_code_point(std::string_view utf8) {
    // Going through unsigned char first keeps bytes of 0x80 and above from sign-extending into
    // huge char32_t values.
    auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    switch (utf8.size()) {
    case 1: return b(0) < 0x80 ? b(0) : 0xFFFFFFFF;
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return 0xFFFFFFFF;
    }
}

// C0 controls below space, DEL, and the C1 range 0x80 to 0x9F.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

TEST(Cp437, EveryCodeIsOnePrintableGlyphThatMapsBack) {
    std::set<char32_t> seen;
    // Code 0 is left out of the loop because it maps to a space, the same glyph as 0x20, which
    // would trip the uniqueness check; it is checked on its own after the loop.
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        char32_t glyph = single_code_point(cp437_to_utf8(static_cast<std::uint8_t>(code)));
        ASSERT_NE(glyph, 0xFFFFFFFF) << "not a single code point";
        EXPECT_FALSE(is_control(glyph));
        // `insert` reports `false` in `.second` when the glyph is already in the set, so every
        // glyph must come from exactly one code.
        EXPECT_TRUE(seen.insert(glyph).second) << "two codes share a glyph";
        EXPECT_EQ(unicode_to_cp437(glyph), std::optional<std::uint8_t>(code));
    }
    EXPECT_EQ(cp437_to_utf8(0x00), " ");
}

TEST(Cp437, KnownGlyphs) {
    const std::pair<std::uint8_t, std::string_view> table[] = {
        {0x01, "☺"}, {0x1B, "←"}, {0x18, "↑"}, {0x19, "↓"}, {0x7F, "⌂"}, {0x41, "A"},
        {0x80, "Ç"}, {0xB0, "░"}, {0xB2, "▓"}, {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"},
        {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"}, {0xC9, "╔"}, {0xCD, "═"}, {0xBC, "╝"},
        {0xB7, "╖"}, {0xD4, "╘"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"}, {0xE1, "ß"},
        {0xE6, "µ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    // `int(code)` makes the failure message print the number rather than a raw byte.
    for (const auto& [code, glyph] : table) EXPECT_EQ(cp437_to_utf8(code), glyph) << int(code);
}

TEST(Cp437, AsciiStandInsArePrintableAndKeepAsciiAsItIs) {
    for (int code = 0; code < 256; ++code) {
        char c = cp437_to_ascii(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << code;
        if (code >= 0x20 && code <= 0x7E) {
            EXPECT_EQ(c, code);
        }
    }
    const std::pair<std::uint8_t, char> lines[] = {
        {0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xC5, '+'}, {0xBA, '|'}, {0xCD, '='},
        {0xB0, ':'}, {0xB2, '#'}, {0xDB, '#'}, {0x1B, '<'}, {0x18, '^'}, {0x82, 'e'}, {0x00, ' '},
    };
    for (const auto& [code, c] : lines) EXPECT_EQ(cp437_to_ascii(code), c) << int(code);
}

TEST(Cp437, TypedTextWithoutAGlyphOrAsAControlCodeHasNoCode) {
    EXPECT_EQ(unicode_to_cp437(U' '), std::optional<std::uint8_t>(0x20));
    EXPECT_EQ(unicode_to_cp437(U'é'), std::optional<std::uint8_t>(0x82));
    EXPECT_EQ(unicode_to_cp437(U'β'), std::optional<std::uint8_t>(0xE1));
    for (char32_t none : {U'\x1b', U'\0', U'\x7f', U'\u20AC', U'\u4E00', U'\U0001F600'})
        EXPECT_EQ(unicode_to_cp437(none), std::nullopt) << static_cast<unsigned>(none);
}

}  // namespace
}  // namespace eep
