// Keys as a test types them: the codes the program's own key decoder gives
// for the bytes a terminal sends, so that a test pressing Alt-X presses what
// a user's Alt-X becomes, never a number copied by hand. The keys without a
// character (F1, the arrows) are the key:: names of platform/keyboard.h.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace eep::test {

// The one key that the bytes decode to.
inline key_code key_from(std::string_view bytes) {
    key_decoder decoder;
    std::vector<input_key> keys = decoder.feed(bytes, 0);
    for (const input_key& key : decoder.poll(1000)) keys.push_back(key);  // a lone Esc waits for the delay
    if (keys.size() != 1) throw std::invalid_argument("key_from: the bytes are not one key");
    return keys.front().code;
}

// A character typed: 'y' is 0x1579, 'Y' 0x1559, '1' 0x0231.
inline key_code typed(char c) { return key_from(std::string(1, c)); }
// Alt with a letter or digit (Esc and the character): Alt-Y is 0x1500.
inline key_code alt(char c) { return key_from(std::string{'\x1b', c}); }
// Ctrl with a letter: Ctrl-C is 0x2E03.
inline key_code ctrl(char letter) { return key_from(std::string(1, static_cast<char>(letter & 0x1F))); }

// The keys that type the text, one a character.
inline std::vector<key_code> typing(std::string_view text) {
    std::vector<key_code> keys;
    for (char c : text) keys.push_back(typed(c));
    return keys;
}

}  // namespace eep::test
