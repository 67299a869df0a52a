// Memory images written out by hand, byte by byte, from the radio's memory
// map, so that the codec and the simulator are held to the map and not to
// the offsets of radio/image_codec.h: a wrong offset there would otherwise
// pass every test and write a wrong image to a radio.
//
// A file tests/radio/golden/NAME.hex lists the bytes of one 2048-byte image
// that are not zero, a run per line: a decimal offset, a colon, then the
// bytes from that offset on as two hex digits each. '#' starts a comment.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "radio/image_codec.h"

namespace eep::test {

// The image NAME.hex describes; nothing, with a test failure, when the file
// is missing or malformed (a byte out of the image, or listed twice).
inline std::optional<memory_image> golden_image(std::string_view name) {
    const std::string path = std::string(EEP_SOURCE_DIR) + "/tests/radio/golden/" + std::string(name) + ".hex";
    std::ifstream file(path);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return std::nullopt;
    }
    memory_image image{};
    std::array<bool, image_size> listed{};
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::size_t offset = 0;
        char colon = 0;
        if (!(words >> offset)) continue;  // a comment or an empty line
        const auto bad = [&](const char* why) {
            ADD_FAILURE() << path << ":" << number << ": " << why;
            return std::nullopt;
        };
        if (!(words >> colon) || colon != ':') return bad("expected OFFSET: BYTES");
        std::string byte;
        for (; words >> byte; ++offset) {
            unsigned value = 0;
            int used = 0;
            if (byte.size() != 2 || std::sscanf(byte.c_str(), "%2x%n", &value, &used) != 1 || used != 2)
                return bad("a byte is two hex digits");
            if (offset >= image_size) return bad("a byte past the end of the image");
            if (listed[offset]) return bad("a byte listed twice");
            listed[offset] = true;
            image[offset] = static_cast<std::uint8_t>(value);
        }
    }
    return image;
}

// The bytes in which two images differ, "560: 00, want 80" a line; empty
// when they are the same.
inline std::string image_differences(const memory_image& got, const memory_image& want) {
    std::string text;
    for (std::size_t i = 0; i < image_size; ++i) {
        if (got[i] == want[i]) continue;
        char line[32];
        std::snprintf(line, sizeof line, "%zu: %02X, want %02X\n", i, got[i], want[i]);
        text += line;
    }
    return text;
}

}  // namespace eep::test
