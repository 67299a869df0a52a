// Chapter lookup and page rendering on an arbitrary help file: every
// chapter whose heading the file holds is looked up (with and without a
// search text) and drawn from its first, middle and last line; the links the
// page shows are split and looked up in turn, as the viewer follows them.
// Lines of any length and markup cut off anywhere are the point.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cua/screen.h"
#include "fuzz_support.h"
#include "help/help.h"
#include "help/misc_help.h"
#include "help/put_help.h"

namespace {

using eep::fuzz::check;

constexpr std::size_t most_chapters = 6;
constexpr std::size_t most_links = 4;

const eep::fuzz::scratch_dir& scratch() {
    static const eep::fuzz::scratch_dir dir;
    return dir;
}

// A headless screen and a set of global definitions, short and long.
void set_up_once() {
    static const bool done = [] {
        eep::init_tcua(0, 0);
        eep::help_global_file = scratch().write(
            "HELP.GLB", "NAME,S,QM-358\r\nEMPTY,S,\r\nLONG,S," + std::string(300, 'L') +
                            "\r\nX,,missing type\r\n,S,no name\r\nCOMMA,,,S,,,value,with,commas\r\n");
        eep::load_help_global_file();
        return true;
    }();
    (void)done;
}

// The names of the chapters the file's headings open, as the lookup reads
// them: a form feed at the start of a line, the name up to a space.
std::vector<std::string> chapter_names(const std::string& path) {
    std::vector<std::string> names;
    eep::help_stream stream;
    if (!eep::open_help_file(path, stream)) return names;
    while (names.size() < most_chapters) {
        const std::optional<std::string> line = eep::read_help_line(stream);
        if (!line) break;
        if (line->empty() || (*line)[0] != '\f') continue;
        const std::string_view rest = std::string_view(*line).substr(1);
        names.emplace_back(rest.substr(0, rest.find(' ')));
    }
    return names;
}

void draw(const std::string& path, long offset, int lines, int top, std::string_view search) {
    eep::put_help(path, offset, lines, top);
    check(eep::help_row >= 2 && eep::help_row <= 23, "the page stays within its rows");
    for (const eep::link_node* node = eep::start_link; node != nullptr; node = node->next) {
        check(node->row >= 2 && node->row <= 22, "a link stands on a page row");
        check(node->col >= 1 && node->col <= 79, "a link stands on a page column");
        check(node->width >= 1, "a link covers a column at least");
    }
    for (int row = 2; row <= 22; ++row) eep::highlight_search_text(row, search);
    // The focus moves of the viewer over this page's links.
    for (const eep::link_node* node = eep::start_link; node != nullptr; node = node->next) {
        check(eep::find_link_node(node->row, node->col) != nullptr, "a link is found where it stands");
        eep::find_link_node_below(node->row, node->col);
        eep::find_link_node_above(node->row, node->col);
        if (node->quick_key != 0) check(eep::quick_key_link_node(node->quick_key) != nullptr, "a quick key finds a link");
    }
    eep::position_link_node(22, 78);
}

// Looks the chapter up and draws it; 1 when it was found.
int show(const std::string& path, std::string_view chapter, std::string_view search) {
    std::string title = "unchanged";
    long offset = -1;
    int lines = -1;
    std::optional<int> search_line;
    const int found = eep::get_help_info(path, chapter, search, title, offset, lines, search_line);
    check(found >= -1 && found <= 1, "lookup result");
    if (found != 1) return found;
    check(title.size() <= eep::help_title_max, "title cut to its limit");
    check(offset >= 0 && lines >= 0, "a chapter has a place and a length");
    check(!search_line || (*search_line >= 0 && *search_line < lines), "the search hit lies in the chapter");
    if (lines == 0) {
        draw(path, offset, lines, 0, search);
        return 1;
    }
    for (const int top : {0, lines / 2, lines - 1}) draw(path, offset, lines, top, search);
    if (search_line) draw(path, offset, lines, *search_line, search);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    const std::string path = scratch().write("FUZZ.HLP", eep::fuzz::bytes(data, size));
    eep::help_file = path;

    // A name no heading has, and the empty name, which any heading's form
    // feed followed by a blank or the line end opens.
    show(path, "NOWHERE", "");
    show(path, "", "");
    for (const std::string& chapter : chapter_names(path)) {
        if (show(path, chapter, "") != 1) continue;
        show(path, chapter, chapter.substr(0, 3));
        show(path, chapter, "e");

        // Follow the page's links as the viewer would, within this file.
        std::vector<std::string> targets;
        for (const eep::link_node* node = eep::start_link; node != nullptr && targets.size() < most_links;
             node = node->next)
            targets.push_back(node->target);
        for (const std::string& target : targets) {
            std::string file, next_chapter, search;
            eep::split_hypertext_link(target, file, next_chapter, search, path, chapter);
            show(path, next_chapter, search);
        }
    }
    eep::destroy_link_chain(eep::start_link);
    eep::start_link = eep::end_link = nullptr;
    return 0;
}
