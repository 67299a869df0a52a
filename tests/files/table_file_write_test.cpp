/*
 * Checks that the tables turn into the table file text, that this text reads back into the same
 * tables, and that saving writes it to disk. The tables, is_saved, filename and save_message are
 * shared globals. Each fixture therefore resets them in SetUp: TableFileWriter blanks the tables,
 * and TableFileSave fills them and clears is_saved. The save tests check four things: file
 * contents against format_table_file, is_saved set only on success, the failure messages, and that
 * no extra directory entries remain.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/table_file.h"
#include "files/table_text.h"
#include "platform/file_io.h"
#include "support/scratch.h"
#include "tables/channel_table.h"
#include "tables/frequency.h"

namespace eep::test {
namespace {

// The text for all-blank tables: the title, then each header after an empty line, every line ended
// by CR LF, so filled rows go directly after their header.
const std::string seven_lines = join({"QM-358", "", call_header, "", band_header, "", channel_header}, "\r\n");

// Every row filled with a different value except every seventh channel,
// which stays blank; frequencies reach both ends of the range.
void fill_tables() {
    // Blanking first means every seventh channel, channel 0 included, really is blank rather than
    // left over from an earlier test.
    blank_tables();
    merge_call(call_list[0], "999.9999", "000.0000", 3, 2);
    for (int i = 0; i < band_count; ++i) {
        auto n = static_cast<unsigned>(i);
        merge_band(band_list[n], i, format_frequency(n * 3, n * 1000), format_frequency(n * 3 + 1, 9999 - n));
    }
    for (int i = 0; i < channel_count; ++i) {
        if (i % 7 == 0) continue;
        auto n = static_cast<unsigned>(i);
        // For i = 1 the frequency arguments are (10, 99) and (998, 1); the last two arguments
        // cycle through 1 to 3 and 1 to 2.
        merge_channel(channel_list[n], i, format_frequency(n * 10, n * 99), format_frequency(999 - n, n),
                      i % 3 + 1, i % 2 + 1);
    }
}

class TableFileWriter : public testing::Test {
protected:
    void SetUp() override { blank_tables(); }
};

TEST_F(TableFileWriter, BlankTablesAreTheSevenFixedLines) {
    EXPECT_EQ(format_table_file(), seven_lines);
}

TEST_F(TableFileWriter, WritesOnlyTheFilledRows) {
    merge_channel(channel_list[7], 7, "007.1000", "007.1500", 2, 2);
    // Only channel 7 is written, on its own CR LF line right after the channel header.
    EXPECT_EQ(format_table_file(), seven_lines + "  007   \xB3 007.1000 \xB3 007.1500 \xB3 USB   \xB3  LOW\r\n");

    merge_call(call_list[0], "014.2000", "014.2500", 1, 1);
    merge_band(band_list[9], 9, "028.0000", "029.7000");
    // Call and band rows go right after their own headers, before the empty separator line.
    EXPECT_EQ(format_table_file(), join({"QM-358", "", call_header, " 014.2000 \xB3 014.2500 \xB3 LSB   \xB3 HIGH", "",
                                         band_header, "  009   \xB3 028.0000 \xB3 029.7000", "", channel_header,
                                         "  007   \xB3 007.1000 \xB3 007.1500 \xB3 USB   \xB3  LOW"},
                                        "\r\n"));
}

TEST_F(TableFileWriter, WritesRowsExactlyAsHeld) {
    // Only the first frequency column decides blankness; the rest of a row
    // goes out untouched.
    channel_list[1] = "  001   \xB3 001.0000 and whatever else the row holds";
    // This row's first frequency column is blank, so it is left out whatever text follows.
    channel_list[2] = "  002   \xB3  lots of text behind a blank first column";
    EXPECT_EQ(format_table_file(), seven_lines + "  001   \xB3 001.0000 and whatever else the row holds\r\n");
}

TEST_F(TableFileWriter, FullTablesReadBackUnchanged) {
    fill_tables();
    // Copies are taken before the round trip so the tables read back can be compared with them.
    const auto channels = channel_list;
    const auto calls = call_list;
    const auto bands = band_list;

    const std::string text = format_table_file();
    // An empty string from read_table_file means the text was accepted.
    EXPECT_EQ(read_table_file(text), "");
    EXPECT_EQ(channel_list, channels);
    EXPECT_EQ(call_list, calls);
    EXPECT_EQ(band_list, bands);
    // Formatting the tables read back must give the same bytes again.
    EXPECT_EQ(format_table_file(), text);
}

TEST_F(TableFileWriter, BlankTablesReadBackBlank) {
    // A filled row is set first, so the blank result shows that reading replaces rows rather than
    // merging into them.
    channel_list[3] = "  003   \xB3 014.2000 \xB3 014.2500 \xB3 USB   \xB3  LOW";
    EXPECT_EQ(read_table_file(seven_lines), "");
    EXPECT_TRUE(tables_are_blank());
}

// ---------------------------------------------------------------------------
// Saving to disk

std::string file_contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps CR LF bytes as written, so comparisons are exact.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_contents(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class TableFileSave : public testing::Test {
protected:
    void SetUp() override {
        fill_tables();
        // Cleared so each test can see whether a save sets it.
        is_saved = 0;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        // The directory listing shows whether a save left any other file behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
        return names;
    }

    temporary_directory scratch_{"eep_table_file"};
    // Declared after scratch_, so scratch_ already exists when plain_path is called.
    std::filesystem::path dir_ = scratch_.plain_path();
};

TEST_F(TableFileSave, WritesTheTablesAndMarksThemSaved) {
    const auto path = dir_ / "HF.TXT";
    EXPECT_TRUE(save_table_file(path).ok());
    EXPECT_EQ(file_contents(path), format_table_file());
    EXPECT_EQ(is_saved, 1);
    EXPECT_EQ(entries(), std::vector<std::string>{"HF.TXT"});
}

TEST_F(TableFileSave, FailedWriteLeavesTheOldFileWhole) {
    const auto path = dir_ / "HF.TXT";
    const std::string old_text = seven_lines + "  042   \xB3 007.0500 \xB3 007.0500 \xB3 LSB   \xB3 HIGH\r\n";
    write_contents(path, old_text);

    // The write is made to fail with ENOSPC, so the old file must survive untouched.
    inject_write_failure(ENOSPC);
    const save_outcome saved = save_table_file(path);
    EXPECT_FALSE(saved.ok());
    EXPECT_STREQ(save_failure_message(saved), write_failed);
    EXPECT_FALSE(saved.reason().empty());
    EXPECT_EQ(file_contents(path), old_text);
    EXPECT_EQ(is_saved, 0);
    EXPECT_EQ(entries(), std::vector<std::string>{"HF.TXT"});  // no temporary file left behind
}

TEST_F(TableFileSave, KeepsTheFilesPermissions) {
    const auto path = dir_ / "HF.TXT";
    write_contents(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(save_table_file(path).ok());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits and keeps only the permission bits for comparison.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(file_contents(path), format_table_file());
}

TEST_F(TableFileSave, MissingDirectoryCannotBeOpened) {
    // The parent directory does not exist, so opening for output fails before any write.
    const save_outcome saved = save_table_file(dir_ / "NO_SUCH_DIR" / "HF.TXT");
    EXPECT_FALSE(saved.ok());
    EXPECT_STREQ(save_failure_message(saved), "Cannot Open File For Output");
    EXPECT_FALSE(saved.reason().empty());
    EXPECT_EQ(is_saved, 0);
}

TEST_F(TableFileSave, SaveItUsesTheCurrentFileName) {
    // filename is global; it is saved here and restored at the end.
    const std::string kept = filename;
    filename = (dir_ / "CURRENT.TXT").string();
    EXPECT_EQ(save_it(), 1);
    EXPECT_EQ(save_message, "");
    EXPECT_EQ(file_contents(filename), format_table_file());

    // Reset so that the failed save's effect on is_saved can be seen.
    is_saved = 0;
    filename = (dir_ / "NO_SUCH_DIR" / "CURRENT.TXT").string();
    EXPECT_EQ(save_it(), 0);
    EXPECT_EQ(save_message, cannot_open_for_output);
    EXPECT_EQ(is_saved, 0);
    filename = kept;
}

}  // namespace
}  // namespace eep::test
