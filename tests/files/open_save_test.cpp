#include "files/open_save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cua/help_hook.h"
#include "cua/keyloop_fixture.h"
#include "files/table_text.h"
#include "platform/file_io.h"
#include "stdpanel/dos_tree.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

constexpr key_code alt_y = 0x1500;
constexpr key_code alt_n = 0x3100;

constexpr const char* overwrite_question = "File Exists.  Overwrite?";
constexpr const char* unsaved_question = "Channel Table Not Saved.  Are You Sure?";

const std::string channel_7 = "  007   \xB3 007.1000 \xB3 007.1500 \xB3 USB   \xB3  LOW";
const std::string channel_9 = "  009   \xB3 014.2000 \xB3 014.2500 \xB3 LSB   \xB3 HIGH";
const std::string good_file = table_text({}, {}, {channel_7});

int opened_count = 0;
void count_open() { ++opened_count; }

int asked_count = 0;
int refuse() {
    ++asked_count;
    return 0;
}

// Hands out the scripted keys; one of them may also make the next device
// operation fail, so that a failure lands exactly after the user's answer.
class trigger_keyboard : public recording_keyboard {
public:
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

std::vector<key_code> operator+(std::vector<key_code> a, const std::vector<key_code>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FileCommandsTest : public keyloop_test {
protected:
    void SetUp() override {
        keyloop_test::SetUp();
        beep_errors = 0;
        reset_tables();
        filename = "UNTITLED";
        filespec = "*.*";
        filename_history = {};
        set_open_save_hooks(nullptr, count_open);
        set_keyboard(&board);
        opened_count = 0;
        asked_count = 0;
    }
    void TearDown() override {
        inject_write_failure(0);
        dos_inject_device_error(0);
        set_open_save_hooks(nullptr, nullptr);
        filename = "UNTITLED";
        filespec = "*.*";
        filename_history = {};
        reset_tables();
        keyloop_test::TearDown();
    }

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
        for (const frame& shot : frames())
            for (int y = 0; y < screen_rows; ++y)
                if (text(shot.cells, y, 0, screen_columns).find(message) != std::string::npos) return true;
        return false;
    }

    // The tables as they are now, to compare before and after a command.
    static std::string tables() { return format_table_file(); }

    void fill_tables() {
        merge_channel(channel_list[9], 9, "014.2000", "014.2500", 1, 1);
        is_saved = 0;
    }

    dos_tree tree;
    trigger_keyboard board;
};

// ---- Open ----

TEST_F(FileCommandsTest, OpenAFileNamedOnTheCommandLineWithoutThePanel) {
    tree.file("radio/Hf.Txt", good_file);
    struct name_case {
        const char* name;
        bool on_c;  // the name is a host path on drive C:
        const char* want_filename;
    };
    const std::string host = tree.path("radio/hf.txt").string();
    const name_case cases[] = {
        {"radio/hf.txt", false, "RADIO/HF.TXT"},
        {"RADIO\\HF.TXT", false, "RADIO\\HF.TXT"},
        {"D:\\radio\\hf.txt", false, "D:\\RADIO\\HF.TXT"},
        {host.c_str(), true, nullptr},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_tables();
        filename = "UNTITLED";
        dos_setdisk(c.on_c ? 2 : 3);
        keys({});
        opened_count = 0;
        open_file(c.name);
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(channel_list[7], channel_7);
        EXPECT_EQ(is_saved, 1);
        std::string want = c.want_filename != nullptr ? c.want_filename : host;
        if (c.want_filename == nullptr)
            for (char& ch : want) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        EXPECT_EQ(filename, want);
        EXPECT_EQ(opened_count, 1);
        EXPECT_NE(screen_row_text(1).find(want.substr(0, 48)), std::string::npos);
    }
}

TEST_F(FileCommandsTest, AFailedOpenLeavesBlankTablesAndTheOldName) {
    tree.file("BADMODE.TXT", table_text({}, {}, {"  007   \xB3 007.1000 \xB3 007.1500 \xB3 usb   \xB3  LOW"}));
    tree.file("NOTQM.TXT", "QM-359\n\n");
    tree.file("LATE.TXT", table_text({}, {}, {channel_7, "  003   \xB3 007.1000 \xB3 007.1500 \xB3 USB   \xB3  LOW"}));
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
        filename = "OLD.TXT";
        update_title();
        merge_channel(channel_list[9], 9, "014.2000", "014.2500", 1, 1);
        is_saved = 1;
        const std::string row1 = screen_row_text(1);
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

    keys({alt_n});
    open_file("GOOD.TXT");
    EXPECT_TRUE(shown(unsaved_question));
    EXPECT_EQ(frames().size(), 1u);  // no file panel
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(is_saved, 0);
    EXPECT_EQ(filename, "UNTITLED");

    keys({alt_y});
    open_file("GOOD.TXT");
    EXPECT_EQ(channel_list[7], channel_7);
    EXPECT_EQ(filename, "GOOD.TXT");

    // The program installs its own question.
    set_open_save_hooks(refuse, count_open);
    keys({});
    open_file("");
    EXPECT_EQ(asked_count, 1);
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(filename, "GOOD.TXT");
}

TEST_F(FileCommandsTest, OpenThroughThePanel) {
    tree.file("radio/hf.txt", good_file);
    is_help_line = 0;  // so that the field help line stays in sight
    const std::string row24 = screen_row_text(24);
    keys(typing("radio\\hf.txt") + std::vector<key_code>{key::enter});
    open_file("");
    is_help_line = 1;

    const frame& shot = frames()[0];
    EXPECT_NE(text(shot.cells, 2, 7, 64).find("OPEN FILE"), std::string::npos);
    EXPECT_EQ(text(shot.cells, 24, 0, 57), " F1 Help  Tab Next Field  Shift-Tab Previous Field       ");
    EXPECT_EQ(attrs(shot.cells, 24, 0, 4), "tbbt");
    EXPECT_EQ(screen_row_text(24), row24);

    EXPECT_EQ(channel_list[7], channel_7);
    EXPECT_EQ(filename, "RADIO\\HF.TXT");
    EXPECT_EQ(filename_history.list, (std::vector<std::string>{"radio\\hf.txt"}));
    EXPECT_NE(screen_row_text(1).find("RADIO\\HF.TXT"), std::string::npos);
}

TEST_F(FileCommandsTest, OpenCancelledChangesNothing) {
    fill_tables();
    is_saved = 1;
    filename = "OLD.TXT";
    const std::string before = tables();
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
    const save_case cases[] = {
        {"UNTITLED", false, {}, true},
        {"UNTITLED", true, {alt_y}, true},
        {"UNTITLED", true, {alt_n}, false},
        {"UNTITLED", true, {key::esc}, false},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exists << " " << c.answers.size());
        std::filesystem::remove(tree.path("UNTITLED"));
        if (c.exists) tree.file("UNTITLED", "old");
        fill_tables();
        keys(c.answers);
        save_file();
        EXPECT_EQ(shown(overwrite_question), c.exists);
        EXPECT_EQ(tree.read("UNTITLED"), c.written ? format_table_file() : "old");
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
    const failure_case cases[] = {
        {"FOLDER", 0, 0, {key::esc}, "Cannot Open File For Output"},
        {"KEEP.TXT", ENOSPC, 0, {alt_y, key::esc}, "Write Failed; File Not Changed"},
        {"KEEP.TXT", 0, EROFS, {alt_y, key::esc}, "Cannot Open File For Output"},  // after the answer
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        filename = c.name;
        fill_tables();
        keys(c.keys, alt_y, c.device_error);
        if (c.write_error != 0) inject_write_failure(c.write_error);
        save_file();
        EXPECT_TRUE(shown(c.message));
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
    EXPECT_EQ(filename, "NEW.TXT");
    EXPECT_EQ(tree.read("NEW.TXT"), format_table_file());  // created with the name as held
    EXPECT_EQ(is_saved, 1);
    EXPECT_NE(screen_row_text(1).find("NEW.TXT"), std::string::npos);
    EXPECT_EQ(filename_history.list, (std::vector<std::string>{"new.txt"}));
}

TEST_F(FileCommandsTest, SaveAsOntoAnExistingFile) {
    struct existing_case {
        const char* name;
        std::vector<key_code> answers;
        bool written;
    };
    const existing_case cases[] = {
        {"answered yes", {alt_y}, true},
        {"answered no", {alt_n}, false},
    };
    for (const existing_case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.file("old.txt", "old contents");
        filename = "UNTITLED";
        fill_tables();
        keys(typing("old.txt") + std::vector<key_code>{key::enter} + c.answers);
        saveas_file();
        EXPECT_TRUE(shown(overwrite_question));
        EXPECT_EQ(tree.read("old.txt"), c.written ? format_table_file() : "old contents");
        EXPECT_FALSE(tree.exists("OLD.TXT"));  // the existing file, found whatever its case
        EXPECT_EQ(filename, c.written ? "OLD.TXT" : "UNTITLED");
        EXPECT_EQ(is_saved, c.written ? 1 : 0);
    }
}

TEST_F(FileCommandsTest, SaveAsNeverEmptiesTheTargetWhenTheSaveFails) {
    struct failure_case {
        const char* name;
        int write_error;
        int device_error;
        const char* message;
        const char* want_filename;  // the name is taken once the test open passed
    };
    const failure_case cases[] = {
        {"write fails midway", ENOSPC, 0, "Write Failed; File Not Changed", "OLD.TXT"},
        {"device write-protected", 0, EROFS, "Cannot Open File For Output", "UNTITLED"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.file("old.txt", "old contents");
        filename = "UNTITLED";
        fill_tables();
        keys(typing("old.txt") + std::vector<key_code>{key::enter, alt_y, key::esc}, alt_y, c.device_error);
        if (c.write_error != 0) inject_write_failure(c.write_error);
        saveas_file();
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(tree.read("old.txt"), "old contents");
        EXPECT_EQ(filename, c.want_filename);
        EXPECT_EQ(is_saved, 0);
        EXPECT_EQ(remaining(), 0u);
    }
}

TEST_F(FileCommandsTest, SaveAsOntoAFileNamedWithWildcardsAsksFirst) {
    tree.dir("!DIR.TXT");
    tree.file("*.txt", "old contents");
    fill_tables();
    keys(typing("*.txt") + std::vector<key_code>{key::enter, alt_n});
    saveas_file();
    EXPECT_TRUE(shown(overwrite_question));
    EXPECT_EQ(tree.read("*.txt"), "old contents");
    EXPECT_EQ(remaining(), 0u);
}

TEST_F(FileCommandsTest, SaveAsOntoADirectoryOrCancelled) {
    tree.dir("FOLDER");
    fill_tables();
    keys(typing("folder") + std::vector<key_code>{key::enter, key::esc});
    saveas_file();
    EXPECT_FALSE(shown(overwrite_question));
    EXPECT_TRUE(shown("Cannot Open File For Output"));
    EXPECT_EQ(filename, "UNTITLED");
    EXPECT_EQ(is_saved, 0);

    keys({key::esc});
    saveas_file();
    EXPECT_EQ(frames().size(), 1u);
    EXPECT_EQ(filename, "UNTITLED");
    EXPECT_FALSE(tree.exists("UNTITLED"));
}

TEST_F(FileCommandsTest, ATableSavedAndOpenedBackIsUnchanged) {
    merge_call(call_list[0], "014.2000", "014.2500", 1, 1);
    merge_band(band_list[3], 3, "007.0000", "007.3000");
    for (int i = 0; i < channel_count; i += 3)
        merge_channel(channel_list[static_cast<std::size_t>(i)], i, "021.0000", "021.4500", i % 3 + 1, i % 2 + 1);
    is_saved = 0;
    const std::string saved = tables();
    keys(typing("round.txt") + std::vector<key_code>{key::enter});
    saveas_file();
    reset_tables();
    keys({});
    open_file("round.txt");
    EXPECT_EQ(tables(), saved);
    EXPECT_EQ(filename, "ROUND.TXT");
}

// ---- Helpers ----

TEST_F(FileCommandsTest, UpdateTitleCentresTheNameInTheMainFrame) {
    filename = "D:\\RADIO\\HF.TXT";
    update_title();
    const std::string row = screen_row_text(1);
    EXPECT_EQ(row.substr(1, 50), cp437("┌────────────────D:\\RADIO\\HF.TXT─────────────────╖"));
    EXPECT_EQ(attrs(1, 1, 2), "BB");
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
    const directory_case cases[] = {
        {"FOLDER", 1}, {"folder", 1}, {"D:\\FOLDER", 1}, {"CHAN.TXT", 0}, {"MISSING", 0},
        {"!DIR.TXT", 1}, {"*.TXT", 0},  // the file of that name, not the first match
        {"FOL*", 0},                    // no entry has this name
    };
    for (const directory_case& c : cases) EXPECT_EQ(is_directory(c.name), c.want) << c.name;
}

}  // namespace
}  // namespace eep::test
