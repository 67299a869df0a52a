// Link splitting on arbitrary link texts and page names. The first input
// byte picks the current chapter's length; the rest is the link text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "help/help.h"
#include "help/misc_help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using eep::fuzz::check;
    std::string_view input = eep::fuzz::bytes(data, size);
    if (input.empty()) return 0;
    const std::size_t chapter_length = static_cast<unsigned char>(input[0]) % 32;
    input.remove_prefix(1);
    const std::string_view current_chapter = input.substr(0, chapter_length);
    const std::string_view link = input;

    // Against a file named in every way a link can lack parts.
    static const char* const current_files[] = {"", "C:\\EEP\\QELMR358.HLP", "HYPE.HLP", "X:", "\\"};
    static const char* const help_files[] = {"", "C:\\EEP\\QELMR358.HLP", "A.B.C", "\\\\"};
    for (const char* help : help_files) {
        eep::help_file = help;
        for (const char* current_file : current_files) {
            std::string file, chapter, search;
            eep::split_hypertext_link(link, file, chapter, search, current_file, current_chapter);
            check(file.size() <= eep::help_path_max, "file cut to its limit");
            check(chapter.size() <= eep::help_chapter_max, "chapter cut to its limit");
            check(search.size() <= eep::help_search_max, "search cut to its limit");
        }
    }
    return 0;
}
