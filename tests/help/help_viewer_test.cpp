/*
 * Drives the help viewer end to end and checks what it draws. Each test writes help files into the
 * fixture's temporary directory, points help_file at one, queues keys on the recording keyboard
 * and calls help_system. It then checks the photographs the keyboard takes: frame 0 is the screen
 * before the first key, and frame i is the screen after key i-1. Page rows 2 to 22 show chapter
 * lines, the title is on row 1 and the file path on row 0. The Viewer fixture snapshots the screen
 * and cursor before each run so that expect_restored can check the viewer put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cua/dialog.h"
#include "help/help.h"
#include "help/misc_help.h"
#include "help_fixture.h"

namespace eep::test {
namespace {

std::string numbered_lines(int count, int first = 0) {
    std::string body;
    for (int i = first; i < first + count; ++i) body += "line " + std::to_string(i) + "\n";
    return body;
}

// A host path as the viewer names it: in DOS form on drive C:, the host
// root ("/tmp/x/APP.HLP" is C:\TMP\X\APP.HLP).
std::string on_c(const std::string& host_path) {
    // Host paths start with "/", so the "C:" prefix lands before the root's backslash; only ASCII
    // a-z are raised, and every "/" becomes "\".
    std::string s = "C:" + host_path;
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '/') c = '\\';
    }
    return s;
}

const std::string contents_chapter = heading("*", "Contents") +  //
                                     "Welcome to the test help.\n"
                                     "@FIRST[!First chapter]\n"
                                     "@SECOND[!Second chapter]\n"
                                     "@NO[Missing chapter]\n"
                                     "@GONE^*[Missing file]\n"
                                     "@%zzz[Missing text]\n";

// LONG: 100 lines; two links on line 2 (columns 1 and 12) and one on line
// 30, which shows on row 11 after PgDn.
std::string long_chapter() {
    return heading("LONG", "A long chapter") + numbered_lines(2) + "@FIRST[first link] @SECOND[second link]\n" +
           numbered_lines(27, 3) + "@FIRST[deep link]\n" + numbered_lines(69, 31);
}

// A chapter title as row 1 shows it from column 1.
std::string centred(const std::string& title) { return std::string((80 - title.size()) / 2 - 1, ' ') + title; }

// FIRST links to SECOND and SECOND to THIRD, a chain the tests follow three levels deep. PLAIN has
// 100 lines and no links, and its title keeps a "|" to show that titles are not treated as markup.
const std::string app_help = contents_chapter +                                           //
                             heading("FIRST", "The first chapter") + "First text.\n"      //
                             "@SECOND[Go to second]\n" +                                  //
                             heading("SECOND", "The second chapter") + "Second text.\n"   //
                             "@THIRD[Third]\n" +                                          //
                             heading("THIRD", "The third chapter") + "Third text.\n" +    //
                             heading("INDEX", "Index") + "Index text.\n" +                //
                             heading("PLAIN", "Plain | bars") + numbered_lines(100) +     //
                             long_chapter();

// Gives each test a help file of known chapters plus a HYPE.HLP beside it, for help on help, and
// records the screen it must leave unchanged.
class Viewer : public help_test {
protected:
    void SetUp() override {
        help_test::SetUp();
        saved_help_file = help_file;
        // The viewer reads the help file from the global help_file, so the caller's value is kept
        // in saved_help_file and put back in TearDown.
        help_file = dir.write("APP.HLP", app_help);
        dir.write("HYPE.HLP", heading("*", "Using help") + "How to use help.\n");
        shown_path = on_c(help_file);
        // Row 24 gets text of its own before the snapshot, so restoring the row the viewer uses
        // for its f-key labels is actually checked.
        put_text(24, 0, "row 24 of the caller", 0x07, 0x07);
        my_gotoyx(5, 7);
        my_setcursor(0x0607);
        // The cursor at 5,7 with shape 0x0607 and the screen as it stands now are what
        // expect_restored compares against after each run.
        before = video_buffer;
        before_cursor = video_cursor;
    }
    void TearDown() override {
        // help_file is restored before the base teardown resets the help system.
        help_file = saved_help_file;
        help_test::TearDown();
    }

    // Runs the viewer on link with the keys; every key must be used.
    void run(std::string_view link, std::initializer_list<key_code> keys) {
        // script replaces the keyboard, so the photographs of an earlier run in the same test are
        // gone and at(0) refers to this run.
        script(keys);
        help_system(link);
        // A viewer that closes too early leaves keys unread, so this catches an Esc that was never
        // needed.
        EXPECT_EQ(keyboard.remaining(), 0u) << "keys left over";
    }
    void expect_restored() {
        EXPECT_TRUE(same_screen(before, video_buffer)) << "the screen is as before";
        EXPECT_EQ(video_cursor.row, before_cursor.row);
        EXPECT_EQ(video_cursor.column, before_cursor.column);
        EXPECT_EQ(video_cursor.shape, before_cursor.shape);
    }
    // An index past the last photograph is reported once, and an empty static frame is returned so
    // that the test goes on rather than reading out of range.
    const frame& at(std::size_t i) {
        static const frame none{};
        EXPECT_LT(i, frames().size());
        return i < frames().size() ? frames()[i] : none;
    }
    // The title row and the row of the focused link of a photograph.
    static std::string title(const frame& f) { return page_row(f.cells, 1); }
    // A hidden cursor means no link has the focus. Otherwise the answer is "row,column" of the
    // cursor, such as "3,1" for the first link of the contents.
    static std::string focused(const frame& f) {
        if (f.cursor.shape == cursor_hidden) return "no focus";
        return std::to_string(f.cursor.row) + "," + std::to_string(f.cursor.column);
    }
    // The error panel's message row.
    static std::string message(const frame& f) { return text(f.cells, 10, 0, 80); }
    static bool shows(const frame& f, const std::string& what) {
        // Only the first 68 characters of what are looked for, so a long expected message matches
        // when row 10 holds its start.
        return message(f).find(what.substr(0, 68)) != std::string::npos;
    }

    std::string saved_help_file;
    std::string shown_path;
    screen_cells before;
    cursor_state before_cursor;
};

// --------------------------------------------------------- opening, closing

TEST_F(Viewer, OpensTheContentsAndPutsEverythingBack) {
    // An empty link opens the contents chapter "*" of help_file; the single Esc both shows frame 0
    // and closes the viewer.
    run("", {key::esc});
    const frame& f = at(0);
    const std::string path_row = text(f.cells, 0, 0, 80);
    EXPECT_NE(path_row.find(shown_path), std::string::npos) << path_row;
    EXPECT_EQ(title(f), centred("Contents"));
    // "Contents" has 8 letters and is centred as (80 - 8) / 2 - 1 = 35 blanks after column 0, so
    // its chapter colour covers columns 36 to 43.
    EXPECT_EQ(attrs(f.cells, 1, 36, 8), "CCCCCCCC");
    EXPECT_EQ(page_row(f.cells, 2), "Welcome to the test help.");
    EXPECT_EQ(page_row(f.cells, 3), "First chapter");
    // "First chapter" is 13 cells in the highlight colour for the focused link, and the next cell
    // is plain text.
    EXPECT_EQ(attrs(f.cells, 3, 1, 14), "HHHHHHHHHHHHHT") << "the first link has the focus";
    EXPECT_EQ(attrs(f.cells, 4, 1, 15), "LLLLLLLLLLLLLLT");
    EXPECT_EQ(focused(f), "3,1") << "the cursor sits on the focused link";
    EXPECT_EQ(text(f.cells, 23, 24, 9), "Done<ESC>");
    EXPECT_EQ(text(f.cells, 23, 36, 21), "Back-track<BackSpace>");
    EXPECT_EQ(attrs(f.cells, 23, 24, 9), "nnnnkkkkk");
    // Ten slots of 8 cells follow a 7-cell first slot, and a closing blank brings the row to 7 +
    // 72 + 1 = 80.
    const std::string fkeys = std::string("1Help  ") + " 2Contns" + " 3Index " + " 4      " + " 5      " +
                              " 6Search" + " 7LdFile" + " 8      " + " 9      " + " 0      " + " ";
    EXPECT_EQ(text(f.cells, 24, 0, 80), fkeys);
    // The blank before each number takes the number colour too, so cells 7 and 8 (" 2") are both
    // N.
    EXPECT_EQ(attrs(f.cells, 24, 0, 9), "NFFFFFFNN");
    EXPECT_EQ(text(f.cells, 23, 0, 1), "\xD4") << "frame style 3";
    expect_restored();
}

// Lengths 76 and 78 fit the 78 cells between the frame and the arrow, while 79 and 80 are cut to
// their first 78 letters.
TEST_F(Viewer, ALongChapterTitleStaysInsideTheFrame) {
    // Row 1 has the frame in column 0 and the scroll bar's arrow in column
    // 79; a title of up to 78 characters is centred between them as ever.
    std::string letters;
    // Repeats A to Z until the string has 80 letters, enough for the longest title tried.
    for (int i = 0; letters.size() < 80; ++i) letters += static_cast<char>('A' + i % 26);
    for (const std::size_t length : {std::size_t{76}, std::size_t{78}, std::size_t{79}, std::size_t{80}}) {
        SCOPED_TRACE(length);
        help_file = dir.write("TITLE.HLP", heading("*", letters.substr(0, length)) + numbered_lines(30));
        run("", {key::esc});
        const screen_cells& cells = at(0).cells;
        const std::string shown = letters.substr(0, std::min<std::size_t>(length, 78));
        EXPECT_EQ(title(at(0)), centred(shown));
        EXPECT_EQ(text(cells, 1, 0, 1), "\xB3") << "the frame";
        EXPECT_EQ(attrs(cells, 1, 0, 1), "B");
        EXPECT_EQ(text(cells, 1, 79, 1), "\x18") << "the scroll bar's arrow";
        // The expected attributes are text colour with a run of chapter colour placed at (78 -
        // length) / 2. For a length of 76 that gives one T, 76 C and one T, which matches centred
        // putting one blank before the title from column 1.
        EXPECT_EQ(attrs(cells, 1, 1, 78), std::string(78 - shown.size(), 'T').insert((78 - shown.size()) / 2,
                                                                                     shown.size(), 'C'));
    }
    expect_restored();
}

// On the first level BackSpace redraws the same page (frames 0 and 1 are equal), and after a Tab
// it also leaves the focus on row 4.
TEST_F(Viewer, BackSpaceOnTheFirstPageStaysThere) {
    run("", {key::backspace, key::tab, key::backspace, key::esc});
    EXPECT_TRUE(same_screen(at(0).cells, at(1).cells));
    EXPECT_EQ(focused(at(3)), "4,1") << "the focus is kept";
    expect_restored();
}

// GONE^* names file GONE.HLP in the help file's directory. The message gives that path in DOS
// form, and one Esc both clears it and ends help_system.
TEST_F(Viewer, AMissingHelpFileIsReportedAndTheViewerCloses) {
    run("GONE^*", {key::esc});
    EXPECT_TRUE(shows(at(0), "cannot open help file \"" + on_c(dir.file("GONE.HLP")) + "\""));
    expect_restored();
}

TEST_F(Viewer, AMissingChapterIsReportedAndTheViewerCloses) {
    run("NOWHERE", {key::esc});
    EXPECT_TRUE(shows(at(0), "chapter \"NOWHERE\" not found in file \"" + shown_path + "\""));
    expect_restored();
}

// A FIFO and a directory named like help files must both be reported as unopenable instead of
// being read; each run starts a fresh script.
TEST_F(Viewer, AFifoOrADirectoryIsNoHelpFile) {
    ASSERT_EQ(::mkfifo(dir.file("PIPE.HLP").c_str(), 0600), 0);
    ::mkdir(dir.file("DIR.HLP").c_str(), 0700);
    run("PIPE^*", {key::esc});
    EXPECT_TRUE(shows(at(0), "cannot open help file \"" + on_c(dir.file("PIPE.HLP")) + "\""));
    run("DIR^*", {key::esc});
    EXPECT_TRUE(shows(at(0), "cannot open help file"));
    expect_restored();
}

// ------------------------------------------------------ links and levels

TEST_F(Viewer, FollowingALinkAndComingBack) {
    // Tab moves the focus to row 4 (SECOND) and Enter follows it. BackSpace then brings back the
    // contents with the focus still on that link.
    run("", {key::tab, key::enter, key::backspace, key::esc});
    EXPECT_EQ(title(at(2)), centred("The second chapter"));
    EXPECT_EQ(page_row(at(2).cells, 2), "Second text.");
    EXPECT_EQ(title(at(3)), centred("Contents"));
    EXPECT_EQ(focused(at(3)), "4,1") << "back on the link that was followed";
    expect_restored();
}

TEST_F(Viewer, ThreeLinksDeepAndThreeBackTracksReturnToTheSamePlace) {
    run("LONG", {key::pgdn, key::tab, key::enter, key::enter, key::enter, key::backspace, key::backspace,
                 key::backspace, key::esc});
    const frame& start = at(2);
    EXPECT_EQ(page_row(start.cells, 2), "line 21");
    EXPECT_EQ(focused(start), "11,1");
    EXPECT_EQ(title(at(3)), centred("The first chapter"));
    EXPECT_EQ(title(at(4)), centred("The second chapter"));
    EXPECT_EQ(page_row(at(5).cells, 2), "Third text.");
    EXPECT_EQ(title(at(6)), centred("The second chapter"));
    EXPECT_EQ(focused(at(6)), "3,1");
    EXPECT_EQ(title(at(7)), centred("The first chapter"));
    EXPECT_TRUE(same_screen(at(8).cells, start.cells)) << "the same page, scroll position and focus";
    EXPECT_EQ(focused(at(8)), "11,1");
    expect_restored();
}

// Two Enters open FIRST and then SECOND; one Esc at that depth ends the whole viewer, not just the
// top level.
TEST_F(Viewer, EscFromADeepLevelClosesTheViewer) {
    run("", {key::enter, key::enter, key::esc});
    EXPECT_EQ(title(at(2)), centred("The second chapter"));
    expect_restored();
}

// Each case tabs from row 3 to the failing link on row 3 + tabs. Enter brings up the error, Space
// clears it and Esc closes the viewer. Frame tabs is the page before Enter, frame tabs + 1 is the
// error and frame tabs + 2 is the page after Space.
TEST_F(Viewer, AFailedLinkLeavesTheUserOnItsPage) {
    struct failure {
        int tabs;
        std::string message;
    };
    const failure cases[] = {
        {2, "chapter \"NO\" not found in file \"" + shown_path + "\""},
        {3, "cannot open help file \"" + on_c(dir.file("GONE.HLP")) + "\""},
        {4, "search string \"zzz\" not found"},
    };
    for (const failure& c : cases) {
        script({});
        for (int i = 0; i < c.tabs; ++i) keyboard.push(key::tab);
        for (key_code k : {key::enter, key::space, key::esc}) keyboard.push(k);
        help_system("");
        const frame& error = at(c.tabs + 1);
        EXPECT_TRUE(shows(error, c.message)) << message(error);
        const frame& after = at(c.tabs + 2);
        EXPECT_EQ(title(after), centred("Contents"));
        EXPECT_EQ(focused(after), std::to_string(3 + c.tabs) + ",1") << c.message;
        EXPECT_TRUE(same_screen(at(c.tabs).cells, after.cells)) << c.message;
    }
    expect_restored();
}

// Checks the threshold for following a link: with 4095 free bytes the link is refused and with
// 4096 it is followed.
TEST_F(Viewer, NotEnoughFreeMemoryRefusesToFollow) {
    struct memory_case {
        unsigned long free;
        bool follows;
    };
    // Static so the captureless lambda, which must become a function pointer, can still read the
    // value each case sets.
    static unsigned long free_bytes = 0;
    const free_memory_query previous = set_help_free_memory_query([] { return free_bytes; });
    for (const memory_case c : {memory_case{100, false}, memory_case{4095, false}, memory_case{4096, true}}) {
        free_bytes = c.free;
        // A refusal puts up a message that takes an extra Space before Esc.
        if (c.follows)
            run("", {key::tab, key::enter, key::esc});
        else
            run("", {key::tab, key::enter, key::space, key::esc});
        if (c.follows) {
            EXPECT_EQ(title(at(2)), centred("The second chapter")) << c.free;
        } else {
            EXPECT_TRUE(shows(at(2), "not enough free memory")) << c.free;
            // The page before Enter and the page after the message is cleared match, so nothing
            // opened and the focus did not move.
            EXPECT_TRUE(same_screen(at(1).cells, at(3).cells)) << "the same page, the same focus";
        }
    }
    // Puts back the query that was in place before, so later tests see real free memory.
    set_help_free_memory_query(previous);
    expect_restored();
}

TEST_F(Viewer, PastTheBudgetOfLevelsANewLevelIsRefusedAsIfMemoryRanOut) {
    // F2 opens the contents as one level more; each route ends on the key
    // that would open level budget + 1.
    struct route {
        const char* what;
        int contents;                     // F2 presses first
        std::vector<key_code> to_refusal;  // then these, the last one refused
        std::vector<key_code> back_out;   // after the message, back to the page of the last F2
    };
    const int budget = help_level_budget;
    // The opening page is itself a level. Route 1: budget - 1 F2 presses fill the budget and the
    // next F2 is refused. Route 2: one F2 fewer leaves room for the viewer that F1 opens from the
    // search panel, and that viewer's F2 is refused. Route 3: with the budget full, that F1 is
    // refused.
    const route routes[] = {
        {"following a link", budget - 1, {key::f2}, {}},
        {"the levels of a viewer opened from the search panel count", budget - 2, {key::f6, key::f1, key::f2},
         {key::esc, key::esc}},
        {"a viewer from the search panel is a level itself", budget - 1, {key::f6, key::f1}, {key::esc}},
    };
    for (const route& r : routes) {
        SCOPED_TRACE(r.what);
        script({});
        for (int i = 0; i < r.contents; ++i) keyboard.push(key::f2);
        for (key_code k : r.to_refusal) keyboard.push(k);
        keyboard.push(key::space);
        for (key_code k : r.back_out) keyboard.push(k);
        for (int i = 0; i < r.contents; ++i) keyboard.push(key::backspace);
        keyboard.push(key::esc);
        help_system("");
        EXPECT_EQ(keyboard.remaining(), 0u);

        // The frame after the refused key holds the message; for route 1 that is frame budget - 1
        // + 1 = budget.
        const std::size_t refused = r.contents + r.to_refusal.size();
        EXPECT_TRUE(shows(at(refused), "not enough free memory")) << message(at(refused));
        EXPECT_TRUE(same_screen(at(refused - 1).cells, at(refused + 1).cells)) << "nothing was opened";
        // The last photograph is the page before the final Esc, after every BackSpace has run.
        const std::size_t last_page = frames().size() - 1;
        EXPECT_TRUE(same_screen(at(0).cells, at(last_page).cells)) << "BackSpace leads back to the first page";
        EXPECT_EQ(focused(at(last_page)), focused(at(0)));
    }
    expect_restored();
}

// ------------------------------------------------------------ moving focus

TEST_F(Viewer, TabAndArrowsMoveAmongTheLinks) {
    // Each pair gives the focus after its key. Tab and Shift-Tab cycle rows 3 to 7 with
    // wrap-around, while Left/Right and Up/Down step without wrapping. A typed letter moves to the
    // next link whose text starts with it, in either case, and stays put when none does ('z'). F4
    // has no action.
    const std::vector<std::pair<key_code, const char*>> steps = {
        {key::tab, "4,1"},       {key::tab, "5,1"},       {key::tab, "6,1"},        {key::tab, "7,1"},
        {key::tab, "3,1"},       {key::shift_tab, "7,1"}, {key::left, "6,1"},       {key::grey_left, "5,1"},
        {key::right, "6,1"},     {key::grey_right, "7,1"}, {key::down, "7,1"},      {key::up, "6,1"},
        {key::grey_up, "5,1"},   {key::grey_down, "6,1"}, {typed('s'), "4,1"},         {typed('F'), "3,1"},
        {typed('f'), "3,1"},        {typed('z'), "3,1"},        {key::f4, "3,1"},         {key::esc, nullptr},
    };
    script({});
    for (const auto& step : steps) keyboard.push(step.first);
    help_system("");
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_EQ(focused(at(i + 1)), steps[i].second) << "after key " << i;
    expect_restored();
}

// THIRD holds no link, so the cursor is hidden and both Enter and Tab leave the page as it was.
TEST_F(Viewer, EnterWithoutALinkDoesNothing) {
    run("THIRD", {key::enter, key::tab, key::esc});
    EXPECT_EQ(focused(at(0)), "no focus");
    EXPECT_TRUE(same_screen(at(0).cells, at(2).cells));
    expect_restored();
}

// --------------------------------------------------------------- scrolling

TEST_F(Viewer, KeysThatScrollDoNothingInAShortChapter) {
    // THIRD fits on one page: every scrolling key redraws the same screen, and column 79 of row 1
    // keeps the frame instead of a scroll arrow.
    run("THIRD", {key::pgdn, key::pgup, key::home, key::end, key::down, key::up, key::grey_pgdn, key::esc});
    for (std::size_t i = 1; i < frames().size(); ++i) EXPECT_TRUE(same_screen(at(0).cells, at(i).cells)) << i;
    EXPECT_EQ(text(at(0).cells, 1, 79, 1), "\xBA") << "no scroll bar";
}

TEST_F(Viewer, ScrollingALongChapterWithoutLinks) {
    // PLAIN has 100 lines and 21 page rows, so the top line ranges from 0 to 79. PgDn adds 21 (0,
    // 21, 42, 63) and then stops at 79; PgUp from 79 gives 58.
    const std::vector<std::pair<key_code, int>> steps = {
        {key::down, 1},     {key::grey_down, 2}, {key::up, 1},     {key::grey_up, 0},  {key::up, 0},
        {key::pgdn, 21},    {key::grey_pgdn, 42}, {key::pgdn, 63}, {key::pgdn, 79},    {key::down, 79},
        {key::pgup, 58},    {key::home, 0},       {key::end, 79},  {key::grey_home, 0}, {key::grey_end, 79},
        {key::grey_pgup, 58}, {key::esc, 0},
    };
    script({});
    for (const auto& step : steps) keyboard.push(step.first);
    help_system("PLAIN");
    EXPECT_EQ(page_row(at(0).cells, 2), "line 0");
    EXPECT_EQ(text(at(0).cells, 1, 79, 1), "\x18") << "a scroll bar";
    EXPECT_EQ(text(at(0).cells, 22, 79, 1), "\x19");
    // The thumb runs on rows 2 to 21, between the arrows on rows 1 and 22; it sits on row 21 once
    // the top line reaches 79.
    EXPECT_EQ(text(at(0).cells, 2, 79, 1), "\xB2") << "the thumb at the top";
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_EQ(page_row(at(i + 1).cells, 2), "line " + std::to_string(steps[i].second)) << "after key " << i;
    EXPECT_EQ(text(at(9).cells, 21, 79, 1), "\xB2") << "the thumb at the bottom";
    EXPECT_EQ(title(at(0)), centred("Plain | bars")) << "a title is shown as it is";
}

TEST_F(Viewer, DownOnTheLastLinkScrollsAndKeepsOrMovesTheFocus) {
    // LONG: two links on line 2, the next on line 30, beyond the first page.
    struct step {
        int top;
        const char* focus;
    };
    const step steps[] = {
        {0, "4,12"},      // Tab: the second link of line 2
        {1, "3,12"},      // no link below: one line down, the focus stays on its link
        {2, "2,12"},      //
        {3, "no focus"},  // the link has gone off the top
        {4, "no focus"},  {5, "no focus"}, {6, "no focus"}, {7, "no focus"}, {8, "no focus"}, {9, "no focus"},
        {10, "22,1"},     // a link came into view below
    };
    script({key::tab});
    for (std::size_t i = 1; i < std::size(steps); ++i) keyboard.push(key::down);
    keyboard.push(key::esc);
    help_system("LONG");
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(page_row(at(i + 1).cells, 7), "line " + std::to_string(steps[i].top + 5)) << "after key " << i;
        EXPECT_EQ(focused(at(i + 1)), steps[i].focus) << "after key " << i;
    }
}

TEST_F(Viewer, UpOnTheFirstLinkScrollsBack) {
    run("LONG", {key::pgdn, key::up, key::up, key::esc});
    EXPECT_EQ(focused(at(1)), "11,1");
    EXPECT_EQ(page_row(at(2).cells, 2), "line 20");
    EXPECT_EQ(focused(at(2)), "12,1");
    EXPECT_EQ(page_row(at(3).cells, 2), "line 19");
}

// --------------------------------------------------------------- search hits

TEST_F(Viewer, ASearchOpensTheChapterAtItsHit) {
    struct hit_case {
        int line;
        int top;
        int row;
    };
    for (const hit_case c : {hit_case{0, 0, 2}, hit_case{10, 0, 12}, hit_case{11, 1, 12}, hit_case{30, 20, 12},
                             hit_case{89, 79, 12}, hit_case{95, 79, 18}}) {
        std::string body = numbered_lines(100);
        const std::string line = "line " + std::to_string(c.line) + "\n";
        body.replace(body.find(line), line.size(), "Needle " + std::to_string(c.line) + "\n");
        help_file = dir.write("SEARCH.HLP", heading("*", "Hits") + body);
        run("%needle", {key::home, key::esc});
        const screen_cells& cells = at(0).cells;
        EXPECT_EQ(page_row(cells, 2), (c.top == c.line ? "Needle " : "line ") + std::to_string(c.top)) << c.line;
        EXPECT_EQ(text(cells, c.row, 1, 6), "Needle") << c.line;
        // Column 0 is the border, the six cells of "Needle" take colours outside the table (cell 1
        // is checked for 0xE1), and the text colour follows.
        EXPECT_EQ(attrs(cells, c.row, 0, 9), "B??????TT") << c.line;
        EXPECT_EQ(cells[c.row * 80 + 1].attr, 0xE1) << c.line;
        // After Home redraws the page, no cell keeps 0xE1.
        bool marked_after_redraw = false;
        for (const screen_element& e : at(1).cells) marked_after_redraw |= e.attr == 0xE1;
        EXPECT_FALSE(marked_after_redraw) << "only the first drawing marks the hit";
    }
}

// ---------------------------------------------------------- function keys

TEST_F(Viewer, FunctionKeysOpenHelpOnHelpContentsAndIndex) {
    // F3 opens INDEX, F1 opens HYPE.HLP from the same directory and F2 opens the contents, each as
    // a new level. Every BackSpace returns to FIRST with the focus back on row 3.
    run("FIRST", {key::f3, key::backspace, key::f1, key::backspace, key::f2, key::backspace, key::esc});
    EXPECT_EQ(title(at(1)), centred("Index"));
    EXPECT_EQ(title(at(3)), centred("Using help"));
    EXPECT_NE(text(at(3).cells, 0, 0, 80).find(on_c(dir.file("HYPE.HLP"))), std::string::npos);
    EXPECT_EQ(title(at(5)), centred("Contents"));
    EXPECT_EQ(title(at(6)), centred("The first chapter"));
    EXPECT_EQ(focused(at(6)), "3,1");
    expect_restored();
}

// ------------------------------------------------------------ search panel

TEST_F(Viewer, TheSearchPanelFollowsTheTextTyped) {
    run("LONG", {key::f6, typed('l'), typed('i'), typed('n'), typed('e'), typed(' '), typed('4'), typed('0'), key::enter, key::esc});
    const frame& panel = at(1);
    EXPECT_NE(text(panel.cells, 8, 12, 54).find("SEARCH"), std::string::npos);
    EXPECT_EQ(text(panel.cells, 9, 13, 11), "Search For:");
    EXPECT_NE(text(panel.cells, 12, 12, 54).find("OK<ENTER>"), std::string::npos);
    EXPECT_NE(text(panel.cells, 12, 12, 54).find("Cancel<ESC>"), std::string::npos);
    EXPECT_NE(text(panel.cells, 12, 12, 54).find("Help<F1>"), std::string::npos);
    const frame& hit = at(9);
    EXPECT_EQ(page_row(hit.cells, 2), "deep link") << "line 30 on top, line 40 on row 12";
    EXPECT_EQ(text(hit.cells, 12, 1, 7), "line 40");
    EXPECT_EQ(hit.cells[12 * 80 + 1].attr, 0xE1);
    expect_restored();
}

TEST_F(Viewer, TheSearchPanelRefusesSpecialCharacters) {
    // '%' in the field is refused on Enter and again on Tab, and Space clears each message. The
    // first Esc closes the panel without a message and the second closes the viewer.
    run("LONG", {key::f6, typed('5'), typed('0'), typed('%'), key::enter, key::space, key::tab, key::space, key::esc,
                 key::esc});
    const std::string refused = "Special characters %,^,! and @ are prohibited in search strings";
    EXPECT_TRUE(shows(at(5), refused)) << message(at(5));
    EXPECT_TRUE(shows(at(7), refused)) << "Tab out of the field is refused too";
    EXPECT_TRUE(same_screen(at(9).cells, at(0).cells)) << "Esc closes the panel without a message";
    expect_restored();
}

TEST_F(Viewer, TheSearchPanelCancelledFollowsNothing) {
    // Two Tabs move from the field to OK and then Cancel, and Space presses Cancel; the page comes
    // back unchanged with the focus on row 4.
    run("LONG", {key::f6, typed('x'), key::tab, key::tab, key::space, key::esc});
    EXPECT_EQ(focused(at(5)), "4,1") << "back on the page, the focus kept";
    EXPECT_TRUE(same_screen(at(0).cells, at(5).cells));
}

// Which control of the search panel waits in a photograph, by the cursor.
std::string control_at(const frame& f) {
    // The field's cursor is on row 9. On row 12, the OK, Cancel and Help buttons hold it at
    // columns 23, 34 and 47.
    if (f.cursor.row == 9) return "field";
    if (f.cursor.row != 12) return "elsewhere";
    switch (f.cursor.column) {
        case 23: return "ok";
        case 34: return "cancel";
        case 47: return "help";
        default: return "elsewhere";
    }
}

TEST_F(Viewer, TheSearchPanelButtonsAndKeys) {
    // Tab and the arrows move among the field and buttons with wrap-around, and Alt-S goes
    // straight to the field. Space on Help opens a viewer, whose Esc returns to the Help button.
    // The next Esc closes the panel and the last Esc closes the viewer.
    const std::vector<std::pair<key_code, const char*>> steps = {
        {key::f6, "field"},         {key::tab, "ok"},           {key::right, "cancel"},    {key::grey_right, "help"},
        {key::down, "ok"},          {key::left, "help"},        {key::shift_tab, "cancel"}, {key::shift_tab, "ok"},
        {key::shift_tab, "field"},  {key::shift_tab, "help"},   {alt('s'), "field"},          {key::tab, "ok"},
        {key::grey_down, "cancel"}, {key::up, "ok"},            {key::grey_up, "help"},    {key::space, "elsewhere"},
        {key::esc, "help"},         {key::esc, "elsewhere"},    {key::esc, nullptr},
    };
    script({});
    for (const auto& step : steps) keyboard.push(step.first);
    help_system("LONG");
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_EQ(control_at(at(i + 1)), steps[i].second) << "after key " << i;
    // Frame 16 is the photograph after Space on the Help button, the viewer that button opens.
    EXPECT_EQ(title(at(16)), centred("Contents")) << "Help opens the contents";
    EXPECT_TRUE(same_screen(at(18).cells, at(0).cells)) << "the page after the panel";
    expect_restored();
}

TEST_F(Viewer, HelpFromTheSearchPanelOpensASecondViewer) {
    // Inside the second viewer Tab moves only its own focus (3,1 to 4,1). Its Esc returns to the
    // panel as it was, and the first viewer's links still move and can be followed, down to the NO
    // link's error.
    run("", {key::tab, key::f6, key::f1, key::tab, key::esc, key::esc, key::tab, key::enter, key::space, key::esc});
    EXPECT_EQ(focused(at(1)), "4,1");
    const frame& inner = at(3);
    EXPECT_EQ(title(inner), centred("Contents"));
    EXPECT_EQ(focused(inner), "3,1") << "a viewer of its own";
    EXPECT_EQ(focused(at(4)), "4,1");
    EXPECT_TRUE(same_screen(at(2).cells, at(5).cells)) << "the search panel as it was";
    EXPECT_EQ(control_at(at(5)), "field");
    EXPECT_TRUE(same_screen(at(1).cells, at(6).cells)) << "the first viewer's page";
    EXPECT_EQ(focused(at(6)), "4,1") << "and its focus";
    EXPECT_EQ(focused(at(7)), "5,1") << "its links still move the focus";
    EXPECT_TRUE(shows(at(8), "chapter \"NO\" not found")) << "and can be followed";
    EXPECT_EQ(focused(at(9)), "5,1");
    expect_restored();
}

// ---------------------------------------------------------------- load file

TEST_F(Viewer, F7OpensAnotherHelpFile) {
    dir.write("OTHER.HLP", heading("*", "Other file") + "Other text.\n");
    dir.write("NOTES.TXT", "not listed");
    // F7 opens the file panel, Down and Enter load OTHER.HLP as a new level and BackSpace returns.
    // A second F7 cancelled with Esc follows nothing.
    run("", {key::f7, key::down, key::enter, key::backspace, key::f7, key::esc, key::esc});
    const frame& panel = at(1);
    EXPECT_NE(text(panel.cells, 2, 0, 80).find("SELECT HELP FILE"), std::string::npos);
    const std::string listed = text(panel.cells, 6, 0, 80) + text(panel.cells, 7, 0, 80);
    EXPECT_NE(listed.find("APP.HLP"), std::string::npos);
    EXPECT_NE(listed.find("OTHER.HLP"), std::string::npos);
    EXPECT_EQ(listed.find("NOTES.TXT"), std::string::npos) << "the help file's extension picks the files";
    const frame& other = at(3);
    EXPECT_EQ(title(other), centred("Other file"));
    EXPECT_NE(text(other.cells, 0, 0, 80).find(on_c(dir.file("OTHER.HLP"))), std::string::npos);
    EXPECT_EQ(page_row(other.cells, 2), "Other text.");
    EXPECT_EQ(title(at(4)), centred("Contents")) << "BackSpace returns to the first file";
    EXPECT_TRUE(same_screen(at(0).cells, at(6).cells)) << "a cancelled choice follows nothing";
    // Loading a file puts its path at the front of the help file history.
    ASSERT_FALSE(hfile_history->list.empty());
    EXPECT_NE(hfile_history->list.front().find("OTHER.HLP"), std::string::npos);
    expect_restored();
}

// ------------------------------------------------- what the caller gets back

TEST_F(Viewer, TheCursorComesBackInTheShapeOfTheOpenDialog) {
    struct cursor_case {
        bool in_dialog;
        std::uint16_t shape;
        std::uint16_t expected;
    };
    const std::uint16_t insert_shape = video_data[0].insert_cursor;
    const std::uint16_t overwrite_shape = video_data[0].overwrite_cursor;
    const key_code keys[] = {key::esc};
    // Outside a dialog the caller's shape comes back unchanged. Inside one, with insert_status 1,
    // an overwrite-shaped cursor comes back in the insert shape; a hidden cursor stays hidden
    // either way, and the position 4,9 always returns.
    for (const cursor_case c : {cursor_case{false, 0x0B0C, 0x0B0C}, cursor_case{false, cursor_hidden, cursor_hidden},
                                cursor_case{true, overwrite_shape, insert_shape},
                                cursor_case{true, cursor_hidden, cursor_hidden}}) {
        Dialog dialog = c.in_dialog ? create_dialog(3, 3, 5, 20, "OPEN", keys, 1) : nullptr;
        insert_status = 1;
        my_gotoyx(4, 9);
        my_setcursor(c.shape);
        run("", {key::esc});
        EXPECT_EQ(video_cursor.shape, c.expected) << c.in_dialog << " " << c.shape;
        EXPECT_EQ(video_cursor.row, 4);
        EXPECT_EQ(video_cursor.column, 9);
        remove_dialog(dialog);
    }
}

TEST_F(Viewer, GlobalsAreReadForTheViewerAndTheCallersChainsComeBack) {
    // The viewer reads HELP.GLB from the working directory, so ^G"MODEL" shows QM-358 rather than
    // the caller's "outer" definition.
    help_file = dir.write("GLOBALS.HLP", heading("*", "Globals") + "Radio: ^G\"MODEL\" @LINK[link]\n");
    dir.write("HELP.GLB", "MODEL,S,QM-358\n");
    // The caller's definitions and one-link chain are in place before the run, so the test can
    // check that they are the same objects afterwards and that no link was appended (next stays
    // null).
    global_entry outer_definitions{"MODEL", 'S', "outer", nullptr};
    link_node outer_link{"OUTER", 9, 9, 1, 0, nullptr, nullptr};
    global_list = &outer_definitions;
    start_link = end_link = &outer_link;
    {
        // The working directory changes only for this block, so HELP.GLB is found for this run
        // alone.
        working_directory here(dir.path);
        run("", {key::esc});
    }
    EXPECT_EQ(page_row(at(0).cells, 2), "Radio: QM-358 link");
    EXPECT_EQ(global_list, &outer_definitions);
    EXPECT_EQ(start_link, &outer_link);
    EXPECT_EQ(end_link, &outer_link);
    EXPECT_EQ(outer_link.next, nullptr);
    // These globals point at objects on this test's stack, so they are cleared before the objects
    // go away.
    global_list = nullptr;
    start_link = end_link = nullptr;
}

TEST_F(Viewer, ADefinitionsFileMissingShowsNoValue) {
    // The reference gives no width, and with no HELP.GLB in the working directory it shows
    // nothing, so the brackets close up to "[]".
    help_file = dir.write("GLOBALS.HLP", heading("*", "Globals") + "[^G\"MODEL\"]\n");
    {
        working_directory here(dir.path);
        run("", {key::esc});
    }
    EXPECT_EQ(page_row(at(0).cells, 2), "[]");
}

}  // namespace
}  // namespace eep::test
