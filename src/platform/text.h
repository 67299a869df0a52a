// Small text helpers the whole program shares. Letters and digits are ASCII
// alone, whatever the locale: the program's texts are code page 437 bytes,
// whose upper half no case rule may touch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eep {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
// True when no character is anything but a digit (so also for "").
constexpr bool all_digits(std::string_view text) {
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The same for a character held in an int, as readers deal them out: a
// byte from 0 to 255, or a negative end mark, which stays as it is.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

inline std::string upper_case(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = upper(c);
    return result;
}
inline std::string lower_case(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = lower(c);
    return result;
}

constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}
constexpr bool begins_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_ignoring_case(text.substr(0, prefix.size()), prefix);
}
constexpr bool ends_ignoring_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && same_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// The text without the blanks at either end; a view into text.
constexpr std::string_view trimmed(std::string_view text, std::string_view blanks = " ") {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text cut to width characters.
inline std::string cut_to(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// The text, or where it is longer than room, "..." and its end, room
// characters in all: the end of a path tells most.
inline std::string shortened_at_start(std::string_view text, std::size_t room) {
    constexpr std::string_view ellipsis = "...";
    if (text.size() <= room || room <= ellipsis.size()) return std::string(text);
    return std::string(ellipsis) + std::string(text.substr(text.size() - (room - ellipsis.size())));
}

}  // namespace eep
