/*
 * Drives the Open, Save and Save As commands against a scratch DOS tree. Each command gets a
 * scripted keyboard, and afterwards the test checks the tables, the remembered file name, the
 * saved flag, the title row and the files on disk. Each test builds files with the fixture's tree,
 * loads a key script with keys(), runs one command and then inspects the frames the keyboard
 * recorded while the command waited for input. trigger_keyboard can arm a device error at the
 * moment a chosen key is read, so a failure can land right after the user's answer. A write
 * failure midway is armed separately with inject_write_failure before the command runs.
 */
#include "files/open_save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cua/help_hook.h"
#include "files/table_text.h"
#include "platform/file_io.h"
#include "support/child.h"
#include "support/dos_tree.h"
#include "support/keyloop_fixture.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {


// Exact texts of the two yes/no boxes, searched for in the recorded frames by shown().
constexpr const char* overwrite_question = "File Exists.  Overwrite?";
constexpr const char* unsaved_question = "Channel Table Not Saved.  Are You Sure?";

const std::string channel_7 = "  007   \xB3 007.1000 \xB3 007.1500 \xB3 USB   \xB3  LOW";
const std::string channel_9 = "  009   \xB3 014.2000 \xB3 014.2500 \xB3 LSB   \xB3 HIGH";
// A table file whose only channel row is channel_7; the faulty files in
// AFailedOpenLeavesBlankTablesAndTheOldName are built the same way.
const std::string good_file = table_text({}, {}, {channel_7});

// Counts calls of the after-open hook installed in SetUp; tests expect one per successful open and
// none after a failure or a cancel.
int opened_count = 0;
void count_open() { ++opened_count; }

int asked_count = 0;
// Question hook that always answers no and counts how often it was asked.
int refuse() {
    ++asked_count;
    return 0;
}

// Hands out the scripted keys; one of them may also make the next device
// operation fail, so that a failure lands exactly after the user's answer.
class trigger_keyboard : public recording_keyboard {
public:
    // The error is armed only once: error is cleared at the first trigger key, so a later press of
    // the same key reads normally. With error left at 0 the trigger does nothing.
    key_code read_key() override {
        const key_code key = recording_keyboard::read_key();
        if (key == trigger && error != 0) {
            dos_inject_device_error(error, 1);
            error = 0;
        }
        return key;
    }
    key_code trigger = 0;
    int error = 0;
};

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins key scripts, as in typing("new.txt") + {key::enter}; the left operand is taken by value,
// so the caller's vector is unchanged.
std::vector<key_code> operator+(std::vector<key_code> a, const std::vector<key_code>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FileCommandsTest : public keyloop_test {
protected:
    // File state is reset before the base fixture sets up, and the counters are zeroed after the
    // hooks and keyboard are installed. A null first hook leaves the built-in unsaved-changes
    // question, which TheUnsavedChangesQuestionComesFirst expects to see.
    void SetUp() override {
        reset_file_state();
        keyloop_test::SetUp();
        beep_errors = 0;
        set_open_save_hooks(nullptr, count_open);
        set_keyboard(&board);
        opened_count = 0;
        asked_count = 0;
    }
    // Resets again so that a name or flag set by one test does not carry into the next.
    void TearDown() override { reset_file_state(); }

    // Assigns a fresh keyboard to the same object, so the pointer given to set_keyboard stays
    // valid while the keys and frames of earlier commands are dropped. frames() and remaining()
    // then describe only the next command.
    void keys(const std::vector<key_code>& script, key_code trigger = 0, int error = 0) {
        board = trigger_keyboard{};
        for (key_code k : script) board.push(k);
        board.trigger = trigger;
        board.error = error;
    }
    const std::vector<frame>& frames() const { return board.frames; }
    std::size_t remaining() const { return board.remaining(); }

    // Every text shown while the commands waited, row by row.
    bool shown(std::string_view message) const {
        // True as soon as any row of any recorded frame contains the message anywhere in it.
        for (const frame& shot : frames())
            for (int y = 0; y < screen_rows; ++y)
                if (text(shot.cells, y, 0, screen_columns).find(message) != std::string::npos) return true;
        return false;
    }

    // The tables as they are now, to compare before and after a command.
    static std::string tables() { return format_table_file(); }

    // Puts channel 9 into the tables and clears the saved flag, so Save has something to write and
    // Open has unsaved changes to ask about.
    void fill_tables() {
        merge_channel(channel_list[9], 9, "014.2000", "014.2500", 1, 1);
        is_saved = 0;
    }

    dos_tree tree;
    trigger_keyboard board;
};

// ---- Open ----

// The title names the file in DOS form whatever form it was given in: a
// host path (as a shell gives `eep ~/radio/hf.txt`) by its path on C:.
TEST_F(FileCommandsTest, OpenAFileNamedOnTheCommandLineWithoutThePanel) {
    // On disk the file is spelled Hf.Txt, while every case names it in another spelling, so each
    // name must find it ignoring case.
    tree.file("radio/Hf.Txt", good_file);
    struct name_case {
        const char* name;
        bool on_c;  // the name is a host path on drive C:
        const char* want_filename;
    };
    // The host path is built from lower-case parts, which also differ from the file's own
    // spelling.
    const std::string host = tree.path("radio/hf.txt").string();
    const name_case cases[] = {
        {"radio/hf.txt", false, "RADIO\\HF.TXT"},
        {"RADIO\\HF.TXT", false, "RADIO\\HF.TXT"},
        {"D:\\radio\\hf.txt", false, "D:\\RADIO\\HF.TXT"},
        {"d:/radio/hf.txt", false, "D:\\RADIO\\HF.TXT"},
        {host.c_str(), true, nullptr},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        blank_tables();
        filename = "UNTITLED";
        // The tree is reached as drive D:, which the DOS-form cases use; the host-path case runs
        // with C: current, because a host path is shown as a path on C:.
        dos_setdisk(c.on_c ? 2 : 3);
        // An empty script: opening a file named in advance must not wait for any key.
        keys({});
        opened_count = 0;
        open_file(c.name);
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(channel_list[7], channel_7);
        EXPECT_EQ(is_saved, 1);
        // For the host path, the expected name is C: plus the path in upper case with forward
        // slashes turned to backslashes; for example, /tmp/t/radio/hf.txt becomes
        // C:\TMP\T\RADIO\HF.TXT.
        std::string want = c.want_filename != nullptr ? c.want_filename : "C:" + host;
        if (c.want_filename == nullptr) {
            for (char& ch : want) {
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
                if (ch == '/') ch = '\\';
            }
        }
        EXPECT_EQ(filename, want);
        EXPECT_EQ(opened_count, 1);
        // Only the first 48 characters are looked for, because the title box has 48 columns inside
        // its corners, so a long host path may not show whole.
        EXPECT_NE(screen_row_text(1).find(want.substr(0, 48)), std::string::npos);
    }
}

TEST_F(FileCommandsTest, AFailedOpenLeavesBlankTablesAndTheOldName) {
    tree.file("BADMODE.TXT", table_text({}, {}, {"  007   \xB3 007.1000 \xB3 007.1500 \xB3 usb   \xB3  LOW"}));
    tree.file("NOTQM.TXT", "QM-359\n\n");
    tree.file("LATE.TXT", table_text({}, {}, {channel_7, "  003   \xB3 007.1000 \xB3 007.1500 \xB3 USB   \xB3  LOW"}));
    // A directory given as the file name must fail the same way a missing file does.
    tree.dir("FOLDER");
    struct fault_case {
        const char* name;
        const char* message;
    };
    const fault_case cases[] = {
        {"MISSING.TXT", "File Not Found or Cannot Open File"},
        {"FOLDER", "File Not Found or Cannot Open File"},
        {"NOWHERE\\X.TXT", "File Not Found or Cannot Open File"},
        {"BADMODE.TXT", "Bad MODE; Line 8"},
        {"NOTQM.TXT", "File Is Not A QM-358 EEP Type File"},
        {"LATE.TXT", "Channels Found Out Of Sequence; Line 9"},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each case the old name is in the title, channel 9 is filled and the flag says
        // saved. Afterwards the tables are blank, but the flag, the name, the title row and the
        // open count are as they were.
        filename = "OLD.TXT";
        update_title();
        merge_channel(channel_list[9], 9, "014.2000", "014.2500", 1, 1);
        is_saved = 1;
        const std::string row1 = screen_row_text(1);
        // One Esc dismisses the error box; a remaining() of zero shows that exactly one key was
        // read.
        keys({key::esc});
        open_file(c.name);
        EXPECT_TRUE(shown(c.message));
        EXPECT_TRUE(tables_are_blank());
        EXPECT_EQ(is_saved, 1);
        EXPECT_EQ(filename, "OLD.TXT");
        EXPECT_EQ(screen_row_text(1), row1);
        EXPECT_EQ(opened_count, 0);
        EXPECT_EQ(remaining(), 0u);
    }
}

TEST_F(FileCommandsTest, TheUnsavedChangesQuestionComesFirst) {
    tree.file("GOOD.TXT", good_file);
    fill_tables();
    const std::string before = tables();

    // Refusing the question shows only its one frame and leaves the tables, the flag and the
    // UNTITLED name alone.
    keys({alt('n')});
    open_file("GOOD.TXT");
    EXPECT_TRUE(shown(unsaved_question));
    EXPECT_EQ(frames().size(), 1u);  // no file panel
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(is_saved, 0);
    EXPECT_EQ(filename, "UNTITLED");

    // Answering yes goes on to open the named file without showing the panel.
    keys({alt('y')});
    open_file("GOOD.TXT");
    EXPECT_EQ(channel_list[7], channel_7);
    EXPECT_EQ(filename, "GOOD.TXT");

    // The program installs its own question.
    set_open_save_hooks(refuse, count_open);
    keys({});
    // An empty name would otherwise open the panel; no frames at all shows that the command
    // stopped at the hook's no.
    open_file("");
    EXPECT_EQ(asked_count, 1);
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(filename, "GOOD.TXT");
}

TEST_F(FileCommandsTest, OpenThroughThePanel) {
    tree.file("radio/hf.txt", good_file);
    is_help_line = 0;  // so that the field help line stays in sight
    const std::string row24 = screen_row_text(24);
    // The name is typed into the panel in backslash form, and Enter accepts it.
    keys(typing("radio\\hf.txt") + std::vector<key_code>{key::enter});
    open_file("");
    is_help_line = 1;

    const frame& shot = frames()[0];
    EXPECT_NE(text(shot.cells, 2, 7, 64).find("OPEN FILE"), std::string::npos);
    EXPECT_EQ(text(shot.cells, 24, 0, 57), " F1 Help  Tab Next Field  Shift-Tab Previous Field       ");
    EXPECT_EQ(attrs(shot.cells, 24, 0, 4), "tbbt");
    // Once the panel closes, row 24 is back to what it was before.
    EXPECT_EQ(screen_row_text(24), row24);

    EXPECT_EQ(channel_list[7], channel_7);
    EXPECT_EQ(filename, "RADIO\\HF.TXT");
    // The history keeps the name exactly as typed, while filename holds the upper-case DOS form.
    EXPECT_EQ(filename_history.list, (std::vector<std::string>{"radio\\hf.txt"}));
    EXPECT_NE(screen_row_text(1).find("RADIO\\HF.TXT"), std::string::npos);
}

TEST_F(FileCommandsTest, OpenCancelledChangesNothing) {
    fill_tables();
    is_saved = 1;
    filename = "OLD.TXT";
    const std::string before = tables();
    // The whole screen is copied to show that Esc restores every cell the panel covered.
    const screen_cells screen_before = video_buffer;
    keys({key::esc});
    open_file("");
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(is_saved, 1);
    EXPECT_EQ(filename, "OLD.TXT");
    EXPECT_EQ(filespec, "*.*");
    EXPECT_TRUE(same_screen(video_buffer, screen_before));
    EXPECT_EQ(opened_count, 0);
}

// ---- Save ----

TEST_F(FileCommandsTest, SaveAsksBeforeOverwriting) {
    struct save_case {
        const char* name;
        bool exists;
        std::vector<key_code> answers;
        bool written;
    };
    // In the first case no file exists, so no question is asked and no key is needed. The others
    // answer the overwrite question with yes, no or Esc, and only yes writes.
    const save_case cases[] = {
        {"UNTITLED", false, {}, true},
        {"UNTITLED", true, {alt('y')}, true},
        {"UNTITLED", true, {alt('n')}, false},
        {"UNTITLED", true, {key::esc}, false},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exists << " " << c.answers.size());
        // Both spellings are removed because an earlier case may leave either one: a new file is
        // made as untitled, while an existing UNTITLED keeps its own name.
        std::filesystem::remove(tree.path("UNTITLED"));
        std::filesystem::remove(tree.path("untitled"));
        forget_table_file();
        if (c.exists) tree.file("UNTITLED", "old");
        fill_tables();
        keys(c.answers);
        save_file();
        // The question appears exactly when the file already existed.
        EXPECT_EQ(shown(overwrite_question), c.exists);
        // A new file is made in lower case; an existing one keeps its name.
        EXPECT_EQ(tree.read(c.exists ? "UNTITLED" : "untitled"), c.written ? format_table_file() : "old");
        EXPECT_EQ(is_saved, c.written ? 1 : 0);
        EXPECT_EQ(remaining(), 0u);
    }
}

TEST_F(FileCommandsTest, SaveFailuresKeepTheOldFileAndTheUnsavedFlag) {
    tree.dir("FOLDER");
    tree.file("KEEP.TXT", "old contents");
    struct failure_case {
        const char* name;
        int write_error;   // fails the write midway
        int device_error;  // the device refuses the operation
        std::vector<key_code> keys;
        const char* message;
    };
    // FOLDER fails at once on a directory. The second case answers yes and then fails midway
    // through the write. The third arms EROFS on reading the yes, so opening for output is refused
    // right after the answer. In each case Esc dismisses the error.
    const failure_case cases[] = {
        {"FOLDER", 0, 0, {key::esc}, "Cannot Open File For Output"},
        {"KEEP.TXT", ENOSPC, 0, {alt('y'), key::esc}, "Write Failed; File Not Changed"},
        {"KEEP.TXT", 0, EROFS, {alt('y'), key::esc}, "Cannot Open File For Output"},  // after the answer
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        filename = c.name;
        fill_tables();
        // alt('y') is the trigger; where device_error is 0 it does nothing, and the midway failure
        // comes from inject_write_failure instead.
        keys(c.keys, alt('y'), c.device_error);
        if (c.write_error != 0) inject_write_failure(c.write_error);
        save_file();
        EXPECT_TRUE(shown(c.message));
        // A directory is refused before the overwrite question could be asked.
        EXPECT_FALSE(shown(overwrite_question) && std::string(c.name) == "FOLDER");
        EXPECT_EQ(is_saved, 0);
        EXPECT_EQ(tree.read("KEEP.TXT"), "old contents");
        EXPECT_EQ(remaining(), 0u);
    }
}

// ---- Save As ----

TEST_F(FileCommandsTest, SaveAsWritesUnderTheNewNameAndRetitles) {
    fill_tables();
    keys(typing("new.txt") + std::vector<key_code>{key::enter});
    saveas_file();
    EXPECT_NE(text(frames()[0].cells, 2, 7, 64).find("SAVE FILE AS"), std::string::npos);
    EXPECT_FALSE(shown(overwrite_question));
    // filename holds the upper-case DOS form of the typed name.
    EXPECT_EQ(filename, "NEW.TXT");
    EXPECT_EQ(tree.read("new.txt"), format_table_file());  // a new file, in lower case
    EXPECT_FALSE(tree.exists("NEW.TXT"));
    EXPECT_EQ(is_saved, 1);
    EXPECT_NE(screen_row_text(1).find("NEW.TXT"), std::string::npos);
    // The history keeps the name as typed.
    EXPECT_EQ(filename_history.list, (std::vector<std::string>{"new.txt"}));
}

TEST_F(FileCommandsTest, SaveAsOntoAnExistingFile) {
    struct existing_case {
        const char* name;
        std::vector<key_code> answers;
        bool written;
    };
    const existing_case cases[] = {
        {"answered yes", {alt('y')}, true},
        {"answered no", {alt('n')}, false},
    };
    for (const existing_case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.file("old.txt", "old contents");
        filename = "UNTITLED";
        fill_tables();
        // The name is typed, Enter accepts it, and then the overwrite question is answered.
        keys(typing("old.txt") + std::vector<key_code>{key::enter} + c.answers);
        saveas_file();
        EXPECT_TRUE(shown(overwrite_question));
        EXPECT_EQ(tree.read("old.txt"), c.written ? format_table_file() : "old contents");
        EXPECT_FALSE(tree.exists("OLD.TXT"));  // the existing file, found whatever its case
        // Answering no keeps the old name and the unsaved flag.
        EXPECT_EQ(filename, c.written ? "OLD.TXT" : "UNTITLED");
        EXPECT_EQ(is_saved, c.written ? 1 : 0);
    }
}

// A failed save leaves no new file behind, the old one whole, and the
// title as it was.
TEST_F(FileCommandsTest, SaveAsNeverEmptiesTheTargetWhenTheSaveFails) {
    struct failure_case {
        const char* name;
        const char* typed;
        bool exists;
        int write_error;
        int device_error;
        const char* message;
    };
    // In the first and third cases the write fails midway; in the second, EROFS makes the device
    // refuse right after the yes. The title row is captured beforehand to show that it does not
    // change.
    const failure_case cases[] = {
        {"write fails midway", "old.txt", true, ENOSPC, 0, "Write Failed; File Not Changed"},
        {"device write-protected", "old.txt", true, 0, EROFS, "Cannot Open File For Output"},
        {"a new file on a full disk", "new.txt", false, ENOSPC, 0, "Write Failed; File Not Changed"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.file("old.txt", "old contents");
        filename = "UNTITLED";
        update_title();
        const std::string title = screen_row_text(1);
        fill_tables();
        std::vector<key_code> script = typing(c.typed) + std::vector<key_code>{key::enter};
        if (c.exists) script.push_back(alt('y'));
        // Esc dismisses the error box, so a remaining() of zero confirms that every scripted key
        // was read.
        script.push_back(key::esc);
        // The trigger is the key after which the file would be opened for output: the yes for an
        // existing file, or Enter for a new one.
        keys(script, c.exists ? alt('y') : key::enter, c.device_error);
        if (c.write_error != 0) inject_write_failure(c.write_error);
        saveas_file();
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(tree.read("old.txt"), "old contents");
        // Neither spelling of new.txt may remain, so a partly written new file does not survive.
        EXPECT_FALSE(tree.exists("new.txt"));
        EXPECT_FALSE(tree.exists("NEW.TXT"));
        EXPECT_EQ(filename, "UNTITLED");
        EXPECT_EQ(screen_row_text(1), title);
        EXPECT_EQ(is_saved, 0);
        EXPECT_EQ(remaining(), 0u);
    }
}

// A typed name that does not name one file is refused before anything is
// asked or written: wildcards, and names that several files match ignoring
// case and none exactly.
TEST_F(FileCommandsTest, SaveAsRefusesANameThatNamesNoOneFile) {
    // A directory and a file literally named *.txt are both things *.txt could match, and neither
    // may be touched; two.txt and Two.txt make TWO.TXT ambiguous.
    tree.dir("!DIR.TXT");
    tree.file("*.txt", "old contents");
    tree.file("two.txt", "old contents");
    tree.file("Two.txt", "old contents");
    for (const char* typed : {"*.txt", "a?.txt", "TWO.TXT"}) {
        SCOPED_TRACE(typed);
        fill_tables();
        // Esc dismisses the refusal message.
        keys(typing(typed) + std::vector<key_code>{key::enter, key::esc});
        saveas_file();
        EXPECT_FALSE(shown(overwrite_question));
        EXPECT_TRUE(shown("Cannot Open File For Output"));
        EXPECT_EQ(filename, "UNTITLED");
        EXPECT_EQ(is_saved, 0);
        EXPECT_EQ(remaining(), 0u);
    }
    EXPECT_EQ(tree.read("*.txt"), "old contents");
    EXPECT_EQ(tree.read("two.txt"), "old contents");
    EXPECT_EQ(tree.read("Two.txt"), "old contents");
    // a?.txt matches no file, yet it is still refused, and no file of either spelling is made.
    EXPECT_FALSE(tree.exists("a?.txt"));
    EXPECT_FALSE(tree.exists("A?.TXT"));
}

// The file opened is the file a later Save writes, however it was named
// and whatever came into its folder or moved the current directory since.
TEST_F(FileCommandsTest, SaveWritesTheFileThatWasOpened) {
    // The three rows hold channels 1, 2 and 3, so the channel that loaded shows which file was
    // opened.
    const std::string upper_row = "  001   \xB3 001.8000 \xB3 001.8500 \xB3 LSB   \xB3 HIGH";
    const std::string mixed_row = "  002   \xB3 003.5000 \xB3 003.5500 \xB3 LSB   \xB3 HIGH";
    const std::string lower_row = "  003   \xB3 007.1000 \xB3 007.1500 \xB3 LSB   \xB3 HIGH";
    struct tie_case {
        const char* what;
        std::vector<key_code> open_keys;  // the file panel's keys; none: open_file(name)
        const char* name;
        std::string row;                  // the row only the file meant holds
        const char* host;                 // the file meant
    };
    // The list pick is expected to open upper.txt, the typed name spells Upper.Txt exactly, and
    // the command-line name matches upper.txt exactly.
    const tie_case cases[] = {
        {"picked from the list", {key::tab, key::right, key::right, key::enter}, "", lower_row, "CASE/upper.txt"},
        {"typed exactly", typing("d:\\case\\Upper.Txt") + std::vector<key_code>{key::enter}, "", mixed_row,
         "CASE/Upper.Txt"},
        {"named on the command line", {}, "case\\upper.txt", lower_row, "CASE/upper.txt"},
    };
    for (const tie_case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.file("CASE/UPPER.TXT", table_text({}, {}, {upper_row}));
        tree.file("CASE/Upper.Txt", table_text({}, {}, {mixed_row}));
        tree.file("CASE/upper.txt", table_text({}, {}, {lower_row}));
        dos_chdir("D:\\");
        // Only the list-picking case has four keys; it starts with filename set to the folder
        // D:\CASE\, and the others start from an empty name.
        filename = c.open_keys.size() == 4 ? "D:\\CASE\\" : "";
        keys(c.open_keys);
        open_file(c.name);
        // Index 4 of a row is the last digit of its channel number: "  003" gives 3, so
        // channel_list[3] must hold lower_row for the upper.txt cases.
        ASSERT_EQ(channel_list[static_cast<std::size_t>(c.row[4] - '0')], c.row) << filename;

        // Another file of the name appears (the aliases number anew), and
        // the current directory moves to a folder holding the same names.
        tree.file("CASE/UPPER.txt", "newcomer");
        tree.file("CASE/NEW/CASE/" + std::string(c.host).substr(5), "in the way");
        ASSERT_EQ(dos_chdir("D:\\CASE\\NEW"), dos_ok);
        fill_tables();
        // alt('y') answers the overwrite question; a remaining() of zero shows that the question
        // was asked.
        keys({alt('y')});
        save_file();
        EXPECT_EQ(tree.read(c.host), format_table_file());
        // Every other spelling must keep its own contents.
        for (const char* other : {"CASE/UPPER.TXT", "CASE/UPPER.txt", "CASE/Upper.Txt", "CASE/upper.txt"}) {
            if (std::string(other) != c.host) {
                EXPECT_NE(tree.read(other), format_table_file()) << other;
            }
        }
        EXPECT_EQ(tree.read("CASE/NEW/CASE/" + std::string(c.host).substr(5)), "in the way");
        EXPECT_EQ(remaining(), 0u);
        dos_chdir("D:\\");
        // CASE is removed so that the next case starts with only its three files.
        std::filesystem::remove_all(tree.path("CASE"));
    }
}

// A writable file in a folder the user may not write has no room for a
// temporary file beside it: it is saved in place, its old contents kept in
// the rescue folder until the new ones are on the disk, and kept there, and
// named, when the save fails. Run as an ordinary user, for whom the
// folder's permissions hold.
TEST_F(FileCommandsTest, AFileInAFolderWeMayNotWriteIsSavedInPlace) {
    temporary_home home;
    tree.file("LOCKED/hf.txt", good_file);
    // The tree, LOCKED, its file and the temporary home are handed to the ordinary user. LOCKED is
    // then made read and search only for its owner, so no new entry can be made beside hf.txt
    // while the file itself stays writable.
    const uid_t user = ordinary_user();
    for (const std::filesystem::path& path :
         {tree.root(), tree.path("LOCKED"), tree.path("LOCKED/hf.txt"), std::filesystem::path(home.path())})
        ASSERT_EQ(::chown(path.c_str(), user, user), 0) << path;
    std::filesystem::permissions(tree.path("LOCKED"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    struct place_case {
        const char* what;
        int failure;
        bool saved;
    };
    const place_case cases[] = {
        {"saved", 0, true},
        {"disk full midway", ENOSPC, false},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rescue folder is emptied before each case, so the copies counted afterwards belong
        // to this case.
        std::filesystem::remove_all(home.path() + "rescue");
        // The file is rewritten each time because the saved case changes it.
        std::ofstream(tree.path("LOCKED/hf.txt"), std::ios::binary) << good_file;
        // The drop to the ordinary user happens in a child process, so this process keeps its own
        // user for the chown calls and the final permission change. The child reports what it saw
        // as one string.
        const child_outcome done = run_in_child([&] {
            if (!become_ordinary_user()) return std::string("not an ordinary user");
            keys({});
            open_file("D:\\LOCKED\\HF.TXT");
            fill_tables();
            // alt('y') answers the overwrite question, and the two Escs dismiss the two messages
            // of a failed save.
            keys({alt('y'), key::esc, key::esc});
            if (c.failure != 0) inject_write_failure(c.failure);
            save_file();
            std::string told;
            for (const frame& shot : frames()) {
                for (int y = 0; y < screen_rows; ++y) {
                    const std::string row = text(shot.cells, y, 0, screen_columns);
                    for (const char* message : {"Write Failed; File Not Changed", "Cannot Open File For Output",
                                                "Old Contents Kept In "}) {
                        const std::size_t at = row.find(message);
                        // Each message is cut where the row's padding or the frame begins; when a
                        // message is absent, at is npos and the next line skips it.
                        const std::size_t end = std::min(row.find("  ", at), row.find('\xBA', at));  // the frame
                        if (at != std::string::npos) told += row.substr(at, end - at) + "\n";
                    }
                }
            }
            return told + "saved " + std::to_string(is_saved) + ", keys left " + std::to_string(remaining());
        });
        ASSERT_TRUE(done.finished);
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() + "rescue"))
            copies.push_back(entry.path().string());
        if (c.saved) {
            EXPECT_EQ(done.output, "saved 1, keys left 2");  // the Escs meant for panels that never came
            EXPECT_NE(tree.read("LOCKED/hf.txt"), good_file);
            EXPECT_TRUE(copies.empty()) << "the copy goes once the new contents are on the disk";
        } else {
            ASSERT_EQ(copies.size(), 1u) << done.output;
            EXPECT_TRUE(done.output.starts_with("Write Failed; File Not Changed\nOld Contents Kept In ...")) << done.output;
            // The message shows the rescue path in shortened form, so only the last 40 characters
            // of the copy's path are looked for.
            EXPECT_NE(done.output.find(copies[0].substr(copies[0].size() - 40)), std::string::npos) << copies[0];
            EXPECT_TRUE(done.output.ends_with("saved 0, keys left 0")) << done.output;
            EXPECT_EQ(tree.read("LOCKED/hf.txt"), good_file) << "the old contents are put back";
            EXPECT_EQ(read_file(copies[0]), good_file);
        }
        // LOCKED holds only hf.txt, so no temporary file was left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path("LOCKED")), {}), 1);
    }
    // Write permission comes back to LOCKED so that its entries can be removed later.
    std::filesystem::permissions(tree.path("LOCKED"), std::filesystem::perms::owner_all);
}

TEST_F(FileCommandsTest, SaveAsOntoADirectoryOrCancelled) {
    tree.dir("FOLDER");
    fill_tables();
    // A directory name typed in lower case is refused with the output error and no question; Esc
    // dismisses the message.
    keys(typing("folder") + std::vector<key_code>{key::enter, key::esc});
    saveas_file();
    EXPECT_FALSE(shown(overwrite_question));
    EXPECT_TRUE(shown("Cannot Open File For Output"));
    EXPECT_EQ(filename, "UNTITLED");
    EXPECT_EQ(is_saved, 0);

    // Esc on the panel gives one frame only and writes no file.
    keys({key::esc});
    saveas_file();
    EXPECT_EQ(frames().size(), 1u);
    EXPECT_EQ(filename, "UNTITLED");
    EXPECT_FALSE(tree.exists("UNTITLED"));
}

TEST_F(FileCommandsTest, ATableSavedAndOpenedBackIsUnchanged) {
    // Fills a call, a band and every third channel, with the last two arguments cycling: i = 3
    // gives 1 and 2, and i = 6 gives 1 and 1.
    merge_call(call_list[0], "014.2000", "014.2500", 1, 1);
    merge_band(band_list[3], 3, "007.0000", "007.3000");
    for (int i = 0; i < channel_count; i += 3)
        merge_channel(channel_list[static_cast<std::size_t>(i)], i, "021.0000", "021.4500", i % 3 + 1, i % 2 + 1);
    is_saved = 0;
    const std::string saved = tables();
    keys(typing("round.txt") + std::vector<key_code>{key::enter});
    saveas_file();
    blank_tables();
    keys({});
    open_file("round.txt");
    EXPECT_EQ(tables(), saved);
    // The reopened table's name is the upper-case form of the name typed at Save As.
    EXPECT_EQ(filename, "ROUND.TXT");
}

// ---- Helpers ----

TEST_F(FileCommandsTest, UpdateTitleCentresTheNameInTheMainFrame) {
    // The name has 15 characters and the box is 50 wide with 48 inside its corners, so the 33
    // border characters split into 16 on the left and 17 on the right.
    filename = "D:\\RADIO\\HF.TXT";
    update_title();
    const std::string row = screen_row_text(1);
    EXPECT_EQ(row.substr(1, 50), cp437("┌────────────────D:\\RADIO\\HF.TXT─────────────────╖"));
    EXPECT_EQ(attrs(1, 1, 2), "BB");
    // Column 17 is the last border character and column 18 the first character of the name, and
    // the two carry different attributes.
    EXPECT_EQ(attrs(1, 17, 2), "Bt");
    EXPECT_EQ(text(12, 1, 2), cp437("╘═"));
}

TEST_F(FileCommandsTest, IsDirectoryLooksAtTheFirstMatch) {
    tree.dir("FOLDER");
    tree.file("CHAN.TXT");
    // Host names may hold wildcards; a directory sorts before the file here.
    tree.dir("!DIR.TXT");
    tree.file("*.txt");
    struct directory_case {
        const char* name;
        int want;
    };
    // Matching ignores case and accepts a drive prefix, while a name holding wildcards is looked
    // up as that exact name.
    const directory_case cases[] = {
        {"FOLDER", 1}, {"folder", 1}, {"D:\\FOLDER", 1}, {"CHAN.TXT", 0}, {"MISSING", 0},
        {"!DIR.TXT", 1}, {"*.TXT", 0},  // the file of that name, not the first match
        {"FOL*", 0},                    // no entry has this name
    };
    for (const directory_case& c : cases) EXPECT_EQ(is_directory(c.name), c.want) << c.name;
}

}  // namespace
}  // namespace eep::test
