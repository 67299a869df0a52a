/*
 * Tests the file open panel and its helpers against a dos_tree whose D: drive holds CHAN.TXT (100
 * bytes), ALPHA.TXT, notes.doc, SUB\INNER.TXT and an empty EMPTY folder. FilePanelTest::run fills
 * a recording keyboard, calls file_panel and then checks the returned key, the filename, filespec
 * and history written back, and the captured frames. Frames are read by fixed screen coordinates.
 * focus_in maps each frame to a field number: 1 File field, 2 file list, 3 directory list, 4 to 7
 * the OK, Cancel, Help and extra buttons. The list loaders, formatters and path functions are also
 * called directly.
 */
#include "stdpanel/file_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cua/help_hook.h"
#include "support/dos_tree.h"
#include "support/keyloop_fixture.h"

namespace eep::test {
namespace {


// Where the panel's parts are on screen: the dialog's frame is at (2, 7).
constexpr int field_row = 3;
constexpr int field_column = 14;
constexpr int list_top = 5;
constexpr int first_row = 6;
constexpr int left_name = 10;
constexpr int right_name = 25;
constexpr int summary_row = 18;
constexpr int info_row = 19;
constexpr int dir_text = 42;
constexpr int button_column = 58;
// Rows of the four buttons, indexed in the same order as focus fields 4 to 7.
constexpr int button_rows[] = {6, 8, 12, 14};  // OK, Cancel, Help, extra

// Every link passed to the help hook since SetUp cleared it.
std::vector<std::string> help_links;
void record_help(std::string_view link) { help_links.emplace_back(link); }

// Changes only ASCII a to z; other bytes pass through untouched.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The DOS form of a host directory on drive C:, as the panel shows it.
std::string c_form(const std::filesystem::path& host) {
    // For example, host /tmp/x becomes C:/tmp/x, then C:\tmp\x, then C:\TMP\X\.
    std::string text = "C:" + host.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return upper(text) + "\\";
}

// Which field had the focus while the panel waited: each control writes its
// own key summary on row 24; a focused button shows its label highlighted.
int focus_in(const frame& shot) {
    // Thirteen cells are exactly the width of the longest prefix tested, "STRING INPUT:".
    const std::string help = text(shot.cells, 24, 0, 13);
    if (help.starts_with("STRING INPUT:")) return 1;
    if (help.starts_with("DIR LIST:")) return 2;
    if (help.starts_with("LIST BOX:")) return 3;
    // A frame showing button help with no highlighted first cell in any of the four rows falls
    // through to 0.
    if (help.starts_with("BUTTON:"))
        for (int i = 0; i < 4; ++i)
            if (attrs(shot.cells, button_rows[i], button_column, 1) == "H") return 4 + i;
    return 0;
}

class FilePanelTest : public keyloop_test {
protected:
    // The dos_tree member is built with the fixture, so D: is mounted and current before SetUp
    // runs and before these files are written into it.
    void SetUp() override {
        keyloop_test::SetUp();
        beep_errors = 0;
        set_help_hook(record_help);
        help_links.clear();
        // A hundred bytes, so the size column shows 100 in the description line.
        tree.file("CHAN.TXT", std::string(100, 'x'));
        tree.file("ALPHA.TXT");
        // Lower case on purpose, to show that the list keeps host case and sorts after upper-case
        // names.
        tree.file("notes.doc");
        tree.file("SUB/INNER.TXT");
        tree.dir("EMPTY");
    }

    // field is the focus the panel starts in. A nonzero extra adds a fourth button labelled from
    // the given text, which returns that key.
    key_code run(const std::vector<key_code>& keys, int field = 1, key_code extra = 0) {
        keyboard = recording_keyboard{};
        for (key_code k : keys) keyboard.push(k);
        const key_code result = file_panel("OPEN FILE", field, filename, filespec, &history, extra,
                                           extra != 0 ? "Save|<F2>|" : nullptr);
        // Every scripted key must be consumed: a panel that returns early, or a script too short
        // to end it, fails here.
        EXPECT_EQ(keyboard.remaining(), 0u);
        return result;
    }

    bool shown(std::string_view message) const {
        for (const frame& shot : frames())
            for (int y = 0; y < screen_rows; ++y)
                if (text(shot.cells, y, 0, screen_columns).find(message) != std::string::npos) return true;
        return false;
    }

    // One entry per frame. The panel captures a frame each time it waits for a key, so seven Tabs
    // and an Esc give eight entries.
    std::vector<int> focus_sequence() const {
        std::vector<int> focus;
        for (const frame& shot : frames()) focus.push_back(focus_in(shot));
        return focus;
    }

    static std::string field_shown(const frame& shot, std::size_t n) {
        return text(shot.cells, field_row, field_column, static_cast<int>(n));
    }

    // Declared first, so it is built before the starting texts and torn down after them.
    dos_tree tree;
    std::string filename = "CHAN.TXT";
    std::string filespec = "*.*";
    history_handle history;

};

// ---- The panel as it opens ----

TEST_F(FilePanelTest, OpensInTheCurrentDirectoryWithTheStartingNameSelected) {
    // Kept so the panel can be checked to restore the screen exactly.
    const screen_cells before = video_buffer;
    EXPECT_EQ(run({key::esc}), key::esc);

    const frame& shot = frames()[0];
    // The title is centred on the frame's top edge: column 7 + 27 = 34.
    EXPECT_EQ(text(shot.cells, 2, 7, 64).find("OPEN FILE"), 27u);
    EXPECT_EQ(text(shot.cells, field_row, 8, 5), "File:");
    EXPECT_EQ(attrs(shot.cells, field_row, 8, 5), "btttt");
    EXPECT_EQ(field_shown(shot, 9), "CHAN.TXT ");  // the starting text, untouched
    EXPECT_EQ(focus_in(shot), 1);

    EXPECT_EQ(text(shot.cells, list_top, 8, 31), cp437("╔═══════════D:\\*.*════════════╗"));
    // Entries fill rows left to right: entry i goes to row first_row + i / 2, in the left column
    // when i is even. ALPHA.TXT and CHAN.TXT share the first row, and notes.doc starts the second.
    EXPECT_EQ(text(shot.cells, first_row, left_name, 27), "ALPHA.TXT      CHAN.TXT    ");
    EXPECT_EQ(text(shot.cells, first_row + 1, left_name, 12), "notes.doc   ");
    // The cursor attribute sits on CHAN.TXT, the starting name.
    EXPECT_EQ(attrs(shot.cells, first_row, right_name, 12), std::string(12, 'c'));
    EXPECT_EQ(text(shot.cells, info_row, 9, 24), "CHAN.TXT           100  ");
    const std::string summary = text(shot.cells, summary_row, 9, 29);
    EXPECT_TRUE(std::regex_search(summary, std::regex("^D:[0-9]+K\xCD" "3 files\xCD+$"))) << summary;

    EXPECT_EQ(text(shot.cells, list_top, 41, 15), cp437("┌Directories──┐"));
    EXPECT_EQ(text(shot.cells, first_row, dir_text, 6), "EMPTY\\");
    EXPECT_EQ(text(shot.cells, first_row + 1, dir_text, 4), "SUB\\");
    EXPECT_EQ(text(shot.cells, first_row + 2, dir_text, 2), "C:");
    EXPECT_EQ(text(shot.cells, first_row + 3, dir_text, 2), "D:");

    EXPECT_EQ(text(shot.cells, button_rows[0], button_column, 9), "OK<ENTER>");
    EXPECT_EQ(text(shot.cells, button_rows[1], button_column, 11), "Cancel<ESC>");
    EXPECT_EQ(text(shot.cells, button_rows[2], button_column, 8), "Help<F1>");
    EXPECT_EQ(text(shot.cells, button_rows[3], button_column, 8), std::string(8, ' '));

    // The busy indicator's cells are back while the panel waits.
    EXPECT_EQ(text(shot.cells, 0, 69, 9), std::string(9, ' '));
    EXPECT_TRUE(same_screen(video_buffer, before));
}

TEST_F(FilePanelTest, ExtraButtonAndItsKey) {
    // From field 1, Shift+Tab wraps to field 7, the extra button, and Space presses it.
    EXPECT_EQ(run({key::shift_tab, key::space}, 1, key::f2), key::f2);
    EXPECT_EQ(text(frames()[1].cells, button_rows[3], button_column, 8), "Save<F2>");
    EXPECT_EQ(focus_in(frames()[1]), 7);
    EXPECT_EQ(filename, "CHAN.TXT");
    EXPECT_EQ(filespec, "*.*");
    // Pressing the extra button records history even though the filename and filespec stay as they
    // were.
    ASSERT_EQ(history.count, 1);

    filename = "CHAN.TXT";
    EXPECT_EQ(run({key::f2}, 1, key::f2), key::f2);  // the key itself, from any field
}

TEST_F(FilePanelTest, HiddenAndReadOnlyFilesShowTheirAttributes) {
    // A host name with a leading dot is reported as hidden. A file left with only owner read
    // permission is reported as read-only.
    tree.file(".hidden");
    tree.file("LOCKED.TXT");
    std::filesystem::permissions(tree.path("LOCKED.TXT"), std::filesystem::perms::owner_read);
    std::vector<std::string> entries;
    ASSERT_EQ(load_file_list("D:\\*.*", entries), 1);
    std::vector<std::string> names;
    for (const std::string& e : entries) names.push_back(e.substr(0, e.find(' ')));
    // ".hidden" sorts first because '.' comes before every letter in ASCII.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "ALPHA.TXT", "CHAN.TXT", "LOCKED.TXT", "notes.doc"}));
    EXPECT_TRUE(entries[0].ends_with(" H"));
    EXPECT_TRUE(entries[3].ends_with(" R"));
    // An entry without attributes ends in the time's a or p suffix and the space before the empty
    // attribute column.
    EXPECT_TRUE(entries[1].ends_with("a ") || entries[1].ends_with("p "));  // no attribute letters
}

// Every file is listed, under a name that opens exactly that file: members
// of a group equal ignoring case, names with spaces and names too long for
// the field beside their folder show by their aliases, and the description
// line tells the file under the cursor by its host name.
TEST_F(FilePanelTest, EveryFileIsListedAndPickedByItsDosName) {
    // Each file's contents are its own host name, so reading the picked DOS name back shows which
    // host file that name opens.
    struct alias_case {
        const char* what;
        std::vector<std::string> files;  // in the folder PICK
        std::vector<std::string> listed;
        int right;                       // Right presses in the list
        std::string picked;
        std::string described;           // the start of the description line
    };
    // "D:\PICK\" takes 8 of the field's 80 characters. A 74-character name exceeds the 72 left, so
    // it must be listed by an alias.
    const std::string long_name = std::string(70, 'L') + ".txt";  // D:\PICK\ leaves 72
    const alias_case cases[] = {
        {"a case group", {"UPPER.TXT", "Upper.Txt", "upper.txt"}, {"UPPER~1.TXT", "UPPER~2.TXT", "UPPER~3.TXT"}, 2,
         "D:\\PICK\\UPPER~3.TXT", "upper.txt "},
        {"a pair, neither exactly as typed", {"upper.txt", "Upper.Txt"}, {"UPPER~1.TXT", "UPPER~2.TXT"}, 1,
         "D:\\PICK\\UPPER~2.TXT", "upper.txt "},
        {"spaces", {"my radio.txt", "hf.txt"}, {"hf.txt", "MYRADI~1.TXT"}, 1, "D:\\PICK\\MYRADI~1.TXT",
         "my radio.txt "},
        {"a name too long for the field", {long_name, "hf.txt"}, {"LLLLLL~1.TXT", "hf.txt"}, 0,
         "D:\\PICK\\LLLLLL~1.TXT", std::string(44, 'L')},
        {"a mix, beside a file named like an alias", {"UPPER~1.TXT", "upper.txt", "UPPER.TXT", "a b"},
         {"UPPER~2.TXT", "UPPER~1.TXT", "AB~1", "UPPER~3.TXT"}, 3, "D:\\PICK\\UPPER~3.TXT", "upper.txt "},
    };
    for (const alias_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tree.path("PICK"));
        // The PICK folder is rebuilt for each case so that earlier cases' files cannot affect
        // alias numbering.
        for (const std::string& name : c.files) tree.file("PICK/" + name, name);
        filename = "D:\\PICK\\";
        std::vector<key_code> keys{key::tab};
        // The Tab enters the file list at its first entry, and each Right moves one entry along
        // the list's reading order.
        keys.insert(keys.end(), static_cast<std::size_t>(c.right), key::right);
        keys.push_back(key::enter);
        EXPECT_EQ(run(keys), key::enter);
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < c.listed.size(); ++i)
            listed.push_back(text(frames().back().cells, first_row + static_cast<int>(i / 2),
                                  i % 2 == 0 ? left_name : right_name, 12));
        // Trailing padding is trimmed so that shorter names compare equal.
        for (std::string& name : listed) name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(filename, c.picked);
        EXPECT_EQ(text(frames().back().cells, info_row, 9, static_cast<int>(c.described.size())), c.described);
        // The name picked leads back to the file under the cursor.
        std::string data;
        ASSERT_TRUE(dos_read_file(filename, data).ok());
        // Only the first 44 bytes are compared, the width of the description shown for the long
        // name.
        EXPECT_TRUE(c.described.starts_with(data.substr(0, std::min<std::size_t>(data.size(), 44)))) << data;
    }
}

// A 72-character name exactly fills the field after "D:\LONG\" and stays under its own name, cut
// to 12 cells in the list. The 73-character name needs an alias, BBBBBB~1, which has no extension.
// Both still count in the summary.
TEST_F(FilePanelTest, FilesWhoseFullNameCannotFitTheFieldShowByTheirAliases) {
    // D:\LONG\ leaves 72 characters of the field's 80.
    tree.file("LONG/" + std::string(72, 'a'));
    tree.file("LONG/" + std::string(73, 'b'));
    filename = "LONG\\";
    EXPECT_EQ(run({key::esc}), key::esc);
    const std::string summary = text(frames()[0].cells, summary_row, 9, 29);
    EXPECT_NE(summary.find("K\xCD" "2 files\xCD"), std::string::npos) << summary;
    EXPECT_EQ(text(frames()[0].cells, first_row, left_name, 27), std::string(12, 'a') + "   BBBBBB~1    ");
}

// ---- Entries and summaries ----

TEST(FileEntryFormat, DatesTimesSizesAndAttributes) {
    // Each row of cases checks one rule of the entry layout. The name and size fill 22 cells, as
    // in "CHAN.TXT" + 10 spaces + "1234". A longer name pushes the size right rather than being
    // cut. Then come a MM-DD-YY date, a 12-hour time with an a or p suffix and the R, H, S, A
    // letters in that order. Hours 0 and 13 show as 00:10a and 01:05p, while 12:00 is p and 11:59
    // is a.
    struct entry_case {
        const char* name;
        unsigned long long size;
        int year, month, day, hour, minute;
        int attrib;
        const char* want;
    };
    const entry_case cases[] = {
        {"CHAN.TXT", 1234, 1999, 3, 14, 12, 30, 0, "CHAN.TXT          1234  03-14-99 12:30p "},
        {"CHAN.TXT", 1234, 2000, 3, 14, 13, 5, 0, "CHAN.TXT          1234  03-14-00 01:05p "},
        {"A", 0, 2001, 12, 1, 0, 10, 0, "A                    0  12-01-01 00:10a "},
        {"A", 0, 2024, 1, 2, 23, 59, 0, "A                    0  01-02-24 11:59p "},
        {"A", 0, 2026, 5, 6, 12, 0, 0, "A                    0  05-06-26 12:00p "},
        {"A", 0, 2026, 5, 6, 11, 59, 0, "A                    0  05-06-26 11:59a "},
        {"A", 0, 1990, 1, 2, 11, 0, 0, "A                    0  01-02-90 11:00a "},
        {"A", 7, 1990, 1, 2, 9, 0, fa_rdonly | fa_hidden | fa_system | fa_arch,
         "A                    7  01-02-90 09:00a RHSA"},
        {"A", 7, 1990, 1, 2, 9, 0, fa_hidden | fa_arch, "A                    7  01-02-90 09:00a HA"},
        {"LONGER-THAN-12.TXT", 5, 1990, 1, 2, 9, 0, fa_rdonly,
         "LONGER-THAN-12.TXT         5  01-02-90 09:00a R"},
        {"BIG", 123456789012ULL, 1990, 1, 2, 9, 0, 0, "BIG          123456789012  01-02-90 09:00a "},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.want);
        dos_find found;
        found.name = c.name;
        found.size = c.size;
        found.year = c.year;
        found.month = c.month;
        found.day = c.day;
        found.hour = c.hour;
        found.minute = c.minute;
        found.attrib = c.attrib;
        EXPECT_EQ(file_entry(found), c.want);
    }
}

// The stamps are set through mktime as local times, so matching entries show the list reads back
// local rather than universal time.
TEST_F(FilePanelTest, EntriesCarryTheFilesLocalTimes) {
    struct time_case {
        const char* name;
        int year, month, day, hour, minute;
        const char* want;
    };
    const time_case cases[] = {
        {"NOON.TXT", 1999, 6, 1, 12, 30, "06-01-99 12:30p"},
        {"AFTER.TXT", 2001, 3, 14, 13, 5, "03-14-01 01:05p"},
        {"NIGHT.TXT", 2026, 11, 30, 0, 10, "11-30-26 00:10a"},
    };
    for (const time_case& c : cases) {
        tree.file(std::string("T/") + c.name);
        tree.touch(std::string("T/") + c.name, c.year, c.month, c.day, c.hour, c.minute);
    }
    std::vector<std::string> entries;
    ASSERT_EQ(load_file_list("D:\\T\\*.*", entries), 1);
    // Sorted by name, AFTER, NIGHT and NOON land at indexes 0, 1 and 2, so they check cases 1, 2
    // and 0.
    ASSERT_EQ(entries.size(), 3u);  // AFTER, NIGHT, NOON
    EXPECT_NE(entries[0].find(cases[1].want), std::string::npos) << entries[0];
    EXPECT_NE(entries[1].find(cases[2].want), std::string::npos) << entries[1];
    EXPECT_NE(entries[2].find(cases[0].want), std::string::npos) << entries[2];
}

// A negative free figure prints as ?K. A count of one drops the plural s.
TEST(FileSummaryFormat, CountsAndFreeSpace) {
    struct summary_case {
        char drive;
        long free_kib;
        int count;
        const char* want;
    };
    const summary_case cases[] = {
        {'C', 1204, 5, "C:1204K\xCD" "5 files"},
        {'C', 1204, 1, "C:1204K\xCD" "1 file"},
        {'D', 0, 0, "D:0K\xCD" "0 files"},
        {'D', -1, 2, "D:?K\xCD" "2 files"},
    };
    for (const summary_case& c : cases) EXPECT_EQ(file_summary(c.drive, c.free_kib, c.count), c.want);
}

// ---- Paths ----

TEST(NormalizePath, DotsAndParents) {
    // A result of 0 means a ".." would climb above the drive root, and the text is then left
    // exactly as given. A trailing ".." without a backslash still yields a directory ending in a
    // backslash.
    struct normalize_case {
        const char* in;
        int result;
        const char* want;
    };
    const normalize_case cases[] = {
        {"C:\\", 1, "C:\\"},
        {"C:\\DIR\\SUB\\", 1, "C:\\DIR\\SUB\\"},
        {"C:\\DIR\\.\\SUB\\", 1, "C:\\DIR\\SUB\\"},
        {"C:\\DIR\\SUB\\..\\", 1, "C:\\DIR\\"},
        {"C:\\DIR\\SUB\\..", 1, "C:\\DIR\\"},
        {"C:\\DIR\\..\\..\\", 0, "C:\\DIR\\..\\..\\"},
        {"C:\\..", 0, "C:\\.."},
        {"C:\\A\\B\\..\\..\\C\\", 1, "C:\\C\\"},
    };
    for (const normalize_case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string path = c.in;
        EXPECT_EQ(normalize_path(path), c.result);
        EXPECT_EQ(path, c.want);
    }
}

// The pattern rules are shown by the cases. A name without a wildcard that is shorter than 8
// characters gets * appended, as ABC becomes ABC*.*. Names are cut to 8 characters and extensions
// to 3, as chan.text becomes CHAN.TEX. A leading dot means *. A text naming an existing directory
// enters it with *.*. A failed change leaves the directory and pattern untouched.
TEST_F(FilePanelTest, ModifyPathAppliesTypedTexts) {
    tree.dir("SOME/DEEP");
    struct modify_case {
        const char* from;
        const char* text;
        int result;
        const char* want_dir;
        const char* want_pattern;
        const char* message;  // shown in the error panel, or null
    };
    const modify_case cases[] = {
        {"D:\\", "ABC", 1, "D:\\", "ABC*.*", nullptr},
        {"D:\\", "ABCDEFGH", 1, "D:\\", "ABCDEFGH.*", nullptr},
        {"D:\\", "ABCDEFGHIJ", 1, "D:\\", "ABCDEFGH.*", nullptr},
        {"D:\\", "ch*", 1, "D:\\", "CH*.*", nullptr},
        {"D:\\", "*.txt", 1, "D:\\", "*.TXT", nullptr},
        {"D:\\", ".txt", 1, "D:\\", "*.TXT", nullptr},
        {"D:\\", "chan.text", 1, "D:\\", "CHAN.TEX", nullptr},
        {"D:\\", "", 1, "D:\\", "*.*", nullptr},
        {"D:\\", "sub", 1, "D:\\SUB\\", "*.*", nullptr},
        {"D:\\", "sub\\", 1, "D:\\SUB\\", "*.*", nullptr},
        {"D:\\", "sub\\inner.txt", 1, "D:\\SUB\\", "INNER.TXT", nullptr},
        {"D:\\", "some/deep/", 1, "D:\\SOME\\DEEP\\", "*.*", nullptr},
        {"D:\\SOME\\DEEP\\", "..", 1, "D:\\SOME\\", "*.*", nullptr},
        {"D:\\SOME\\DEEP\\", "\\sub\\..\\sub\\.\\", 1, "D:\\SUB\\", "*.*", nullptr},
        {"D:\\SOME\\DEEP\\", "D:", 1, "D:\\", "*.*", nullptr},
        {"D:\\SOME\\", "d:sub", 1, "D:\\SUB\\", "*.*", nullptr},  // from D:'s own current directory
        {"D:\\", "..", 0, "D:\\", "*.*", "Invalid Path Specification"},
        {"D:\\SUB\\", "..\\..\\x", 0, "D:\\SUB\\", "*.*", "Invalid Path Specification"},
        {"D:\\", "nodir\\", 0, "D:\\", "*.*", "Invalid Directory Specified"},
        {"D:\\", "nodir\\*.txt", 0, "D:\\", "*.*", "Invalid Directory Specified"},
        {"D:\\", "chan.txt\\", 0, "D:\\", "*.*", "Invalid Directory Specified"},
        {"D:\\", "E:", 0, "D:\\", "*.*", nullptr},
        {"D:\\", "E:\\x.txt", 0, "D:\\", "*.*", nullptr},
    };
    for (const modify_case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " + " + c.text);
        keyboard = recording_keyboard{};
        // Only error cases open a panel, and one Esc closes it. E: fails without any message,
        // since the tree has no drive E.
        if (c.message != nullptr) keyboard.push(key::esc);
        std::string directory = c.from;
        std::string pattern = "*.*";
        EXPECT_EQ(modify_path(directory, pattern, c.text), c.result);
        EXPECT_EQ(directory, c.want_dir);
        EXPECT_EQ(pattern, c.want_pattern);
        // A message case yields exactly one frame, the error panel waiting for its Esc.
        EXPECT_EQ(frames().size(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr) {
            EXPECT_TRUE(shown(c.message));
        }
        EXPECT_EQ(keyboard.remaining(), 0u);
    }
}

TEST_F(FilePanelTest, ModifyPathRefusesADirectoryBeyondEightyCharacters) {
    // "D:\" plus 40 characters, a backslash, 40 more and a closing backslash make 85 characters,
    // over the 80 allowed, although the folder exists.
    const std::string deep = std::string(40, 'a') + "/" + std::string(40, 'b');
    tree.dir(deep);
    keyboard = recording_keyboard{};
    keyboard.push(key::esc);
    std::string directory = "D:\\", pattern = "*.*";
    EXPECT_EQ(modify_path(directory, pattern, deep + "/"), 0);
    EXPECT_TRUE(shown("Invalid Path Specification"));
    EXPECT_EQ(directory, "D:\\");
}

TEST_F(FilePanelTest, DirectoryListHoldsSubdirectoriesThenDrives) {
    struct dir_case {
        const char* directory;
        int result;
        std::vector<std::string> want;
    };
    const dir_case cases[] = {
        {"D:\\", 1, {"EMPTY\\", "SUB\\", "C:", "D:"}},
        {"D:\\SUB\\", 1, {"..\\", "C:", "D:"}},
        {"D:\\NOWHERE\\", 0, {"C:", "D:"}},
    };
    for (const dir_case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::vector<std::string> entries;
        std::array<bool, 26> drives{};
        EXPECT_EQ(load_dir_list(c.directory, entries, drives), c.result);
        EXPECT_EQ(entries, c.want);
        // Indexes count from A: as 0, so only C: (2) and D: (3) exist.
        for (int d = 0; d < 26; ++d) EXPECT_EQ(drives[static_cast<std::size_t>(d)], d == 2 || d == 3) << d;
    }
    std::vector<std::string> files;
    EXPECT_EQ(load_file_list("D:\\NOWHERE\\*.*", files), 0);
    // An existing empty folder loads successfully with no entries, unlike a missing one.
    EXPECT_EQ(load_file_list("D:\\EMPTY\\*.*", files), 1);
    EXPECT_TRUE(files.empty());
}

// ---- Typing in the File field ----

TEST_F(FilePanelTest, EnterInTheFileFieldReturnsTheTextAsTyped) {
    // Enter from the File field returns the text unchanged and unexpanded. Only the history
    // records it, and filespec is kept.
    const auto keys = typing("*.txt");
    std::vector<key_code> script(keys);
    script.push_back(key::enter);
    EXPECT_EQ(run(script), key::enter);
    EXPECT_EQ(filename, "*.txt");
    EXPECT_EQ(filespec, "*.*");
    ASSERT_EQ(history.count, 1);
    EXPECT_EQ(history.list[0], "*.txt");
}

// Tab from the File field applies the typed text as modify_path does. The list is then retitled,
// and the field names the first file in full, or only the directory when nothing matches.
TEST_F(FilePanelTest, MovingIntoTheFileListAppliesTheTypedText) {
    struct typed_case {
        const char* typed;
        const char* title;
        const char* first_row;  // from the first interior cell
        const char* field;
        const char* pattern;
    };
    const typed_case cases[] = {
        {"*.txt", "D:\\*.TXT", " ALPHA.TXT      CHAN.TXT     ", "D:\\ALPHA.TXT", "*.TXT"},
        {"ch", "D:\\CH*.*", " CHAN.TXT                    ", "D:\\CHAN.TXT", "CH*.*"},
        {"sub", "D:\\SUB\\*.*", " INNER.TXT                   ", "D:\\SUB\\INNER.TXT", "*.*"},
        {"empty", "D:\\EMPTY\\*.*", "No Files Found...            ", "D:\\EMPTY\\", "*.*"},
    };
    for (const typed_case& c : cases) {
        SCOPED_TRACE(c.typed);
        filename = "CHAN.TXT";
        std::vector<key_code> script = typing(c.typed);
        script.push_back(key::tab);
        script.push_back(key::enter);
        EXPECT_EQ(run(script), key::enter);
        const frame& shot = frames().back();
        EXPECT_EQ(focus_in(shot), 2);
        EXPECT_NE(text(shot.cells, list_top, 8, 31).find(c.title), std::string::npos);
        EXPECT_EQ(text(shot.cells, first_row, left_name - 1, 29), c.first_row);
        EXPECT_EQ(filename, c.field);
        EXPECT_EQ(filespec, c.pattern);
    }
}

TEST_F(FilePanelTest, ABadTypedTextKeepsThePlaceAndGivesTheFocusBackToTheField) {
    std::vector<key_code> script = typing("nodir\\");
    script.push_back(key::tab);
    // Space closes the error panel raised by the Tab.
    script.push_back(key::space);  // the error panel
    script.push_back(key::esc);
    filename = "CHAN.TXT";
    EXPECT_EQ(run(script), key::esc);
    EXPECT_TRUE(shown("Invalid Directory Specified"));
    const frame& shot = frames().back();
    // After the failed change the focus is back on the File field, and the list still shows
    // D:\*.*.
    EXPECT_EQ(focus_in(shot), 1);
    EXPECT_NE(text(shot.cells, list_top, 8, 31).find("D:\\*.*"), std::string::npos);
    EXPECT_EQ(field_shown(shot, 12), "D:\\ALPHA.TXT");  // the next pass names the first file
    EXPECT_EQ(filename, "CHAN.TXT");
    // Esc ends the run, so nothing is written back and no history entry is made.
    EXPECT_EQ(history.count, 0);
}

// ---- Walking the directories and drives ----

TEST_F(FilePanelTest, ChoosingADirectoryRebuildsAndResetsThePattern) {
    filespec = "*.TXT";
    EXPECT_EQ(run({alt('d'), key::down, key::enter, key::esc}), key::esc);
    EXPECT_EQ(text(frames()[2].cells, first_row + 1, dir_text - 1, 5), cp437("►SUB\\"));
    const frame& shot = frames().back();
    EXPECT_EQ(focus_in(shot), 3);  // the focus stays in the directory list
    // Entering a directory resets the pattern to *.*, even though the panel started with *.TXT.
    EXPECT_NE(text(shot.cells, list_top, 8, 31).find("D:\\SUB\\*.*"), std::string::npos);
    EXPECT_EQ(field_shown(shot, 16), "D:\\SUB\\INNER.TXT");
    EXPECT_EQ(text(shot.cells, first_row, dir_text, 3), "..\\");
    EXPECT_EQ(filespec, "*.TXT");  // cancelled: nothing written back

    // From the directory list, Tab moves to the OK button, field 4, and Enter accepts.
    EXPECT_EQ(run({alt('d'), key::down, key::enter, key::tab, key::enter}), key::enter);
    EXPECT_EQ(filename, "D:\\SUB\\INNER.TXT");
    EXPECT_EQ(filespec, "*.*");
}

TEST_F(FilePanelTest, ParentDirectoryWithCtrlBackspace) {
    struct parent_case {
        const char* start;
        const char* message;
        const char* title;
        const char* field;
    };
    const parent_case cases[] = {
        {"CHAN.TXT", "Invalid Path Specification", "D:\\*.*", "D:\\ALPHA.TXT"},
        {"SUB\\INNER.TXT", nullptr, "D:\\*.*", "D:\\ALPHA.TXT"},
    };
    for (const parent_case& c : cases) {
        SCOPED_TRACE(c.start);
        filename = c.start;
        std::vector<key_code> script{key::ctrl_backspace};
        if (c.message != nullptr) script.push_back(key::esc);
        script.push_back(key::esc);
        EXPECT_EQ(run(script), key::esc);
        if (c.message != nullptr) {
            EXPECT_TRUE(shown(c.message));
        }
        const frame& shot = frames().back();
        EXPECT_NE(text(shot.cells, list_top, 8, 31).find(c.title), std::string::npos);
        EXPECT_EQ(field_shown(shot, std::string(c.field).size()), c.field);
        EXPECT_EQ(focus_in(shot), 1);
    }
}

// Ctrl plus a drive letter goes to that drive's own current directory: C: is the tree's empty
// working folder, so nothing is listed. D: is SUB, set by dos_chdir, not the root the starting
// text names. A letter with no drive leaves the screen unchanged.
TEST_F(FilePanelTest, DriveKeysGoToTheDrivesCurrentDirectory) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    tree.dir("SUB/DEEPER");
    ASSERT_EQ(dos_chdir("D:\\SUB"), dos_ok);
    filename = "\\CHAN.TXT";
    EXPECT_EQ(run({ctrl('c'), ctrl('e'), ctrl('d'), key::esc}), key::esc);
    // One frame per key read: Ctrl+C, Ctrl+E, Ctrl+D and Esc.
    ASSERT_EQ(frames().size(), 4u);
    const std::string c_dir = c_form(cwd);
    EXPECT_EQ(field_shown(frames()[1], c_dir.size()), c_dir);
    EXPECT_EQ(text(frames()[1].cells, first_row, 9, 17), "No Files Found...");
    EXPECT_TRUE(same_screen(frames()[1].cells, frames()[2].cells));  // no drive E: nothing happens
    EXPECT_EQ(field_shown(frames()[3], 16), "D:\\SUB\\INNER.TXT");

    // The panel's walk leaves the process where it was.
    EXPECT_EQ(dos_getdisk(), 3);
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    EXPECT_EQ(dos_getcurdir(3).value_or("?"), "SUB");
}

TEST_F(FilePanelTest, AStartingTextNamingABadPathReturnsEscWithoutThePanel) {
    // The starting text is applied before the panel is drawn. Its error appears over the busy
    // indicator, and Space closes it, which ends the call with Esc and no panel.
    const screen_cells before = video_buffer;
    filename = "nodir\\x.txt";
    EXPECT_EQ(run({key::space}), key::esc);
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_TRUE(shown("Invalid Directory Specified"));
    EXPECT_EQ(text(frames()[0].cells, 0, 69, 9), " WORKING ");
    EXPECT_EQ(screen_attr(0, 69), before[69].attr);
    // Column 69 of row 0 is index 69 of the cell array, where the busy indicator is drawn in
    // working_color.
    EXPECT_EQ(static_cast<std::uint8_t>(frames()[0].cells[69].attr), color_data.working_color);
    EXPECT_EQ(text(frames()[0].cells, 2, 7, 64).find("OPEN FILE"), std::string::npos);
    EXPECT_TRUE(same_screen(video_buffer, before));
    EXPECT_EQ(filename, "nodir\\x.txt");
}

// ---- Fields, focus and buttons ----

TEST_F(FilePanelTest, EscFromEveryFieldWritesNothingBack) {
    // The extra key is passed so that field 7 exists to start in.
    for (int field = 1; field <= 7; ++field) {
        SCOPED_TRACE(field);
        filename = "CHAN.TXT";
        filespec = "*.*";
        EXPECT_EQ(run({key::esc}, field, key::f2), key::esc);
        EXPECT_EQ(focus_in(frames()[0]), field);
        EXPECT_EQ(filename, "CHAN.TXT");
        EXPECT_EQ(filespec, "*.*");
        EXPECT_EQ(history.count, 0);
    }
}

// Each case lists the focus at every key read, starting with the starting field. Tab and Shift+Tab
// cycle through 1 to 7, or 1 to 6 without an extra button. Up and Down cycle among the buttons
// only. Alt+F, or f typed on a button, goes to the File field. Alt+D goes to the directory list.
// An unhandled key such as F10 leaves the focus where it is.
TEST_F(FilePanelTest, FocusMovesByTheKeyTable) {
    struct focus_case {
        const char* name;
        int start;
        key_code extra;
        std::vector<key_code> keys;
        std::vector<int> want;
    };
    const key_code typed_f = typed('f');
    const std::vector<focus_case> cases = {
        {"tab round", 1, key::f2, std::vector<key_code>(7, key::tab), {1, 2, 3, 4, 5, 6, 7, 1}},
        {"tab round without extra", 1, 0, std::vector<key_code>(6, key::tab), {1, 2, 3, 4, 5, 6, 1}},
        {"shift-tab", 1, key::f2, {key::shift_tab, key::shift_tab}, {1, 7, 6}},
        {"down among buttons", 4, key::f2, {key::down, key::down, key::down, key::down}, {4, 5, 6, 7, 4}},
        {"up among buttons", 4, key::f2, {key::up, key::up}, {4, 7, 6}},
        {"up without extra", 4, 0, {key::up}, {4, 6}},
        {"grey arrows", 5, key::f2, {key::grey_right, key::grey_left, key::grey_down}, {5, 6, 5, 6}},
        {"alt-f", 5, key::f2, {alt('f')}, {5, 1}},
        {"alt-d", 6, key::f2, {alt('d')}, {6, 3}},
        {"letter on a button", 4, key::f2, {typed_f}, {4, 1}},
        {"other key stays", 4, key::f2, {key::f10}, {4, 4}},
    };
    for (const focus_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<key_code> script = c.keys;
        script.push_back(key::esc);
        EXPECT_EQ(run(script, c.start, c.extra), key::esc);
        EXPECT_EQ(focus_sequence(), c.want);
    }
}

// Nine cells from the Help button's column, captured by the hook at the moment help is called.
std::string help_button_face;
void record_help_and_button(std::string_view link) {
    help_links.emplace_back(link);
    help_button_face = screen_row_text(button_rows[2]).substr(button_column, 9);
}

TEST_F(FilePanelTest, ButtonsStandForTheirKeys) {
    // Starting on OK, the File field already names the list's file under the cursor, so accepting
    // writes the full D: path.
    EXPECT_EQ(run({key::space}, 4), key::enter);
    EXPECT_EQ(filename, "D:\\CHAN.TXT");  // field 4 first: the field names the list's file
    EXPECT_EQ(history.count, 1);

    // Cancel returns Esc and leaves the history count from the previous run unchanged.
    EXPECT_EQ(run({key::space}, 5), key::esc);
    EXPECT_EQ(history.count, 1);

    set_help_hook(record_help_and_button);
    // Pressing the Help button and pressing F1 both call the hook with the same link, and the
    // focus stays on Help throughout.
    EXPECT_EQ(run({key::space, key::f1, key::esc}, 6), key::esc);
    EXPECT_EQ(help_links, (std::vector<std::string>{"FILE_PROMPT", "FILE_PROMPT"}));
    // The leading space shows the label shifted one cell right while the button is pressed.
    EXPECT_EQ(help_button_face, " Help<F1>");  // shown pressed
    EXPECT_EQ(focus_sequence(), (std::vector<int>{6, 6, 6}));
    EXPECT_EQ(text(frames().back().cells, button_rows[2], button_column, 8), "Help<F1>");  // released
}

TEST_F(FilePanelTest, TheFileListNamesTheFileItEndsOn) {
    // Tab enters the list on CHAN.TXT, the starting name, and Right moves to notes.doc, the next
    // entry in reading order.
    EXPECT_EQ(run({key::tab, key::right, key::enter}), key::enter);
    EXPECT_EQ(focus_sequence(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(field_shown(frames()[1], 11), "D:\\CHAN.TXT");
    EXPECT_EQ(field_shown(frames()[2], 12), "D:\\notes.doc");
    EXPECT_EQ(filename, "D:\\notes.doc");
    EXPECT_EQ(history.list, (std::vector<std::string>{"D:\\notes.doc"}));
}

TEST_F(FilePanelTest, StartingInTheFileListTakesThePatternFromTheStartingText) {
    tree.file("SUB/GUIDE.HLP");
    filename = "D:\\SUB\\.HLP";
    // With the panel starting in the file list, "D:\SUB\.HLP" is applied at once: the leading dot
    // gives the pattern *.HLP, and the field names the one match.
    EXPECT_EQ(run({key::enter}, 2), key::enter);
    EXPECT_EQ(focus_in(frames()[0]), 2);
    EXPECT_EQ(field_shown(frames()[0], 16), "D:\\SUB\\GUIDE.HLP");
    EXPECT_EQ(text(frames()[0].cells, first_row, left_name, 28), "GUIDE.HLP                   ");
    EXPECT_EQ(filename, "D:\\SUB\\GUIDE.HLP");
    EXPECT_EQ(filespec, "*.HLP");
}

TEST_F(FilePanelTest, AStartingNameBeyondTheFirstPageShowsOnTheLastRow) {
    // Thirty names, F01 to F30, fill 15 rows of two entries, more than the list's 12 visible rows.
    for (int i = 1; i <= 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "MANY/F%02d.TXT", i);
        tree.file(name);
    }
    filename = "MANY\\f27.txt";
    EXPECT_EQ(run({key::tab, key::esc}), key::esc);
    const frame& at_rest = frames()[0];
    // F27 is entry 26, on list row 13. Scrolling so it sits on the last visible row puts row 2
    // (F05, F06) at the top.
    EXPECT_EQ(text(at_rest.cells, first_row, left_name, 7), "F05.TXT");
    EXPECT_EQ(text(at_rest.cells, first_row + 11, left_name, 7), "F27.TXT");
    EXPECT_EQ(attrs(at_rest.cells, first_row + 11, left_name, 12), std::string(12, 'c'));
    // Before the list is entered, the field still shows the starting text as typed.
    EXPECT_EQ(field_shown(at_rest, 12), "MANY\\f27.txt");
    // Inside the list, the field takes the file's own upper-case name, matched ignoring case.
    EXPECT_EQ(field_shown(frames()[1], 15), "D:\\MANY\\F27.TXT");
}

TEST_F(FilePanelTest, ALongSearchPathTitlesTheListWithThePatternAlone) {
    struct title_case {
        const char* start;
        std::string want;
    };
    tree.dir("SOME/LONG/DIRECTORY/NAME");
    tree.dir("SOME/LONG/DIRECTORY/NA");
    const title_case cases[] = {
        {"SOME\\LONG\\DIRECTORY\\NAME\\", cp437("╔═════════════*.*═════════════╗")},  // 31 characters
        {"SOME\\LONG\\DIRECTORY\\NA\\", cp437("╔D:\\SOME\\LONG\\DIRECTORY\\NA\\*.*╗")},  // 29
    };
    for (const title_case& c : cases) {
        filename = c.start;
        EXPECT_EQ(run({key::esc}), key::esc);
        EXPECT_EQ(text(frames()[0].cells, list_top, 8, 31), c.want);
    }
}

}  // namespace
}  // namespace eep::test
