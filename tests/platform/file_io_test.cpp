#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/process.h"
#include "support/child.h"
#include "support/scratch.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// "ok <size>" or the reason, as the child hands it back.
std::string read_outcome(const outcome& status, const std::string& data) {
    return status.ok() ? "ok " + std::to_string(data.size()) : status.reason();
}

// ---- reading ----

// Each read runs in a child with a deadline: a reader that waits for a
// pipe's writer, or reads a device without end, fails the test by the
// deadline instead of hanging it or taking the memory.
TEST(ReadWholeFile, OnlyRegularFilesOfBoundedSizeAreRead) {
    temporary_directory dir;
    dir.write("table.txt", "QM-358\r\n");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder"));
    fs::create_symlink("/dev/zero", dir.file("zero-link"));
    fs::resize_file(dir.write("at-limit", ""), file_size_limit);  // sparse: quick to make
    fs::resize_file(dir.write("beyond-limit", ""), file_size_limit + 1);
    struct read_case {
        std::string path;
        std::string want;
    };
    const read_case cases[] = {
        {dir.file("table.txt"), "ok 8"},
        {dir.file("at-limit"), "ok " + std::to_string(file_size_limit)},
        {dir.file("beyond-limit"), std::strerror(EFBIG)},
        {dir.file("pipe"), not_a_regular_file},
        {"/dev/zero", not_a_regular_file},
        {dir.file("zero-link"), not_a_regular_file},
        {dir.file("folder"), std::strerror(EISDIR)},
        {dir.file("missing"), std::strerror(ENOENT)},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.path);
        const child_outcome done = run_in_child([&] {
            std::string data;
            const outcome status = read_whole_file(c.path, data);
            return read_outcome(status, data);
        });
        ASSERT_TRUE(done.finished) << "the reader did not return";
        EXPECT_EQ(done.exit_status, 0) << "ended by signal " << done.signal;
        EXPECT_EQ(done.output, c.want);
    }
}

// ---- folders ----

// What each kind of entry counts as: a folder's listing and the two tests
// of a name, links to files, folders and nowhere among them.
TEST(Folders, ListingAndNamesTellLinksFromWhatTheyLeadTo) {
    temporary_directory dir;
    dir.write("file", "x");
    fs::create_directory(dir.file("folder"));
    fs::create_symlink(dir.file("file"), dir.file("file-link"));
    fs::create_symlink(dir.file("folder"), dir.file("folder-link"));
    fs::create_symlink(dir.file("missing"), dir.file("dangling-link"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);

    auto listed = [&dir](links how) {
        std::vector<std::string> names;
        for (const folder_file& file : regular_files_in(dir.path, how)) names.push_back(file.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(listed(links::not_followed), std::vector<std::string>{"file"});
    EXPECT_EQ(listed(links::followed), (std::vector<std::string>{"file", "file-link"}));

    struct name_case {
        const char* name;
        bool taken;
        bool exists;
        bool folder;
    };
    const name_case cases[] = {
        {"file", true, true, false},          {"folder", true, true, true},
        {"file-link", true, true, false},     {"folder-link", true, true, true},
        {"dangling-link", true, false, false}, {"pipe", true, true, false},
        {"missing", false, false, false},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name_taken(dir.file(c.name)), c.taken);
        EXPECT_EQ(path_exists(dir.file(c.name)), c.exists);
        EXPECT_EQ(is_folder(dir.file(c.name)), c.folder);
    }
}

// A folder is made with the folders above it; where something else has its
// name, the system's reason says why not. Removing a link leaves its file.
TEST(Folders, AreMadeWithTheirParentsAndFilesRemovedOneByOne) {
    temporary_directory dir;
    const outcome made = make_folder(dir.file("a/b/c"));
    EXPECT_TRUE(made.ok()) << made.reason();
    EXPECT_TRUE(is_folder(dir.file("a/b/c")));
    EXPECT_TRUE(make_folder(dir.file("a/b/c")).ok()) << "an existing folder is fine";
    dir.write("in-the-way", "x");
    const outcome refused = make_folder(dir.file("in-the-way/d"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.reason(), std::strerror(ENOTDIR));

    fs::create_symlink(dir.file("in-the-way"), dir.file("link"));
    EXPECT_TRUE(remove_file(dir.file("link")));
    EXPECT_FALSE(name_taken(dir.file("link")));
    EXPECT_TRUE(path_exists(dir.file("in-the-way")));
    EXPECT_FALSE(remove_file(dir.file("link")));
}

TEST(ReadStandardInput, ReadsToItsEndWithinTheLimit) {
    temporary_directory dir;
    const std::string small = dir.write("small", "QM-358\r\n\r\n");
    struct input_case {
        const char* what;
        std::string path;
        std::string want;
    };
    const input_case cases[] = {
        {"a file", small, "ok 10"},
        {"an endless device", "/dev/zero", std::strerror(EFBIG)},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.what);
        const child_outcome done = run_in_child([&] {
            const int fd = ::open(c.path.c_str(), O_RDONLY);
            if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) return std::string("cannot set up standard input");
            std::string data;
            const outcome status = read_standard_input(data);
            return read_outcome(status, data);
        });
        ASSERT_TRUE(done.finished);
        EXPECT_EQ(done.output, c.want);
    }

    // From a pipe, whose writer closes it at the end.
    const child_outcome piped = run_in_child([] {
        int link[2];
        if (::pipe(link) != 0 || ::dup2(link[0], STDIN_FILENO) < 0) return std::string("no pipe");
        const std::string text(100000, 'x');  // more than the pipe holds at once
        if (::fork() == 0) {
            ::close(link[0]);
            std::string_view rest = text;
            while (!rest.empty()) {
                const ssize_t written = ::write(link[1], rest.data(), rest.size());
                if (written <= 0) ::_exit(1);
                rest.remove_prefix(static_cast<std::size_t>(written));
            }
            ::_exit(0);
        }
        ::close(link[0]);
        ::close(link[1]);
        std::string data;
        const outcome status = read_standard_input(data);
        return read_outcome(status, data);
    });
    ASSERT_TRUE(piped.finished);
    EXPECT_EQ(piped.output, "ok 100000");
}

// ---- writing ----

class WriteFileSafely : public ::testing::Test {
protected:
    void TearDown() override {
        inject_write_failure(0);
        inject_while_writing(nullptr);
    }
    temporary_home home;
    temporary_directory dir;
};

TEST_F(WriteFileSafely, ANewFileNeverReplacesOneThatAppearedMeanwhile) {
    const std::string target = dir.file("new.txt");
    inject_while_writing([&] { std::ofstream(target) << "theirs"; });
    const save_outcome status = write_file_safely(target, "ours");
    EXPECT_EQ(status.failure, save_failure::cannot_create);
    EXPECT_EQ(status.reason(), std::strerror(EEXIST));
    EXPECT_EQ(contents(target), "theirs");
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"new.txt"})) << "no temporary file is left";
}

TEST_F(WriteFileSafely, WhatIsNotARegularFileIsNeverReplaced) {
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const save_outcome status = write_file_safely(pipe, "data");
    EXPECT_EQ(status.failure, save_failure::cannot_create);
    EXPECT_EQ(status.reason(), not_a_regular_file);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// A signal that ends the process during a save takes the temporary file
// with it: through the stand-in handler where the signal would simply end
// the process (the command-line options), and through the program's own
// handler where it has one (the screen program's terminal handlers).
void program_handler(int number) {
    remove_unfinished_file();
    ::signal(number, SIG_DFL);
    ::raise(number);
}

TEST_F(WriteFileSafely, AnEndingSignalDuringASaveLeavesNoTemporaryFile) {
    const std::string target = dir.file("HF.TXT");
    const std::string data(64 * 1024, 'n');
    for (bool own_handler : {false, true}) {
        for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(testing::Message() << ::strsignal(number) << (own_handler ? ", program's handler" : ""));
            std::ofstream(target) << "old";
            const child_outcome done = run_in_child([&] {
                if (own_handler) ::signal(number, program_handler);
                inject_while_writing([number] { ::raise(number); });
                write_file_safely(target, data);
                return std::string("the save went on");
            });
            ASSERT_TRUE(done.finished);
            EXPECT_EQ(done.signal, number) << done.output;
            EXPECT_EQ(contents(target), "old");
            EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"HF.TXT"}));
        }
    }
    // Once the save is over, the signals are as they were.
    EXPECT_TRUE(write_file_safely(target, data).ok());
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// A writable file in a folder the user may not write has no room for a
// temporary file beside it; it is written in place, its old contents kept
// in the rescue folder until the new ones are on the disk.
TEST_F(WriteFileSafely, AFileInAFolderWeMayNotWriteIsWrittenInPlace) {
    const std::string folder = dir.file("locked/");
    const std::string target = folder + "hf.txt";
    const std::string rescue = home.path() + "rescue/";
    struct place_case {
        const char* what;
        int failure;             // injected while writing
        bool rescue_possible;    // the rescue folder can be made
        save_failure want;
        const char* want_contents;
        bool copy_kept;
    };
    const place_case cases[] = {
        {"written", 0, true, save_failure::none, "new contents", false},
        {"disk full midway", ENOSPC, true, save_failure::cannot_write, "old", true},
        {"no rescue folder", 0, false, save_failure::cannot_create, "old", false},
    };
    const uid_t user = ordinary_user();
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::remove_all(rescue);
        fs::create_directory(folder);
        std::ofstream(target) << "old";
        ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
        ASSERT_EQ(::chown(target.c_str(), user, user), 0);
        ASSERT_EQ(::chown(dir.path.c_str(), user, user), 0);
        ASSERT_EQ(::chown(home.path().c_str(), user, user), 0);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(home.path(), c.rescue_possible ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_exec);
        const child_outcome done = run_in_child([&] {
            if (!become_ordinary_user()) return std::string("cannot become an ordinary user");
            if (c.failure != 0) inject_write_failure(c.failure);
            const save_outcome status = write_file_safely(target, "new contents");
            return std::to_string(static_cast<int>(status.failure)) + "|" + status.reason() + "|" + status.rescue_copy;
        });
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(home.path(), fs::perms::owner_all);
        ASSERT_TRUE(done.finished);
        const std::string failure = done.output.substr(0, done.output.find('|'));
        const std::string copy = done.output.substr(done.output.rfind('|') + 1);
        EXPECT_EQ(failure, std::to_string(static_cast<int>(c.want))) << done.output;
        EXPECT_EQ(contents(target), c.want_contents);
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"hf.txt"}));
        if (c.copy_kept) {
            EXPECT_TRUE(copy.starts_with(rescue + "hf.txt-")) << copy;
            EXPECT_EQ(contents(copy), "old");
            EXPECT_EQ(names_in(rescue).size(), 1u);
        } else {
            EXPECT_EQ(copy, "");
            EXPECT_TRUE(names_in(rescue).empty()) << "the copy goes once the new contents are synced";
        }
        if (c.want == save_failure::cannot_create) {
            EXPECT_NE(done.output.find(std::strerror(EACCES)), std::string::npos) << done.output;
        }
    }
}

// Rescue copies made within one second share the time in their names; each
// gets a file of its own, never one over another.
TEST(RescueFiles, CopiesOfOneSecondAreNumbered) {
    temporary_home home;
    std::vector<std::string> copies;
    for (const char* tables : {"first", "second", "third"}) {
        std::string copy;
        ASSERT_TRUE(write_rescue_file("HF", ".TXT", tables, copy).ok()) << tables;
        EXPECT_EQ(contents(copy), tables);
        copies.push_back(copy.substr(rescue_directory().size()));
    }
    const std::regex name(R"(HF-\d{8}-\d{6}(-[23])?\.TXT)");
    for (const std::string& copy : copies) EXPECT_TRUE(std::regex_match(copy, name)) << copy;
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(names_in(rescue_directory()), copies);
}

}  // namespace
}  // namespace eep::test
