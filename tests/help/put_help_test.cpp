/*
 * Tests for put_help, which draws a chapter found by get_help_info onto rows 2 to 22 and columns 1
 * to 78 of the screen buffer. As it draws, it reads the help markup: caret codes for attributes,
 * characters and globals, @target[text] links, tabs, and long lines cut into pieces. Each drawing
 * rebuilds the global start_link chain with one node per link drawn, which the Renderer fixture
 * copies out. Each test writes a help file, looks up chapter A and draws it from a chosen line,
 * then compares row text and attribute letters from the help_test helpers. The last tests cover
 * highlight_search_text, which marks a search hit on a row that is already drawn.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cua/dialog.h"
#include "help/misc_help.h"
#include "help/put_help.h"
#include "help_fixture.h"
#include "platform/process.h"
#include "support/case_name.h"

namespace eep::test {
namespace {

constexpr std::uint8_t text_attr = 0x1E;  // help_text_color of the fixture
// Its colours swapped (yellow on blue becomes blue on brown), blinking.
constexpr std::uint8_t marked = 0xE1;

class Renderer : public help_test {
protected:
    // Writes a file whose chapter A holds body, and draws it from line top.
    void draw(const std::string& body, int top = 0) {
        // Chapter NEXT follows A so the tests can see whether drawing stops at A's end; the offset
        // and line count passed to put_help come from the lookup.
        path = dir.write("R.HLP", heading("A", "Title") + body + heading("NEXT", "Next chapter") + "next text\n");
        std::string title;
        std::optional<int> hit;
        // An ASSERT in this helper only leaves draw and the calling test goes on, but a failed
        // lookup is still reported.
        ASSERT_EQ(get_help_info(path, "A", "", title, offset, lines, hit), 1);
        put_help(path, offset, lines, top);
    }
    // A copy of one link node's fields, so a whole chain can be compared in one expectation.
    struct link_seen {
        std::string target;
        int row, col, width, quick_key;
        bool operator==(const link_seen&) const = default;
    };
    static std::vector<link_seen> links() {
        std::vector<link_seen> seen;
        for (const link_node* n = start_link; n != nullptr; n = n->next)
            seen.push_back({n->target, n->row, n->col, n->width, n->quick_key});
        return seen;
    }

    std::string path;
    long offset = 0;
    int lines = 0;
};

// ------------------------------------------------------------------- markup

struct markup_case {
    const char* what;
    const char* line;
    const char* shown;   // columns 1 on, without trailing blanks
    const char* colours; // letters for the shown columns
};

class Markup : public Renderer, public ::testing::WithParamInterface<markup_case> {};

TEST_P(Markup, DrawsTheLineAsTheReaderSeesIt) {
    const markup_case& c = GetParam();
    // Row 2 is the first page row, so the tested line lands there and "next" lands on row 3.
    draw(std::string(c.line) + "\nnext\n");
    EXPECT_EQ(page_row(2), c.shown) << c.what;
    EXPECT_EQ(attrs(2, 1, static_cast<int>(std::string(c.colours).size())), c.colours) << c.what;
    EXPECT_EQ(page_row(3), "next") << c.what << ": the line end is still a line end";
}

// In the expected colours, T cells are plain text and L cells link text. ^A takes two hex digits
// as a new attribute and ^C takes two hex digits as a character code. A bad first digit drops only
// the code, while a bad second digit drops both digits. Inside a link the codes still work, but
// every cell keeps the link colour. A code cut off by the line end draws nothing and leaves the
// line end in place.
INSTANTIATE_TEST_SUITE_P(
    Table, Markup,
    ::testing::Values(
        markup_case{"plain text, the row filled", "Hello", "Hello", "TTTTTTTT"},
        markup_case{"numbered attributes", "^1a^2b^3c^0d", "abcd", "123TT"},
        markup_case{"attribute carries to the end", "^2ab", "ab", "22T"},
        markup_case{"A with two hex digits", "^A1Fx^A22y^a", "xy", "?2T"},
        markup_case{"A with a bad first digit", "^AZ1x", "1x", "TT"},
        markup_case{"A with a bad second digit", "^A1Zx", "x", "T"},
        markup_case{"C with two hex digits, c is no code", "^C41^c42^C6a", "A42j", "TTTT"},
        markup_case{"C with bad digits", "^CZZ", "Z", "T"},
        markup_case{"C in the current attribute", "^1^C41", "A", "1"},
        markup_case{"a literal caret", "a^^b", "a^b", "TTT"},
        markup_case{"unknown codes show nothing", "a^xb^Zc", "abc", "TTT"},
        markup_case{"a literal at sign", "a@@b", "a@b", "TTT"},
        markup_case{"a link", "see @TGT[Help] now", "see Help now", "TTTTLLLLTTTT"},
        markup_case{"a link keeps the attribute around it", "^1a@T[b]c", "abc", "1L1"},
        markup_case{"a quick key is shown", "@T[!Help]", "Help", "LLLL"},
        markup_case{"codes inside a link", "@T[a^^b^Cx^C41@@c^1d@xe]", "a^bA@cde", "LLLLLLLL"},
        markup_case{"an @ without [ hides the rest", "ab@c d e", "ab", "TT"},
        markup_case{"an unclosed link runs to the line end", "@T[abc", "abc", "LLLT"},
        markup_case{"a caret ends a line", "ab^", "ab", "TTT"},
        markup_case{"a caret A ends a line", "ab^A", "ab", "TT"},
        markup_case{"a caret A and one digit end a line", "ab^A1", "ab", "TT"},
        markup_case{"a caret C ends a line", "ab^C4", "ab", "TT"},
        markup_case{"an @ ends a line", "ab@", "ab", "TT"},
        markup_case{"a caret in a link ends a line", "@T[ab^", "ab", "LLT"},
        markup_case{"an @ in a link ends a line", "@T[ab@", "ab", "LLT"},
        markup_case{"a quick key mark ends a line", "@T[!", "", "T"},
        markup_case{"control bytes are cells", "a\x1B[2Jb", "a\x1B[2Jb", "TTTTTT"}),
    [](const auto& info) { return case_name(info.param.what); });

TEST_F(Renderer, AttributeBits) {
    struct bit_case {
        const char* line;
        std::uint8_t attr;
    };
    // Starting from 0x1E, ^R or ^r takes each nibble to its low three bits and exchanges them, so
    // 0x1E gives 0x61 and 0x9F gives 0x71. ^B and ^b set and clear 0x08, and ^K and ^k set and
    // clear 0x80. ^A accepts a lower-case hex digit. In the last case, ^0 after x leaves x's cell
    // alone.
    const bit_case cases[] = {
        {"^Rx", 0x61},    {"^rx", 0x61},    {"^A9F^Rx", 0x71}, {"^A17^Bx", 0x1F}, {"^A1F^bx", 0x17},
        {"^Kx", 0x9E},    {"^A9E^kx", 0x1E}, {"^AfFx", 0xFF},  {"^Kx^0y", 0x9E},
    };
    for (const bit_case& c : cases) {
        draw(std::string(c.line) + "\n");
        EXPECT_EQ(text(2, 1, 1), "x") << c.line;
        EXPECT_EQ(screen_attr(2, 1), c.attr) << c.line;
    }
}

TEST_F(Renderer, AttributesCarryOverToTheNextLineButNotIntoTheBlanks) {
    draw("^1ab\ncd\n");
    EXPECT_EQ(attrs(2, 1, 4), "11TT");
    EXPECT_EQ(attrs(3, 1, 4), "11TT");
}

TEST_F(Renderer, TheFrameColumnsAreNotTouched) {
    draw("x\n");
    EXPECT_EQ(text(2, 0, 1), "\xB0");
    EXPECT_EQ(text(2, 79, 1), "\xB0");
}

// --------------------------------------------------------------------- tabs

TEST_F(Renderer, TabsStopEveryEightColumns) {
    // Tab stops fall at columns 9, 17 and so on. After abcd the tab adds four blanks, and after
    // eight characters it adds a full eight. ^1 takes no column, so ab plus the tab reaches the
    // same stop as a plain tab.
    draw("\tA\nabcd\tB\nabcdefgh\tC\n^1ab\tD\n");
    EXPECT_EQ(page_row(2), "        A");
    EXPECT_EQ(page_row(3), "abcd    B");
    EXPECT_EQ(page_row(4), "abcdefgh        C");
    EXPECT_EQ(page_row(5), "ab      D");
    EXPECT_EQ(attrs(5, 1, 10), "111111111T") << "tab blanks take the current attribute";
}

// ------------------------------------------------------------------ globals

TEST_F(Renderer, GlobalReferences) {
    // The globals are loaded inside the block so the working directory is back before drawing;
    // they stay loaded for every case in the loop.
    dir.write("HELP.GLB", "V,S,ABC\n");
    {
        working_directory here(dir.path);
        load_help_global_file();
    }
    struct global_case {
        const char* line;
        const char* shown;
        const char* colours;
    };
    // ^G takes an optional width, then a quoted name. A positive width pads the value on the right
    // and a negative one pads it on the left. A width smaller than the value does not cut it, and
    // an unknown name gives blanks of that width. An unclosed name hides the rest of the line. ^G
    // not followed by a quote drops only the code and its width. Padding takes the current
    // attribute, and inside a link it takes the link colour.
    const global_case cases[] = {
        {"[^G8\"V\"]", "[ABC     ]", "TTTTTTTTTT"},
        {"[^G-8\"V\"]", "[     ABC]", "TTTTTTTTTT"},
        {"[^G2\"V\"]", "[ABC]", "TTTTT"},
        {"[^G\"V\"]", "[ABC]", "TTTTT"},
        {"[^1^G-5\"V\"]", "[  ABC]", "T111111"},
        {"[^G3\"NONE\"]", "[   ]", "TTTTT"},
        {"[^G\"V]", "[", "T"},
        {"[^Gx]", "[x]", "TTT"},
        {"[^G-4x]", "[x]", "TTT"},
        {"[^G99999999999999999999\"V\"]", "[ABC", "TTTT"},
        {"@T[<^G5\"V\">]", "<ABC  >", "LLLLLLL"},
    };
    for (const global_case& c : cases) {
        draw(std::string(c.line) + "\nnext\n");
        EXPECT_EQ(page_row(2), c.shown) << c.line;
        EXPECT_EQ(attrs(2, 1, static_cast<int>(std::string(c.colours).size())), c.colours) << c.line;
        EXPECT_EQ(page_row(3), "next") << c.line;
    }
}

// -------------------------------------------------------------------- links

TEST_F(Renderer, LinksAreChainedInReadingOrder) {
    // Row 3 is the blank line. A target is everything between @ and [, carets and percent signs
    // included, and the quick-key mark is not counted in the width. @@ draws one @ and starts no
    // link, so THREE begins at column 5.
    draw("a @ONE[one] @TWO^X%find[!two]\n\n  @@ @THREE[three]\n");
    EXPECT_EQ(links(), (std::vector<link_seen>{
                           {"ONE", 2, 3, 3, 0}, {"TWO^X%find", 2, 7, 3, 'T'}, {"THREE", 4, 5, 5, 0}}));
}

TEST_F(Renderer, QuickKeysAreUpperCase) {
    // The character after ! becomes the key, upper-cased, even when it is ], so link C shows
    // nothing.
    draw("@A[!help] @B[!?x] @C[!]\n");
    EXPECT_EQ(page_row(2), "help ?x");
    const std::vector<link_seen> seen = links();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].quick_key, 'H');
    EXPECT_EQ(seen[1].quick_key, '?');
    EXPECT_EQ(seen[2].quick_key, ']');
    EXPECT_EQ(seen[2].width, 1) << "a link that shows nothing keeps width 1";
}

TEST_F(Renderer, LinesAreCutAtColumn78) {
    // 69 dots fill columns 1 to 69, so the link text starts at column 70 and only 9 of its 12
    // characters fit. The x's fall off the page, yet link U is still chained, with its column held
    // at 79.
    const std::string long_line = std::string(69, '.') + "@T[123456789012]" + std::string(20, 'x') + "@U[u]";
    draw(long_line + "\nsecond\n");
    EXPECT_EQ(page_row(2), std::string(69, '.') + "123456789");
    EXPECT_EQ(attrs(2, 70, 9), "LLLLLLLLL");
    EXPECT_EQ(text(2, 79, 1), "\xB0") << "nothing is drawn past column 78";
    EXPECT_EQ(page_row(3), "second");
    EXPECT_EQ(links(), (std::vector<link_seen>{{"T", 2, 70, 9, 0}, {"U", 2, 79, 1, 0}}));
}

TEST_F(Renderer, LinesLongerThan254CharactersAreSeveralRows) {
    // The 300 a's are read as pieces of 254 and 46, each drawn as its own row and cut at 78
    // characters; the 254 b's are one piece. Row 6 stays as the fixture left it because the lookup
    // counted 4 lines.
    draw(std::string(300, 'a') + "\n" + std::string(254, 'b') + "\nc\n");
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(page_row(2), std::string(78, 'a'));
    EXPECT_EQ(page_row(3), std::string(46, 'a'));
    EXPECT_EQ(page_row(4), std::string(78, 'b'));
    EXPECT_EQ(page_row(5), "c");
    EXPECT_EQ(page_row(6), std::string(78, '\xB0')) << "the next chapter is not drawn";
}

TEST_F(Renderer, AnUnclosedLinkOnAVeryLongLineStaysInItsPiece) {
    // The first piece is @ and 253 t's, all of it a link target with no [, so row 2 is empty and
    // no link is chained. The remaining 147 t's form the second piece.
    draw("@" + std::string(400, 't') + "\nnext\n");
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(page_row(2), "") << "the link's target runs to the end of its piece";
    EXPECT_EQ(page_row(3), std::string(78, 't')) << "the next piece is a line of its own";
    EXPECT_EQ(page_row(4), "next");
    EXPECT_EQ(start_link, nullptr);
}

// -------------------------------------------------------------------- pages

std::string numbered_lines(int count) {
    std::string body;
    for (int i = 0; i < count; ++i) body += "line " + std::to_string(i) + "\n";
    return body;
}

TEST_F(Renderer, AShortChapterLeavesTheRowsBelowItAlone) {
    draw(numbered_lines(5));
    EXPECT_EQ(page_row(2), "line 0");
    EXPECT_EQ(page_row(6), "line 4");
    for (int row = 7; row <= 22; ++row) EXPECT_EQ(text(row, 0, 80), std::string(80, '\xB0')) << row;
}

TEST_F(Renderer, ALongChapterFillsRows2To22) {
    draw(numbered_lines(30));
    EXPECT_EQ(page_row(22), "line 20");
    EXPECT_EQ(text(23, 0, 80), std::string(80, '\xB0'));
}

TEST_F(Renderer, DrawingFromALaterLine) {
    // A top of 3 skips zero, one and the ^1 line, so the page starts at three.
    draw("zero\none\n^1two @L[link]\nthree\nfour\n", 3);
    EXPECT_EQ(page_row(2), "three");
    EXPECT_EQ(attrs(2, 1, 5), "TTTTT") << "codes of skipped lines do not apply";
    EXPECT_EQ(page_row(3), "four");
    EXPECT_EQ(start_link, nullptr) << "links of skipped lines are not chained";
}

TEST_F(Renderer, AnEmptyChapterDrawsNothing) {
    draw("");
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(text(2, 0, 80), std::string(80, '\xB0'));
}

TEST_F(Renderer, ALastLineWithoutLineEndIsBlankedToo) {
    // Row 2 is first filled with Z so the row shows which cells put_help writes. Columns 1 to 78
    // are blanked after "tail" even though the file ends without a line end, and the frame columns
    // keep their Z.
    put_area(2, 0, 1, 80, 3, 'Z', 0x07);
    path = dir.write("END.HLP", heading("A") + "tail");
    std::string title;
    std::optional<int> hit;
    ASSERT_EQ(get_help_info(path, "A", "", title, offset, lines, hit), 1);
    put_help(path, offset, lines, 0);
    EXPECT_EQ(text(2, 0, 80), "Ztail" + std::string(74, ' ') + "Z");
}

TEST_F(Renderer, EachDrawingRebuildsTheChain) {
    draw("@A[a] @B[b]\n");
    draw("@C[c]\n");
    EXPECT_EQ(links(), (std::vector<link_seen>{{"C", 2, 1, 1, 0}}));
}

// Whatever the markup, drawing stays inside the page and every link lies
// where its text starts.
TEST_F(Renderer, ScrambledMarkupStaysInsideThePage) {
    // Repeated characters make carets, at signs and line ends more common; the fixed seed makes
    // every run draw the same 300 bodies.
    const std::string alphabet = "^^^@@@[[]]!\"\"-0123459AaBbCcGgKkRrxyz \t\n\n\n\f";
    std::mt19937 random(358);
    for (int round = 0; round < 300; ++round) {
        std::string body;
        const int size = std::uniform_int_distribution<int>(0, 900)(random);
        for (int i = 0; i < size; ++i)
            body += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        body += "\n";
        // The screen is reset every round so each body is checked on a fresh screen.
        clear_screen(backdrop_char, background);
        draw(body);  // a form feed starting a line ends the chapter there
        for (int y = 0; y < screen_rows; ++y)
            for (int x = 0; x < screen_columns; ++x) {
                const bool page = y >= 2 && y <= 22 && x >= 1 && x <= 78;
                if (!page) {
                    ASSERT_EQ(text(y, x, 1), "\xB0") << "round " << round << " at " << y << "," << x;
                }
            }
        for (const link_node* n = start_link; n != nullptr; n = n->next) {
            // A link may start at column 79, as in the cut-line test, but it keeps a width of at
            // least 1 and ends by column 80.
            ASSERT_TRUE(n->row >= 2 && n->row <= 22 && n->col >= 1 && n->col <= 79) << round;
            ASSERT_TRUE(n->width >= 1 && n->col + n->width <= 80) << round;
        }
    }
}

// The page is drawn from a chapter just looked up; a file that changed in
// between is an internal failure.
struct program_ended {
    int status;
};
// Replaces the program's end with an exception, so the test can go on after put_help gives up.
[[noreturn]] void throw_on_end(int status) { throw program_ended{status}; }

std::string whole_screen() {
    std::string all;
    for (int y = 0; y < screen_rows; ++y) all += screen_row_text(y) + "\n";
    return all;
}

TEST_F(Renderer, AChapterThatChangedUnderneathEndsTheProgram) {
    draw("one\ntwo\n");
    struct failure {
        const char* what;
        std::string file;
        long offset;
        int top;
        const char* line;
    };
    const failure cases[] = {
        {"the file is gone", dir.file("GONE.HLP"), offset, 0, "Line: 247"},
        {"the offset is past the end", path, 100000, 0, "Line: 248"},
        {"the lines to skip are missing", path, offset, 9, "Line: 251"},
    };
    // The previous handler is put back after the loop. The cases reuse the chapter drawn above: a
    // missing file, an offset past the file's end, and a top past the chapter's lines.
    const end_handler previous = set_end_handler(throw_on_end);
    for (const failure& c : cases) {
        bool ended = false;
        try {
            put_help(c.file, c.offset, lines, c.top);
        } catch (const program_ended&) {
            ended = true;
        }
        EXPECT_TRUE(ended) << c.what;
        const std::string shown = whole_screen();
        EXPECT_NE(shown.find("Help System Assertion Failed"), std::string::npos) << c.what;
        EXPECT_NE(shown.find(c.line), std::string::npos) << c.what;
        init_tcua(0, 1);  // a new reserve for the next failure
    }
    set_end_handler(previous);
}

TEST(HexDigits, Values) {
    // hexval accepts letters in either case, which ^AfF in the attribute test relies on.
    EXPECT_EQ(hexval('0'), 0);
    EXPECT_EQ(hexval('9'), 9);
    EXPECT_EQ(hexval('A'), 10);
    EXPECT_EQ(hexval('f'), 15);
}

// --------------------------------------------------------------- search hit

class SearchHit : public Renderer {
protected:
    void put_row(const std::string& s) {
        // Row 5 is blanked in the text colour across all 80 columns, then the string is written
        // from column 1, so each case starts from a clean row.
        put_area(5, 0, 1, 80, 3, ' ', text_attr);
        for (std::size_t i = 0; i < s.size(); ++i) put_char(5, 1 + static_cast<int>(i), s[i], text_attr);
    }
    // The columns 1-78 of row 5 as "-" for plain and "#" for marked cells.
    std::string marks() {
        // Plain cells after the last mark are dropped, so a row with no hit gives an empty string.
        std::string m;
        for (int x = 1; x <= 78; ++x) m += screen_attr(5, x) == marked ? '#' : '-';
        return m.substr(0, m.find_last_of('#') + 1);
    }
};

TEST_F(SearchHit, MarksTheFirstOccurrenceIgnoringCase) {
    struct hit_case {
        const char* row;
        const char* search;
        const char* marks;
    };
    // In the first case "Open" starts at column 7 and only it is marked, not the later lower-case
    // "open". A search longer than the row, or an empty one, marks nothing.
    const hit_case cases[] = {
        {"Press Open now, open", "open", "------####"},
        {"abc", "ABC", "###"},
        {"abc", "abcd", ""},
        {"abc", "", ""},
        {"xyz", "abc", ""},
    };
    for (const hit_case& c : cases) {
        put_row(c.row);
        highlight_search_text(5, c.search);
        EXPECT_EQ(marks(), c.marks) << c.row << " / " << c.search;
        EXPECT_EQ(page_row(5), c.row) << "characters stay";
    }
}

TEST_F(SearchHit, TheMarkIsTheReverseOfTheTextColourBlinking) {
    put_row("find me");
    highlight_search_text(5, "me");
    EXPECT_EQ(screen_attr(5, 6), marked);
    EXPECT_EQ(screen_attr(5, 7), marked);
    EXPECT_EQ(screen_attr(5, 5), text_attr);
}

TEST_F(SearchHit, AHitEndingInColumn78IsNotMarked) {
    // 74 dots put "word" in columns 75 to 78, and nothing is marked; one dot fewer moves it to
    // columns 74 to 77, where it is marked.
    put_row(std::string(74, '.') + "word");
    highlight_search_text(5, "word");
    EXPECT_EQ(marks(), "");
    put_row(std::string(73, '.') + "word");
    highlight_search_text(5, "word");
    EXPECT_EQ(marks(), std::string(73, '-') + "####");
}

}  // namespace
}  // namespace eep::test
