// Names for the cases of parameterised tests, so that test lists and results
// show what each case is instead of the bytes of its parameter.
#pragma once

#include <string>
#include <string_view>

namespace eep::test {

// A description as a test name, which may hold only letters, digits and
// '_': every run of other characters becomes one '_' ("case is ignored" is
// case_is_ignored, "100 w" 100_w). An empty description is "empty".
inline std::string case_name(std::string_view description) {
    std::string name;
    for (char c : description) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (kept)
            name += c;
        else if (name.empty() || name.back() != '_')
            name += '_';
    }
    return name.empty() ? "empty" : name;
}

}  // namespace eep::test
