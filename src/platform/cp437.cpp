#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace eep {

namespace {

// The glyph of every code, in code order, sixteen to a line. Code 0x00 is a
// blank; the control codes show the pictures the PC screen gave them.
constexpr std::array<std::string_view, 256> glyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// ASCII stand-ins for the codes outside 0x20-0x7E, in code order: pictures
// become their nearest shape, accented letters their base letter, lines
// - | + (double horizontals =), shades : and #, so frames and scroll bars
// stay readable.
constexpr std::string_view low_ascii = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr std::string_view high_ascii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ":##|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_##-"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

static_assert(low_ascii.size() == 0x20);
static_assert(high_ascii.size() == 0x80);

char32_t decode_utf8(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    char32_t first = byte(0);
    if (first < 0x80) return first;
    if (first < 0xE0) return ((first & 0x1F) << 6) | (byte(1) & 0x3F);
    if (first < 0xF0) return ((first & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return ((first & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

using reverse_entry = std::pair<char32_t, std::uint8_t>;

// Code points sorted for lookup. Code 0x00 and the space share a glyph; the
// space wins, since that is what a typed space means.
const std::array<reverse_entry, 255>& reverse_table() {
    static const std::array<reverse_entry, 255> table = [] {
        std::array<reverse_entry, 255> entries{};
        for (int code = 1; code < 256; ++code)
            entries[code - 1] = {decode_utf8(glyphs[code]), static_cast<std::uint8_t>(code)};
        std::sort(entries.begin(), entries.end());
        return entries;
    }();
    return table;
}

// Look-alikes that keyboards and input methods produce for CP437 glyphs.
std::optional<std::uint8_t> alias(char32_t code_point) {
    switch (code_point) {
    case U'\u03B2': return 0xE1;  // Greek beta typed for ß
    case U'\u03BC': return 0xE6;  // Greek mu for the micro sign
    case U'\u2126': return 0xEA;  // ohm sign for omega
    case U'\u2208': return 0xEE;  // element-of for epsilon
    default: return std::nullopt;
    }
}

}  // namespace

std::string_view cp437_to_utf8(std::uint8_t code) { return glyphs[code]; }

char cp437_to_ascii(std::uint8_t code) {
    if (code < 0x20) return low_ascii[code];
    if (code < 0x7F) return static_cast<char>(code);
    if (code == 0x7F) return '^';
    return high_ascii[code - 0x80];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point) {
    // A control code typed or pasted is never a glyph.
    if (code_point < 0x20 || code_point == 0x7F) return std::nullopt;
    const auto& table = reverse_table();
    auto found = std::lower_bound(table.begin(), table.end(), reverse_entry{code_point, 0});
    if (found != table.end() && found->first == code_point) return found->second;
    return alias(code_point);
}

}  // namespace eep
