// The command line run in the test's own process, as main() runs it for an
// option: its exit status and what it wrote on each stream.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace eep::test {

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// eep with the words after the program name.
inline run_result run(std::vector<std::string> words) {
    words.insert(words.begin(), "eep");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    const int status = run_command_line(static_cast<int>(words.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

}  // namespace eep::test
