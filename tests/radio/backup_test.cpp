#include "radio/backup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/transfer_fixture.h"

namespace eep {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::time_t moment = 1700000000;

class Backup : public ::testing::Test {
protected:
    void SetUp() override { ::tzset(); }
    void TearDown() override {
        utc_.reset();
        ::tzset();
    }

    memory_image image_with(std::uint8_t value) {
        memory_image image{};
        image.fill(value);
        return image;
    }

    std::unique_ptr<test::scoped_env> utc_ = std::make_unique<test::scoped_env>("TZ", "UTC0");
    test::temporary_home home;
    std::string written;  // the path of the last backup
};

TEST_F(Backup, ImageIsSavedUnderItsTimeAndKind) {
    const memory_image image = image_with(0xA5);
    const outcome status = save_backup(image, "read", moment, written);
    ASSERT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(written, home.backups() + "QM358-20231114-221320-read.img");
    EXPECT_EQ(test::file_contents(written), test::image_bytes(image));
}

TEST_F(Backup, SameSecondKeepsBoth) {
    ASSERT_TRUE(save_backup(image_with(1), "write", moment, written).ok());
    ASSERT_TRUE(save_backup(image_with(2), "write", moment, written).ok());
    EXPECT_EQ(home.backup_names(), (std::vector<std::string>{"QM358-20231114-221320-write-2.img",
                                                             "QM358-20231114-221320-write.img"}));
    EXPECT_EQ(test::file_contents(home.backups() + "QM358-20231114-221320-write-2.img"),
              test::image_bytes(image_with(2)));
}

// Only the newest 20 backups stay; other files in the folder are not ours.
TEST_F(Backup, OldestBeyondTwentyAreRemoved) {
    const std::vector<std::string> foreign = {"notes.txt", "QM358-mine.img", "QM358-20000101-000000-read.bin"};
    std::filesystem::create_directories(home.backups());
    for (const std::string& name : foreign) std::ofstream(home.backups() + name) << "keep";
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(save_backup(image_with(static_cast<std::uint8_t>(i)), "read", moment + i * 61, written).ok());
    }
    std::vector<std::string> names = home.backup_names();
    for (const std::string& name : foreign) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        std::erase(names, name);
    }
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "QM358-20231114-221825-read.img");  // the sixth, 5 x 61 s later
    EXPECT_EQ(names.back(), "QM358-20231114-223744-read.img");   // the last, 24 x 61 s later
}

// "-2" sorts before "." by name; the order must come from the number.
TEST_F(Backup, SameSecondBackupsArePrunedInTheOrderTheyWereMade) {
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(save_backup(image_with(static_cast<std::uint8_t>(i)), "read", moment, written).ok());
    std::vector<std::string> names = home.backup_names();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(std::find(names.begin(), names.end(), "QM358-20231114-221320-read.img"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "QM358-20231114-221320-read-21.img"), names.end());
}

// The names follow the local clock, which may have been set back (or has
// no battery) or moved to another time zone since the older backups were
// made. The backup just written must survive, and the others go by the age
// of their files.
TEST_F(Backup, PruningKeepsTheNewBackupAndGoesByTheFilesAges) {
    struct old_backup {
        std::string name;
        std::time_t modified;
    };
    struct prune_case {
        const char* what;
        std::vector<old_backup> existing;
        std::string removed;  // the one backup expected to go
    };
    // Twenty backups named after moment; in the first case their files are
    // as new as their names, in the second they were made in the reverse
    // order of their names (the local time moved back by more than the gaps).
    std::vector<old_backup> ahead, reversed;
    for (int i = 0; i < backups_kept; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "QM358-20991231-2300%02d-read.img", i);
        ahead.push_back({name, moment + 1000 + i});
        reversed.push_back({name, moment - 1000 - i});
    }
    const prune_case cases[] = {
        {"clock set back", ahead, "QM358-20991231-230000-read.img"},
        {"names out of age order", reversed, "QM358-20991231-230019-read.img"},
    };
    for (const prune_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home.backups());
        std::filesystem::create_directories(home.backups());
        for (const old_backup& old : c.existing) {
            const std::string path = home.backups() + old.name;
            std::ofstream(path) << "old";
            const timespec times[2] = {{old.modified, 0}, {old.modified, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        const outcome status = save_backup(image_with(0x5A), "read", moment, written);
        ASSERT_TRUE(status.ok()) << status.reason();
        EXPECT_EQ(test::file_contents(written), test::image_bytes(image_with(0x5A)));
        const std::vector<std::string> names = home.backup_names();
        EXPECT_EQ(names.size(), static_cast<std::size_t>(backups_kept));
        EXPECT_EQ(std::find(names.begin(), names.end(), c.removed), names.end());
    }
}

TEST_F(Backup, FolderThatCannotBeMadeIsAFailureWithItsReason) {
    std::ofstream(home.path() + "backups") << "in the way";
    const outcome status = save_backup(image_with(0), "write", moment, written);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.reason().empty());
    EXPECT_EQ(backup_failure_message(status), "Backup Not Saved ( " + status.reason() + " )");
}

}  // namespace
}  // namespace eep
