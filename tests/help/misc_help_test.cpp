/*
 * Tests for the help system's lookup helpers, which work through shared globals: the application's
 * help_file path, the list of global definitions, and the start_link/end_link chain of on-screen
 * links. Link texts are split into file, chapter and search parts relative to the page being
 * shown. Chapters are looked up in files written to a scratch directory by the help_test fixture,
 * which also supplies heading() and the screen buffer. Global definitions are loaded from HELP.GLB
 * in the working directory and are unloaded again. Link chain tests build and destroy the chain
 * around each test so that later tests start with it empty. The last tests read help_stream text
 * piece by piece.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "help/help.h"
#include "help/misc_help.h"
#include "help_fixture.h"
#include "support/case_name.h"

namespace eep::test {
namespace {

// ---------------------------------------------------------------- link texts

struct link_case {
    // Only names the generated test; file, chapter and search are the expected outputs for link.
    const char* what;
    const char* link;
    const char* file;
    const char* chapter;
    const char* search;
};

class LinkTexts : public ::testing::TestWithParam<link_case> {};

TEST_P(LinkTexts, ResolveAgainstThePageAndTheApplicationsHelpFile) {
    // help_file is shared program state, so it is set for the call and restored before any
    // expectation; a failing case then leaves it as other tests expect. The outputs start as junk
    // so that each one is shown to be overwritten.
    const std::string saved = help_file;
    help_file = "C:\\EEP\\QELMR358.HLP";
    std::string file = "junk", chapter = "junk", search = "junk";
    // The last two arguments are the page being shown: a link that names no file or no chapter
    // falls back to X.HLP and MENU.
    split_hypertext_link(GetParam().link, file, chapter, search, "X.HLP", "MENU");
    help_file = saved;
    EXPECT_EQ(file, GetParam().file);
    EXPECT_EQ(chapter, GetParam().chapter);
    EXPECT_EQ(search, GetParam().search);
}

// The cases fix the rules. A caret ends the file part and a percent sign starts the search. A file
// without an extension gets .HLP, and a bare name takes help_file's folder. A folder alone takes
// help_file's name, and an empty file part is help_file itself. With two carets, the file is the
// part between them. Chapter and search are cut to 21 and 81 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkTexts,
    ::testing::Values(
        link_case{"empty: this page", "", "X.HLP", "MENU", ""},
        link_case{"a chapter", "INDEX", "X.HLP", "INDEX", ""},
        link_case{"a search on this page", "%Print", "X.HLP", "MENU", "Print"},
        link_case{"a chapter and a search", "CONFIRM%File Exists.  Overwrite?", "X.HLP", "CONFIRM",
                  "File Exists.  Overwrite?"},
        link_case{"a chapter and an empty search", "CONFIRM%", "X.HLP", "CONFIRM", ""},
        link_case{"the help file's contents", "^*", "C:\\EEP\\QELMR358.HLP", "*", ""},
        link_case{"another file's contents", "HYPE^*", "C:\\EEP\\HYPE.HLP", "*", ""},
        link_case{"another file, no chapter", "OTHER^", "C:\\EEP\\OTHER.HLP", "MENU", ""},
        link_case{"a file with its extension", "OTHER.TXT^A", "C:\\EEP\\OTHER.TXT", "A", ""},
        link_case{"a file with drive and folder", "C:\\DOCS\\B.TXT^X", "C:\\DOCS\\B.TXT", "X", ""},
        link_case{"a file with a drive only", "D:B^X", "D:B.HLP", "X", ""},
        link_case{"a file in a relative folder", "SUB\\B^X", "SUB\\B.HLP", "X", ""},
        link_case{"a folder without a file name", "C:\\DOCS\\^X", "C:\\DOCS\\QELMR358.HLP", "X", ""},
        link_case{"two carets", "A^B^C", "C:\\EEP\\B.HLP", "C", ""},
        link_case{"file, chapter and search", "B^INDEX%open", "C:\\EEP\\B.HLP", "INDEX", "open"},
        link_case{"a long chapter is cut", "123456789012345678901234567890", "X.HLP", "123456789012345678901", ""},
        link_case{"a long search is cut",
                  "%" "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345",
                  "X.HLP", "MENU",
                  "123456789012345678901234567890123456789012345678901234567890123456789012345678901"}),
    [](const auto& info) { return case_name(info.param.what); });

// 100 D's plus \A.HLP is 107 characters; keeping the first 79 leaves only D's, so the name and the
// extension are lost.
TEST(LinkTextLimits, AFilePathIsCutTo79Characters) {
    const std::string saved = help_file;
    help_file = "C:\\EEP\\QELMR358.HLP";
    std::string file, chapter, search;
    split_hypertext_link(std::string(100, 'D') + "\\A.HLP^X", file, chapter, search, "X.HLP", "*");
    help_file = saved;
    EXPECT_EQ(file, std::string(79, 'D'));
}

// ------------------------------------------------------------ chapter lookup

struct lookup {
    // Each field starts at a value get_help_info would not produce, so a test can tell whether the
    // call wrote it: 99 for the result, "kept" for a title left alone, 1234 for a search line that
    // was never cleared.
    int result = 99;
    std::string title = "kept";
    long offset = -1;
    int lines = -1;
    std::optional<int> search_line = 1234;
};

class ChapterLookup : public help_test {
protected:
    lookup find(const std::string& path, const std::string& chapter, const std::string& search = "") {
        lookup l;
        // title, offset, lines and search_line are filled in place; the result is 1 for a found
        // chapter, 0 for an absent one and -1 when the file can't be read.
        l.result = get_help_info(path, chapter, search, l.title, l.offset, l.lines, l.search_line);
        return l;
    }
    // The text of the file from a lookup's offset.
    std::string from(const std::string& bytes, long offset) { return bytes.substr(static_cast<std::size_t>(offset)); }
};

// Built with the fixture's heading() plus one heading written by hand: a form feed, the name, a
// blank and no title. INDEX appears twice and the first one is found; its chapter ends at the next
// form feed, so it has three lines.
const std::string chapters = heading("INDEX2", "Second index") + "two\n" +  //
                             heading("INDEX") + "first\nsecond\nthird\n" +    //
                             "\fBARE \n" + "bare line\n" +                    //
                             heading("INDEX", "A later duplicate") + "dup\n" +
                             heading("LAST", "The last chapter") + "one\ntwo";

TEST_F(ChapterLookup, ChaptersAreFoundByTheirExactName) {
    const std::string path = dir.write("CH.HLP", chapters);
    const lookup index = find(path, "INDEX");
    EXPECT_EQ(index.result, 1);
    EXPECT_EQ(index.title, "kept") << "a heading without a title leaves the title alone";
    EXPECT_EQ(index.lines, 3);
    // offset is the byte position in the file where the chapter's first line starts, just after
    // its heading line.
    EXPECT_EQ(from(chapters, index.offset).substr(0, 6), "first\n");
    EXPECT_FALSE(index.search_line);

    const lookup index2 = find(path, "INDEX2");
    EXPECT_EQ(index2.title, "Second index");
    EXPECT_EQ(index2.lines, 1);

    EXPECT_EQ(find(path, "BARE").title, "") << "a separator with nothing after it is an empty title";
    EXPECT_EQ(find(path, "LAST").lines, 2) << "the last line needs no line end";
    // A prefix of a chapter name does not match it.
    EXPECT_EQ(find(path, "IND").result, 0);
    EXPECT_EQ(find(path, "index").result, 0) << "names are case-sensitive";
    EXPECT_EQ(find(path, "NONE").result, 0);
}

TEST_F(ChapterLookup, AMissingFileIsMinusOne) {
    EXPECT_EQ(find(dir.file("NONE.HLP"), "INDEX").result, -1);
    EXPECT_EQ(find(dir.path, "INDEX").result, -1) << "a directory is no help file";
}

TEST_F(ChapterLookup, CrLfLinesAndCtrlZEndOfFile) {
    // The heading line ends at CR LF and the CR is not kept in the title; the Ctrl-Z byte stops
    // the reading before chapter C.
    const std::string bytes = "\fA Title A\r\none\r\ntwo\r\n\fB\r\nb\r\n\x1A\fC\r\nc\r\n";
    const std::string path = dir.write("DOS.HLP", bytes);
    const lookup a = find(path, "A");
    EXPECT_EQ(a.title, "Title A");
    EXPECT_EQ(a.lines, 2);
    EXPECT_EQ(find(path, "B").lines, 1);
    EXPECT_EQ(find(path, "C").result, 0) << "nothing after Ctrl-Z is read";
}

TEST_F(ChapterLookup, TitlesAreCutTo80Characters) {
    // The 100-character title keeps only its first 80 characters.
    const std::string path = dir.write("T.HLP", heading("A", std::string(100, 't')) + "x\n");
    EXPECT_EQ(find(path, "A").title, std::string(80, 't'));
}

TEST_F(ChapterLookup, LinesLongerThan254CharactersCountAsSeveral) {
    const std::string path = dir.write("LONG.HLP", heading("A") + std::string(254, 'a') + "\n" +
                                                       std::string(300, 'b') + "\n" + std::string(600, 'c') +
                                                       "\nend\n" + heading("B"));
    // Lines are counted in pieces of at most 254 characters: 254 a's make one piece, 300 b's make
    // 254 + 46, 600 c's make 254 + 254 + 92, and "end" is one more, seven in all.
    EXPECT_EQ(find(path, "A").lines, 1 + 2 + 3 + 1);
}

struct search_case {
    const char* what;
    const char* text;  // the chapter's lines
    const char* search;
    // The expected line counts from 0 at the chapter's first line; nullopt means there is no hit.
    std::optional<int> line;
};

class SearchHits : public ChapterLookup, public ::testing::WithParamInterface<search_case> {};

TEST_P(SearchHits, FindTheFirstLineThatShowsTheText) {
    const search_case& c = GetParam();
    // Chapter B follows A, so a hit there would show that the search ran past A's end.
    const std::string path = dir.write("S.HLP", heading("A") + c.text + "\n" + heading("B") + "open\n");
    EXPECT_EQ(find(path, "A", c.search).search_line, c.line) << c.what;
}

// Markup is skipped while searching. A link target after @ and a global's quoted name after ^G are
// not searched, but a link's shown text is. An @ without [ or an unterminated global hides the
// rest of the line. Attribute codes and a ^G width are stepped over before the text that follows
// them.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchHits,
    ::testing::Values(search_case{"case is ignored", "zero\nPress Open now\nopen", "open", 1},
                      search_case{"the text may end the line", "zero\nab open", "open", 1},
                      search_case{"absent", "zero\none", "open", std::nullopt},
                      search_case{"empty search", "zero\none", "", std::nullopt},
                      search_case{"not after the chapter", "zero", "open", std::nullopt},
                      search_case{"not in a link target", "@open[Menu]\nthe open line", "open", 1},
                      search_case{"in a link's text", "@MENU[Open it]", "open", 0},
                      search_case{"after a literal @", "@@open", "open", 0},
                      search_case{"not past an @ without [", "@x open", "open", std::nullopt},
                      search_case{"not in a global's name", "^G8\"open\"\nopen", "open", 1},
                      search_case{"after a global", "^G8\"x\"open", "open", 0},
                      search_case{"not past an unterminated global", "^G\"open", "open", std::nullopt},
                      search_case{"after a global without a name", "^G-8open", "open", 0},
                      search_case{"after an attribute code", "^1Open", "open", 0},
                      search_case{"longer than the line", "op", "open", std::nullopt}),
    [](const auto& info) { return case_name(info.param.what); });

TEST_F(ChapterLookup, TheWorkingIndicatorIsPutBack) {
    const std::string path = dir.write("W.HLP", heading("A") + "x\n");
    // get_help_info draws a working indicator while it reads; the earlier screen must come back,
    // both for a found chapter and for a missing one.
    const screen_cells before = video_buffer;
    find(path, "A");
    find(path, "MISSING");
    EXPECT_TRUE(same_screen(before, video_buffer));
}

// -------------------------------------------------------- global definitions

class Globals : public help_test {
protected:
    // load_help_global_file reads HELP.GLB from the current directory, so the directory is
    // switched for the call; working_directory switches back when it goes out of scope.
    void load(const std::string& definitions) {
        dir.write("HELP.GLB", definitions);
        working_directory here(dir.path);
        load_help_global_file();
    }
};

TEST_F(Globals, DefinitionsAreNameTypeAndTheRestOfTheLine) {
    // The first commas split a line into name and type, and the rest is the value even with commas
    // in it. Lines with no value, no name or nothing after the name are not stored.
    load("VERSION,S,Version 1, final\n"
         "SAME,S,first\n"
         "SAME,S,second\n"
         "my name,Number,with spaces \n"
         "RUNS,,,S,,,value\r\n"
         "NOVALUE,S,\n"
         ",S,noname\n"
         "ALONE\n"
         "\n");
    EXPECT_EQ(get_global("VERSION"), "Version 1, final");
    EXPECT_EQ(get_global("SAME"), "second") << "the last definition wins";
    EXPECT_EQ(get_global("my name"), "with spaces ");
    EXPECT_EQ(get_global("RUNS"), "value") << "runs of commas are one separator";
    EXPECT_EQ(get_global("NOVALUE"), std::nullopt);
    EXPECT_EQ(get_global("ALONE"), std::nullopt);
    EXPECT_EQ(get_global("version"), std::nullopt) << "names match exactly";
    EXPECT_EQ(get_global(""), std::nullopt);

    std::vector<std::string> names;
    // New entries go to the front of global_list, so it reads in reverse file order. Both SAME
    // entries stay, and the newer one is met first, which is why get_global returns second.
    for (const global_entry* e = global_list; e != nullptr; e = e->next) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"RUNS", "my name", "SAME", "SAME", "VERSION"}));
    // global_list->next is the "my name" entry, whose type was written as Number.
    EXPECT_EQ(global_list->next->type, 'N') << "only the first character of the type";

    unload_help_global_file();
    EXPECT_EQ(global_list, nullptr);
    EXPECT_EQ(get_global("VERSION"), std::nullopt);
}

TEST_F(Globals, AMissingFileMeansNoDefinitions) {
    working_directory here(dir.path);
    load_help_global_file();
    EXPECT_EQ(global_list, nullptr);
}

// ---------------------------------------------------------------- link chain

class LinkChain : public ::testing::Test {
protected:
    void SetUp() override {
        // Three nodes of width 1 are appended in this order: (3,10) without a quick key, (4,2)
        // with H and (5,20) with X.
        for (const auto& [row, col, key] : std::vector<std::tuple<int, int, int>>{{3, 10, 0}, {4, 2, 'H'}, {5, 20, 'X'}})
            create_link_node("T" + std::to_string(row), row, col, 1, key);
    }
    void TearDown() override {
        // The test resets start_link and end_link itself after freeing, so the next test starts
        // with an empty chain.
        destroy_link_chain(start_link);
        start_link = end_link = nullptr;
    }
    // Shows a node's position as "row,col" so query results compare as strings, and shows "none"
    // for null.
    static std::string at(const link_node* node) {
        return node == nullptr ? "none" : std::to_string(node->row) + "," + std::to_string(node->col);
    }
};

TEST_F(LinkChain, NodesAreAppendedInOrder) {
    ASSERT_NE(start_link, nullptr);
    EXPECT_EQ(start_link->target, "T3");
    EXPECT_EQ(start_link->prev, nullptr);
    EXPECT_EQ(start_link->next->prev, start_link);
    EXPECT_EQ(end_link->target, "T5");
    EXPECT_EQ(end_link->next, nullptr);
}

struct query_case {
    const char* query;
    int row;
    int col;
    const char* expected;
};

TEST_F(LinkChain, NavigationQueries) {
    using query = link_node* (*)(int, int);
    // position_link_node returns the first node at or after the position in reading order.
    // find_link_node needs the exact row and column. below and above only look at other rows.
    // Their expected nodes depend on the column as well: from (3,20), below gives (5,20) rather
    // than the nearer row's (4,2).
    const std::vector<std::pair<query, query_case>> cases = {
        {position_link_node, {"position", 0, 0, "3,10"}},
        {position_link_node, {"position", 4, 5, "5,20"}},
        {position_link_node, {"position", 4, 2, "4,2"}},
        {position_link_node, {"position", 6, 0, "none"}},
        {find_link_node, {"find", 4, 2, "4,2"}},
        {find_link_node, {"find", 4, 3, "none"}},
        {find_link_node, {"find", 4, 1, "none"}},
        {find_link_node_below, {"below", 3, 10, "4,2"}},
        {find_link_node_below, {"below", 3, 2, "4,2"}},
        {find_link_node_below, {"below", 2, 2, "4,2"}},
        {find_link_node_below, {"below", 3, 20, "5,20"}},
        {find_link_node_below, {"below", 5, 20, "none"}},
        {find_link_node_below, {"below", 1, 1, "none"}},
        {find_link_node_above, {"above", 5, 20, "4,2"}},
        {find_link_node_above, {"above", 5, 10, "3,10"}},
        {find_link_node_above, {"above", 6, 2, "4,2"}},
        {find_link_node_above, {"above", 3, 10, "none"}},
    };
    for (const auto& [function, c] : cases)
        EXPECT_EQ(at(function(c.row, c.col)), c.expected) << c.query << "(" << c.row << ", " << c.col << ")";
}

TEST_F(LinkChain, QuickKeys) {
    EXPECT_EQ(at(quick_key_link_node('H')), "4,2");
    EXPECT_EQ(at(quick_key_link_node('X')), "5,20");
    EXPECT_EQ(at(quick_key_link_node('h')), "none") << "quick keys are stored in upper case";
    EXPECT_EQ(at(quick_key_link_node(0)), "none") << "a link without a quick key has none";
}

TEST_F(LinkChain, DestroyingFromANodeEndsTheChainBeforeIt) {
    // Freeing from the second node cuts the first node's next link; the test moves end_link to the
    // one node left, which TearDown then frees.
    destroy_link_chain(start_link->next);
    end_link = start_link;
    EXPECT_EQ(start_link->next, nullptr);
    EXPECT_EQ(at(position_link_node(4, 0)), "none");
}

// ------------------------------------------------------------- line pieces

TEST(HelpStream, LinesComeInPiecesOfAtMost254Characters) {
    // text holds the whole input; read_help_line returns pieces without their line end until the
    // text is used up.
    help_stream stream;
    stream.text = std::string(254, 'a') + "\n" + std::string(255, 'b') + "\n\nlast";
    std::vector<std::size_t> sizes;
    while (auto line = read_help_line(stream)) sizes.push_back(line->size());
    // The 254 a's fill one piece and their newline ends it without an empty piece after it. The
    // 255 b's split into 254 and 1. The empty line gives 0, and the unterminated "last" still
    // counts.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{254, 254, 1, 0, 4}));
}

TEST(HelpStream, ACharacterGivenBackIsReadAgain) {
    help_stream stream;
    stream.text = "ab";
    // help_stream_get gives -1 at the end of the text. Pushing back -1 has no effect, so the
    // pushed-back 'a' is read next.
    EXPECT_EQ(help_stream_get(stream), 'a');
    help_stream_unget(stream, 'a');
    help_stream_unget(stream, -1);
    EXPECT_EQ(help_stream_get(stream), 'a');
    EXPECT_EQ(help_stream_get(stream), 'b');
    EXPECT_EQ(help_stream_get(stream), -1);
    // seek_help_stream moves the read position and returns false for a position past the 2-byte
    // text.
    EXPECT_TRUE(seek_help_stream(stream, 1));
    EXPECT_EQ(help_stream_get(stream), 'b');
    EXPECT_FALSE(seek_help_stream(stream, 3));
}

}  // namespace
}  // namespace eep::test
