/*
 * Filters outside text through a strict UTF-8 decoder. Both functions advance by the decoded
 * length, or by one byte when the bytes are not UTF-8, so each bad byte yields one '?' and
 * decoding starts again at the next byte. printable_on_terminal copies the bytes of each accepted
 * character unchanged, while printable_on_screen turns each into a single code page 437 byte.
 */
#include "platform/safe_text.h"

#include <optional>

#include "platform/cp437.h"

namespace eep {

namespace {

struct decoded {
    char32_t code_point;
    std::size_t length;  // bytes taken; 0 when the bytes are not UTF-8
};

// The character at the start of text, strictly: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
decoded decode_utf8(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // Every ASCII byte, control characters included, is taken here; the callers filter them.
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // Continuation bytes (0x80–0xBF) and leads from 0xF8 up fall to the final else and are
    // rejected.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    // A sequence cut off by the end of the text.
    if (text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // C0 80 decodes to 0, below 0x80, so the overlong form is rejected; ED A0 80 decodes to
    // 0xD800, a surrogate.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
    return {value, length};
}

// C0 controls, DEL and the C1 range 0x80–0x9F.
bool is_control(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0); }

}  // namespace

std::string printable_on_terminal(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const decoded character = decode_utf8(text);
        const std::size_t taken = character.length == 0 ? 1 : character.length;
        if (character.length == 0 || is_control(character.code_point)) {
            shown += '?';
        } else {
            shown += text.substr(0, taken);
        }
        text.remove_prefix(taken);
    }
    return shown;
}

std::string printable_on_screen(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const decoded character = decode_utf8(text);
        std::optional<std::uint8_t> glyph;
        if (character.length != 0 && !is_control(character.code_point)) {
            // ASCII keeps its own byte; above it, unicode_to_cp437 may find no glyph, which
            // becomes '?'.
            glyph = character.code_point < 0x80 ? static_cast<std::uint8_t>(character.code_point)
                                                : unicode_to_cp437(character.code_point);
        }
        shown += glyph ? static_cast<char>(*glyph) : '?';
        text.remove_prefix(character.length == 0 ? 1 : character.length);
    }
    return shown;
}

}  // namespace eep
