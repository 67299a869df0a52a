// The help files shipped beside eep: every link in them leads to a chapter
// that is there (and to the search text it names), every chapter the
// program asks for on F1 or from its menus is there, every chapter can be
// reached from the contents, and every line fits the help page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cua/screen.h"
#include "help/help.h"
#include "help/misc_help.h"

namespace eep {
namespace {

const std::string share_dir = std::string(EEP_SOURCE_DIR) + "/share/";
const std::string app_help_file = share_dir + "QELMR358.HLP";
const std::string hype_help_file = share_dir + "HYPE.HLP";

// The page shows columns 1 to 78.
constexpr std::size_t page_width = 78;
constexpr char form_feed = '\x0C';

std::string upper_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// ---- What a line of chapter text shows ----

// The characters a chapter line puts on the page and the targets of its
// links, following the markup: "^" codes, "@" links, "@@" and "^^".
struct shown_line {
    std::string text;
    std::vector<std::string> targets;
};

class line_renderer {
public:
    explicit line_renderer(std::string_view line) : line_(line) {}

    shown_line run() {
        while (!at_end()) {
            const char c = take();
            if (c == '\t') {
                do shown_.text.push_back(' ');
                while (shown_.text.size() % 8 != 0);
            } else if (c == '^') {
                attribute_code();
            } else if (c == '@') {
                if (!link()) break;  // a target without "[" hides the rest of the line
            } else {
                shown_.text.push_back(c);
            }
        }
        return shown_;
    }

private:
    bool at_end() const { return pos_ >= line_.size(); }
    char take() { return line_[pos_++]; }

    // After "^": codes change the colour and show nothing, except "^^",
    // "^C" with two hex digits and "^G" references.
    void attribute_code() {
        if (at_end()) return;
        const char code = take();
        if (code == '^') {
            shown_.text.push_back('^');
        } else if (code == 'A' || code == 'C') {
            if (at_end() || !is_hex(take())) return;
            if (at_end() || !is_hex(take())) return;
            if (code == 'C') shown_.text.push_back('#');
        } else if (code == 'G') {
            global_reference();
        }
    }

    // No definitions file goes with the help files: a reference shows only
    // its filling to the width.
    void global_reference() {
        if (!at_end() && line_[pos_] == '-') ++pos_;
        std::size_t width = 0;
        while (!at_end() && std::isdigit(static_cast<unsigned char>(line_[pos_])) != 0)
            width = width * 10 + static_cast<std::size_t>(take() - '0');
        if (at_end() || line_[pos_] != '"') return;
        const std::size_t close = line_.find('"', pos_ + 1);
        if (close == std::string_view::npos) {
            pos_ = line_.size();
            return;
        }
        pos_ = close + 1;
        shown_.text.append(width, ' ');
    }

    // After "@": "@@" is an "@"; otherwise the target runs to "[" and the
    // shown text to "]". Returns false when the line has no "[" left.
    bool link() {
        if (!at_end() && line_[pos_] == '@') {
            ++pos_;
            shown_.text.push_back('@');
            return true;
        }
        const std::size_t open = line_.find('[', pos_);
        if (open == std::string_view::npos) return false;
        shown_.targets.emplace_back(line_.substr(pos_, open - pos_));
        pos_ = open + 1;
        if (!at_end() && line_[pos_] == '!') ++pos_;
        while (!at_end() && line_[pos_] != ']') {
            const char c = take();
            if (c == '^') {
                if (at_end()) break;
                const char code = take();
                if (code == '^') shown_.text.push_back('^');
                if (code == 'C' && pos_ + 1 < line_.size() && is_hex(line_[pos_]) && is_hex(line_[pos_ + 1])) {
                    pos_ += 2;
                    shown_.text.push_back('#');
                }
                if (code == 'G') global_reference();
            } else if (c == '@') {
                if (!at_end() && take() == '@') shown_.text.push_back('@');
            } else {
                shown_.text.push_back(c);
            }
        }
        if (!at_end()) ++pos_;  // the "]"
        return true;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
    shown_line shown_;
};

shown_line render(std::string_view line) { return line_renderer(line).run(); }

std::string trimmed_left(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// ---- A help file as chapters ----

struct chapter_text {
    std::string name;
    std::string title;
    std::vector<std::string> lines;
};

// The chapters of a help file in file order, read with the help system's
// own line reader.
std::vector<chapter_text> read_chapters(const std::string& path) {
    help_stream stream;
    EXPECT_TRUE(open_help_file(path, stream)) << path;
    std::vector<chapter_text> chapters;
    while (std::optional<std::string> line = read_help_line(stream)) {
        if (!line->empty() && (*line)[0] == form_feed) {
            const std::string heading = line->substr(1);
            const std::size_t space = heading.find(' ');
            chapters.push_back({heading.substr(0, space),
                                space == std::string::npos ? "" : heading.substr(space + 1), {}});
        } else if (!chapters.empty()) {
            chapters.back().lines.push_back(*line);
        }
    }
    return chapters;
}

const chapter_text* find_chapter(const std::vector<chapter_text>& chapters, std::string_view name) {
    for (const chapter_text& chapter : chapters)
        if (chapter.name == name) return &chapter;
    return nullptr;
}

// ---- Following a link as the viewer does ----

struct resolved_link {
    std::string file;
    std::string chapter;
    std::string search;
};

// The viewer resolves a link against the page that holds it and takes the
// file path in upper case.
resolved_link resolve(std::string_view link, std::string_view current_file, std::string_view current_chapter) {
    resolved_link resolved;
    split_hypertext_link(link, resolved.file, resolved.chapter, resolved.search, current_file, current_chapter);
    resolved.file = upper_case(resolved.file);
    return resolved;
}

struct lookup {
    int found = 0;
    int lines = 0;
    std::optional<int> search_line;
};

lookup look_up(const resolved_link& link) {
    lookup result;
    std::string title;
    long offset = 0;
    result.found = get_help_info(link.file, link.chapter, link.search, title, offset, result.lines, result.search_line);
    return result;
}

// Why following link from chapter `from` of file `from_file` would fail,
// or "" when it opens its chapter (at its search text).
std::string follow_failure(std::string_view link, const std::string& from_file, std::string_view from) {
    const resolved_link resolved = resolve(link, from_file, from);
    const lookup result = look_up(resolved);
    const std::string where = "\"" + std::string(link) + "\" (chapter " + resolved.chapter + " of " + resolved.file + ")";
    if (result.found == -1) return where + ": cannot open help file";
    if (result.found == 0) return where + ": chapter not found";
    if (!resolved.search.empty() && !result.search_line) return where + ": search string not found";
    return "";
}

class HelpFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_tcua(0, 0);
        saved_help_file_ = help_file;
        help_file = app_help_file;
    }
    void TearDown() override { help_file = saved_help_file_; }

private:
    std::string saved_help_file_;
};

const std::vector<std::string>& help_files() {
    static const std::vector<std::string> files = {app_help_file, hype_help_file};
    return files;
}

// ---- Every link resolves ----

TEST_F(HelpFilesTest, EveryLinkLeadsToAChapterAndItsSearchText) {
    for (const std::string& file : help_files()) {
        const std::string current_file = upper_case(file);
        for (const chapter_text& chapter : read_chapters(file)) {
            for (std::size_t n = 0; n < chapter.lines.size(); ++n) {
                for (const std::string& target : render(chapter.lines[n]).targets) {
                    EXPECT_EQ(follow_failure(target, current_file, chapter.name), "")
                        << file << ", chapter " << chapter.name << ", line " << n;
                }
            }
        }
    }
}

// The chapters and searches the program asks for: F1 in each panel, the
// Help menu's items, the help viewer's own keys, F1 on each item of the
// pull-down menus (menu name, "%", the item's text without its "|" marks)
// and F1 in the confirmation panel ("CONFIRM%" and the question).
struct program_request {
    const char* link;
    const char* asked_by;
};

constexpr program_request program_requests[] = {
    {"", "F1 in the channel list, the call channel and send range lists, history lists"},
    {"CHANNEL_EDIT", "F1 in the channel panel"},
    {"CALL_CHANNEL", "F1 in the call channel panel"},
    {"SEND_RANGE", "F1 in the send range panel"},
    {"COM_PORT", "F1 in the COM PORT panel"},
    {"USB_ADAPTERS", "F1 in the USB serial adapter panel"},
    {"FILE_PROMPT", "F1 in the file selection panel"},
    {"MENU", "F1 on the menu bar"},
    {"HYPE^*", "Help, Help on Help; F1 in the help viewer"},
    {"*", "Help, Table of Contents; F2 in the help viewer"},
    {"INDEX", "Help, Index; F3 in the help viewer"},
    {"FILE_MENU%New", "F1 on File, New"},
    {"FILE_MENU%Open...", "F1 on File, Open..."},
    {"FILE_MENU%Save", "F1 on File, Save"},
    {"FILE_MENU%Save as...", "F1 on File, Save as..."},
    {"FILE_MENU%Exit", "F1 on File, Exit"},
    {"RADIO_MENU%Read", "F1 on Radio, Read"},
    {"RADIO_MENU%Write", "F1 on Radio, Write"},
    {"OPTION_MENU%Com Port...", "F1 on Options, Com Port..."},
    {"OPTION_MENU%Call Channel...", "F1 on Options, Call Channel..."},
    {"OPTION_MENU%Send Range...", "F1 on Options, Send Range..."},
    {"HELP_MENU%Help on Help", "F1 on Help, Help on Help"},
    {"HELP_MENU%Table of Contents", "F1 on Help, Table of Contents"},
    {"HELP_MENU%Index", "F1 on Help, Index"},
    {"CONFIRM%Channel Table Not Saved.  Are You Sure?", "F1 in the unsaved-changes question"},
    {"CONFIRM%File Exists.  Overwrite?", "F1 in the overwrite question"},
    {"CONFIRM%Blank Channel?", "F1 in the blank channel question"},
    {"CONFIRM%Channel In Use.  Overwrite?", "F1 in the question before a paste replaces a row"},
    {"CONFIRM%Remove Channel?", "F1 in the question before Ctrl-Y takes a row out"},
};

TEST_F(HelpFilesTest, EveryChapterTheProgramAsksForIsThere) {
    for (const program_request& request : program_requests)
        EXPECT_EQ(follow_failure(request.link, help_file, "*"), "") << request.asked_by;
}

// F2 and F3 in the help on help stay in its own file.
TEST_F(HelpFilesTest, HelpOnHelpHasItsOwnContentsAndIndex) {
    const std::string hype = upper_case(hype_help_file);
    EXPECT_EQ(follow_failure("*", hype, "*"), "");
    EXPECT_EQ(follow_failure("INDEX", hype, "*"), "");
    EXPECT_EQ(resolve("HYPE^*", help_file, "*").file, hype);
}

// A menu item's or a question's help opens at the line that explains it,
// not at a passing mention: the first line holding the text begins with it.
TEST_F(HelpFilesTest, MenuItemsAndQuestionsOpenAtTheirOwnEntry) {
    const std::vector<chapter_text> chapters = read_chapters(app_help_file);
    for (const program_request& request : program_requests) {
        const resolved_link link = resolve(request.link, help_file, "*");
        if (link.search.empty()) continue;
        const lookup result = look_up(link);
        const chapter_text* chapter = find_chapter(chapters, link.chapter);
        if (!result.search_line || chapter == nullptr) continue;  // reported by the test above
        const std::string shown = trimmed_left(render(chapter->lines.at(*result.search_line)).text);
        EXPECT_EQ(shown.substr(0, link.search.size()), link.search) << request.asked_by << ": line " << shown;
    }
}

// ---- Every chapter is reachable ----

// The chapters of file that links reach from its contents, within the file.
std::set<std::string> reachable_from_contents(const std::string& file, const std::vector<chapter_text>& chapters) {
    const std::string current_file = upper_case(file);
    std::set<std::string> seen{"*"};
    std::vector<std::string> to_visit{"*"};
    while (!to_visit.empty()) {
        const std::string name = to_visit.back();
        to_visit.pop_back();
        const chapter_text* chapter = find_chapter(chapters, name);
        if (chapter == nullptr) continue;
        for (const std::string& line : chapter->lines) {
            for (const std::string& target : render(line).targets) {
                const resolved_link link = resolve(target, current_file, name);
                if (link.file == current_file && seen.insert(link.chapter).second) to_visit.push_back(link.chapter);
            }
        }
    }
    return seen;
}

TEST_F(HelpFilesTest, EveryChapterCanBeReachedFromTheContents) {
    for (const std::string& file : help_files()) {
        const std::vector<chapter_text> chapters = read_chapters(file);
        const std::set<std::string> reached = reachable_from_contents(file, chapters);
        for (const chapter_text& chapter : chapters)
            EXPECT_TRUE(reached.count(chapter.name) == 1) << file << ": no way to chapter " << chapter.name;
    }
}

// The index lists every chapter of its file.
TEST_F(HelpFilesTest, TheIndexLeadsToEveryChapter) {
    for (const std::string& file : help_files()) {
        const std::string current_file = upper_case(file);
        const std::vector<chapter_text> chapters = read_chapters(file);
        const chapter_text* index = find_chapter(chapters, "INDEX");
        ASSERT_NE(index, nullptr) << file;
        std::set<std::string> listed{"INDEX"};
        for (const std::string& line : index->lines)
            for (const std::string& target : render(line).targets) {
                const resolved_link link = resolve(target, current_file, "INDEX");
                if (link.file == current_file) listed.insert(link.chapter);
            }
        for (const chapter_text& chapter : chapters)
            EXPECT_TRUE(listed.count(chapter.name) == 1) << file << ": the index lacks chapter " << chapter.name;
    }
}

// ---- The file format ----

TEST_F(HelpFilesTest, ChapterHeadingsAreWellFormed) {
    for (const std::string& file : help_files()) {
        std::set<std::string> names;
        for (const chapter_text& chapter : read_chapters(file)) {
            EXPECT_FALSE(chapter.name.empty()) << file;
            EXPECT_LE(chapter.name.size(), help_chapter_max) << file << ": " << chapter.name;
            EXPECT_FALSE(chapter.title.empty()) << file << ": " << chapter.name;
            EXPECT_LE(chapter.title.size(), help_title_max) << file << ": " << chapter.name;
            // Of two headings with one name only the first would count.
            EXPECT_TRUE(names.insert(chapter.name).second) << file << ": " << chapter.name << " twice";
        }
    }
}

std::vector<std::string> raw_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = std::min(data.find('\n', start), data.size());
        lines.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Lines are read in pieces of 254 characters and drawn up to column 78;
// the only control characters are the line end, the form feed that starts
// a heading, and tabs.
TEST_F(HelpFilesTest, EveryLineFitsThePage) {
    for (const std::string& file : help_files()) {
        const std::vector<std::string> lines = raw_lines(file);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            const std::string where = file + ":" + std::to_string(n + 1);
            EXPECT_LE(line.size(), help_line_max) << where;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto byte = static_cast<unsigned char>(line[i]);
                const bool heading_start = i == 0 && byte == 0x0C;
                EXPECT_TRUE(byte >= 0x20 || byte == '\t' || heading_start) << where << ": byte " << int{byte};
                EXPECT_NE(byte, 0x7F) << where;
            }
            if (line.empty() || line[0] == form_feed) continue;
            EXPECT_LE(render(line).text.size(), page_width) << where << ": " << render(line).text;
            // A "^" at the line end would swallow the line end itself.
            EXPECT_NE(line.back(), '^') << where;
        }
    }
}

// The renderer of this test reads the markup as the help page does.
TEST(HelpLineRenderer, ShowsTextAndLinkTargets) {
    const shown_line line = render("^1Save^0 @FILE_MENU%Save[!Save it] @@ ^^ ^C41 @X");
    EXPECT_EQ(line.text, "Save Save it @ ^ # ");
    EXPECT_EQ(line.targets, std::vector<std::string>{"FILE_MENU%Save"});
    EXPECT_EQ(render("a\tb").text, "a       b");
}

}  // namespace
}  // namespace eep
