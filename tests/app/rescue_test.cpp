/*
 * Exercises the rescue of unsaved channel tables. rescue_name turns the table's title into a
 * file-name stem, rescue_tables writes a copy into the rescue folder of the program home and
 * reports where in a one-line message, and rescue_copy_to_offer picks which copy the next start
 * asks about. The fixture's temporary home holds that folder. The global channel list, is_saved
 * and filename are the shared state each test sets before calling in. The last test runs the whole
 * screen program three times over one home, so what one start marks as seen decides what the next
 * one asks.
 */
#include "app/rescue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/startup.h"
#include "cua/screen.h"
#include "files/table_file.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/scratch.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

// The stem is the part after the last backslash, slash or drive colon, without its extension. It
// keeps at most 20 characters (VERY-LONG_NAME-OF-A-TABLE is cut to VERY-LONG_NAME-OF-A-), a space
// or tilde becomes an underscore, and UNTITLED stands in when nothing is left.
TEST(RescueName, TheLastPartOfTheTitleWithoutItsExtension) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"UNTITLED", "UNTITLED"},
        {"C:\\HOME\\ANNA\\HF.TXT", "HF"},
        {"/home/anna/hf.txt", "hf"},
        {"D:CONTEST", "CONTEST"},
        {"C:\\RADIO\\MY RIG~1.TXT", "MY_RIG_1"},
        {"C:\\A\\VERY-LONG_NAME-OF-A-TABLE.TXT", "VERY-LONG_NAME-OF-A-"},
        {"C:\\A\\.TXT", "UNTITLED"},
        {"C:\\A\\", "UNTITLED"},
        {"C:\\A\\\x1b[2J.TXT", "__2J"},
    };
    for (const auto& c : cases) EXPECT_EQ(rescue_name(c.title), c.name) << c.title;
}

// Only the .TXT copies are candidates: the .old file and the dot file are newer but passed over.
// The second argument names the copy already asked about, and the newest is offered only when it
// is a different one.
TEST(RescueCopyToOffer, TheNewestTableCopyUnlessSeen) {
    const std::vector<folder_file> folder = {
        {"HF-20261201-100000.TXT", 100},
        {"HF-20261213-090000.TXT", 300},
        {"hf.txt-20261214-090000.old", 400},  // old contents of an in-place save
        {".seen", 500},
        {"A-20261213-080000.TXT", 200},
    };
    EXPECT_EQ(rescue_copy_to_offer(folder, ""), "HF-20261213-090000.TXT");
    EXPECT_EQ(rescue_copy_to_offer(folder, "HF-20261213-090000.TXT"), "") << "asked once";
    EXPECT_EQ(rescue_copy_to_offer(folder, "HF-20261201-100000.TXT"), "HF-20261213-090000.TXT")
        << "a newer copy is asked about";
    EXPECT_EQ(rescue_copy_to_offer({}, ""), "");
    // With equal times the name later in order wins, so B.TXT beats A.TXT.
    EXPECT_EQ(rescue_copy_to_offer({{"B.TXT", 7}, {"A.TXT", 7}}, ""), "B.TXT") << "same time: by name";
}

// Builds one channel row by merging the frequency into an empty string, so a test can fill a slot
// and later compare it with what was read back.
std::string filled_row(int slot, const char* frequency) {
    std::string row;
    merge_channel(row, slot, frequency, frequency, 2, 1);
    return row;
}

class Rescue : public fresh_program_test {
protected:
    void SetUp() override {
        fresh_program_test::SetUp();
        // A title with a path and an extension, so the copies are named from its stem HF.
        filename = "C:\\HOME\\ANNA\\HF.TXT";
    }
    std::vector<folder_file> copies() const {
        std::vector<folder_file> files = regular_files_in(home.file("rescue"));
        // Names that start with a dot are dropped, leaving only the copies to count.
        std::erase_if(files, [](const folder_file& f) { return f.name.front() == '.'; });
        return files;
    }
    temporary_home home;
};

TEST_F(Rescue, UnsavedTablesBecomeATableFileThatReadsBack) {
    channel_list[12] = filled_row(12, "014.2000");
    is_saved = 0;
    std::string line;
    // One filled slot with is_saved cleared is enough for a copy to be written.
    ASSERT_TRUE(rescue_tables(line));
    const std::vector<folder_file> files = copies();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name.substr(0, 3), "HF-");
    EXPECT_EQ(line, "eep: the unsaved tables are kept in " + home.file("rescue/") + files[0].name);
    std::string text;
    ASSERT_TRUE(read_whole_file(home.file("rescue/") + files[0].name, text).ok());
    // The list is cleared before reading back, so row 12 can only match through the copy's text;
    // read_table_file returns an empty message on success.
    new_channel_list();
    EXPECT_EQ(read_table_file(text), "");
    EXPECT_EQ(channel_list[12], filled_row(12, "014.2000"));
}

TEST_F(Rescue, NothingIsWrittenWhenNothingWouldBeLost) {
    std::string line;
    EXPECT_TRUE(rescue_tables(line)) << "saved tables";
    channel_list[3] = filled_row(3, "003.5000");
    is_saved = 1;
    EXPECT_TRUE(rescue_tables(line)) << "saved tables";
    new_channel_list();
    is_saved = 0;
    // Unsaved yet blank tables lose nothing either, so there is no message and no file.
    EXPECT_TRUE(rescue_tables(line)) << "unsaved but blank";
    EXPECT_EQ(line, "");
    EXPECT_TRUE(copies().empty());
}

TEST_F(Rescue, ACopyThatCannotBeWrittenSaysWhy) {
    std::ofstream(home.file("file")) << "in the way";
    // EEP_HOME names a regular file, so no rescue folder can be made beneath it and rescue_tables
    // has to fail with a reason.
    scoped_env blocked("EEP_HOME", home.file("file").c_str());
    channel_list[3] = filled_row(3, "003.5000");
    is_saved = 0;
    std::string line;
    EXPECT_FALSE(rescue_tables(line));
    EXPECT_EQ(line.rfind("eep: the unsaved tables could not be kept: ", 0), 0u) << line;
}

// Notes whether the rescue question was on the screen at any key.
class question_watch : public scripted_keyboard {
public:
    using scripted_keyboard::scripted_keyboard;
    key_code read_key() override {
        for (int y = 0; y < screen_rows; ++y)
            if (screen_row_text(y).find(rescue_question) != std::string::npos) asked = true;
        return scripted_keyboard::read_key();
    }
    bool asked = false;
};

// At start the newest copy is offered once; Yes opens it as the current
// table file, and either answer marks it seen.
TEST_F(Rescue, TheNextStartOffersTheNewestCopyOnce) {
    channel_list[12] = filled_row(12, "014.2000");
    is_saved = 0;
    std::string line;
    ASSERT_TRUE(rescue_tables(line));

    question_watch first{alt('n'), alt('x')};
    set_keyboard(&first);
    screen_program("");
    EXPECT_TRUE(first.asked);
    // All keys used up shows that the question took Alt-N and the menu loop then took Alt-X.
    EXPECT_EQ(first.remaining(), 0u);
    EXPECT_TRUE(is_blank_channel_list()) << "No opens nothing";

    question_watch second{alt('x')};
    set_keyboard(&second);
    screen_program("");
    // Same home and no newer copy: the mark left by the first start keeps the question away.
    EXPECT_FALSE(second.asked) << "asked once";

    // A newer copy is asked about, and Yes opens it as the table file.
    channel_list[20] = filled_row(20, "021.2000");
    is_saved = 0;
    filename = "C:\\RADIO\\CONTEST.TXT";
    // The new title gives the newer copy a CONTEST stem, which the opened file name must carry.
    ASSERT_TRUE(rescue_tables(line));
    question_watch third{alt('y'), alt('x')};
    set_keyboard(&third);
    screen_program("");
    EXPECT_TRUE(third.asked);
    EXPECT_EQ(third.remaining(), 0u);
    EXPECT_EQ(channel_list[20], filled_row(20, "021.2000"));
    EXPECT_NE(filename.find("RESCUE"), std::string::npos) << filename;
    EXPECT_NE(filename.find("CONTEST-"), std::string::npos) << filename;
}

}  // namespace
}  // namespace eep::test
