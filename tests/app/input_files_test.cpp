// The files the options read: "-" is standard input, and anything that is
// not a regular file is refused at once. Each run is a child process with a
// deadline, so that an option that waited for a pipe's writer, or read a
// device without end, fails instead of hanging the tests.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/child.h"
#include "support/command_runner.h"
#include "support/scratch.h"

namespace eep {
namespace {

namespace fs = std::filesystem;

// EEP_SOURCE_DIR must be defined when the tests are built. The sample table comes from the share
// folder under it.
const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

// The whole file is read as bytes. If the file cannot be opened, the stream fails and the result
// is an empty string.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// finished stays false when the child missed its deadline. status stays -1, and out and err stay
// empty, when the child's answer could not be split.
struct run_result {
    bool finished = false;
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the options with standard input read from input_path.
run_result run(std::vector<std::string> words, const std::string& input_path) {
    // The child can hand back only one string, so status, out and err are joined with this byte
    // and split again here. Only the first two separators count, so a separator inside err stays
    // in err.
    constexpr char separator = '\x1F';
    const test::child_outcome done = test::run_in_child([&] {
        // Standard input is opened non-blocking, so that opening a pipe or device does not wait
        // there. The flags on standard input are then cleared, so the option itself reads it in
        // the usual blocking way.
        const int fd = ::open(input_path.c_str(), O_RDONLY | O_NONBLOCK);
        // "no input" holds no separator, so the parent leaves status at -1 and the test fails on
        // status instead of hanging.
        if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) return std::string("no input");
        ::fcntl(STDIN_FILENO, F_SETFL, 0);
        const test::run_result ran = test::run(words);
        return std::to_string(ran.status) + separator + ran.out + separator + ran.err;
    });
    run_result result;
    result.finished = done.finished;
    // With fewer than two separators, for instance after "no input" or a child stopped at its
    // deadline, the default result is returned.
    const std::size_t first = done.output.find(separator);
    const std::size_t second = done.output.find(separator, first + 1);
    if (second == std::string::npos) return result;
    // For example, "0", separator, "OK\n", separator splits into status 0, out "OK\n" and an empty
    // err.
    result.status = std::stoi(done.output.substr(0, first));
    result.out = done.output.substr(first + 1, second - first - 1);
    result.err = done.output.substr(second + 1);
    return result;
}

// SetUp makes the image and the CSV from the sample with named files. These are the references
// that the standard-input runs must reproduce.
class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run({"--to-image", sample_file, image}, "/dev/null").status, 0);
        ASSERT_EQ(run({"--export-csv", sample_file, csv}, "/dev/null").status, 0);
        // The FIFO never gets a writer. Any option that opened it and waited would hit the child's
        // deadline instead of returning status 2.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }
    test::temporary_directory dir;
    // These members are initialized after dir, because they are declared after it, and they use
    // its folder.
    const std::string image = dir.file("sample.img");
    const std::string csv = dir.file("sample.csv");
    const std::string pipe = dir.file("pipe");
};

TEST_F(InputFiles, DashIsStandardInput) {
    struct input_case {
        std::vector<std::string> words;
        std::string input;
        std::string out;             // a file the option writes
        std::string want;            // what that file holds; empty: only that it exists
    };
    // Each "-" case reads the named input on standard input. --to-image, --from-image and
    // --export-csv must reproduce the references byte for byte. The --from-image case gives back
    // the sample text exactly. For the --import-csv runs, only the existence of their output is
    // checked.
    const input_case cases[] = {
        {{"--check", "-"}, sample_file, "", ""},
        {{"--to-image", "-", dir.file("a.img")}, sample_file, dir.file("a.img"), read_bytes(image)},
        {{"--from-image", "-", dir.file("b.txt")}, image, dir.file("b.txt"), read_bytes(sample_file)},
        {{"--export-csv", "-", dir.file("c.csv")}, sample_file, dir.file("c.csv"), read_bytes(csv)},
        {{"--import-csv", "-", dir.file("d.txt")}, csv, dir.file("d.txt"), ""},
        {{"--import-csv", csv, dir.file("e.txt"), "--base", "-"}, sample_file, dir.file("e.txt"), ""},
    };
    for (const input_case& c : cases) {
        // Only the last case has more than three words, and its trace gets " --base -" added.
        SCOPED_TRACE(c.words[0] + " " + c.words[1] + (c.words.size() > 3 ? " --base -" : ""));
        const run_result result = run(c.words, c.input);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 0) << result.err;
        // --check writes no file. It only prints "OK".
        if (c.out.empty()) {
            EXPECT_EQ(result.out, "OK\n");
        } else if (c.want.empty()) {
            EXPECT_TRUE(fs::is_regular_file(c.out));
        } else {
            EXPECT_EQ(read_bytes(c.out), c.want);
        }
    }
}

TEST_F(InputFiles, StandardInputIsReadOnceAndWithinTheLimit) {
    // "-" given twice is refused with status 2 before any output file is made.
    const run_result twice = run({"--import-csv", "-", dir.file("f.txt"), "--base", "-"}, csv);
    ASSERT_TRUE(twice.finished);
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "eep: -: standard input was read already\n");
    EXPECT_FALSE(fs::exists(dir.file("f.txt")));

    // /dev/zero never ends. The run must stop at a size limit with "File too large", and finished
    // shows that it did not read forever.
    const run_result endless = run({"--check", "-"}, "/dev/zero");
    ASSERT_TRUE(endless.finished) << "standard input read without end";
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "eep: -: File too large\n");
}

// Standard input is an input too: a file redirected into the option is not
// replaced by a file of another kind, whatever name the output is given.
TEST_F(InputFiles, AnOutputThatIsStandardInputIsKept) {
    const std::string table = dir.file("T.TXT");
    std::filesystem::copy_file(sample_file, table);
    // The table is both the redirected input and the named output, and even --force does not let
    // it be overwritten.
    const run_result result = run({"--to-image", "-", table, "--force"}, table);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "eep: " + table + ": is standard input itself; a table file is never replaced by a memory image\n");
    // The table must still match the sample byte for byte after the refused run.
    EXPECT_EQ(read_bytes(table), read_bytes(sample_file));
}

// A sheet printed from standard input is titled so; its date is that of
// the file redirected into it, and a pipe, which has none, gets the time of
// printing.
TEST_F(InputFiles, SheetAndCheckOfStandardInput) {
    const std::string table = dir.file("T.TXT");
    std::filesystem::copy_file(sample_file, table);
    // The table gets a fixed modification time. TZ is set to UTC0 so that the time printed in the
    // title does not depend on the local zone.
    const std::chrono::sys_seconds saved{std::chrono::seconds{1797093000}};  // 2026-12-12 16:30 UTC
    fs::last_write_time(table, std::chrono::file_clock::from_sys(saved));
    const test::scoped_env utc("TZ", "UTC0");
    const run_result printed = run({"--print", "-"}, table);
    ASSERT_TRUE(printed.finished);
    EXPECT_EQ(printed.status, 0) << printed.err;
    // Only the first line, the title of the sheet, is checked.
    const std::string title = printed.out.substr(0, printed.out.find('\n'));
    EXPECT_TRUE(title.starts_with("QM-358 channels: standard input ")) << title;
    EXPECT_TRUE(title.ends_with(" saved 2026-12-12 16:30")) << title;

    // Lint reads the same redirected table. Its two warnings and status 1 match what the sample
    // gives as a named file.
    const run_result linted = run({"--lint", "-"}, table);
    ASSERT_TRUE(linted.finished);
    EXPECT_EQ(linted.status, 1);
    EXPECT_EQ(linted.out,
              "channel 002: send 005.0000 is outside every send range; the radio will not transmit there\n"
              "channel 005: send 010.0000 is outside every send range; the radio will not transmit there\n");

    // The pipe is filled and its writing end closed before the option reads, so the read ends at
    // end of file. This needs the whole sample to fit in the pipe's buffer.
    const test::child_outcome piped = test::run_in_child([&] {
        int link[2];
        const std::string contents = read_bytes(sample_file);
        if (::pipe(link) != 0) return std::string("no pipe");
        if (::write(link[1], contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
            return std::string("no pipe");
        ::close(link[1]);
        ::dup2(link[0], STDIN_FILENO);
        // run_command_line is called directly with an argv built here, and only the title line is
        // handed back to the parent.
        std::string words[] = {"eep", "--print", "-"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
        std::ostringstream out, err;
        run_command_line(3, argv, out, err);
        return out.str().substr(0, out.str().find('\n'));
    });
    ASSERT_TRUE(piped.finished);
    // A pipe has no modification time, so the title says "printed" followed by a date and time in
    // this pattern.
    EXPECT_TRUE(std::regex_match(piped.output, std::regex("QM-358 channels: standard input +printed "
                                                          "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}")))
        << piped.output;
}

// The pipe and /dev/zero are named as inputs in every position an option reads from. Each option
// must answer at once with status 2 and must not create its output.
TEST_F(InputFiles, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string out = dir.file("out.txt");
    for (const std::string& input : {pipe, std::string("/dev/zero")}) {
        const std::vector<std::vector<std::string>> runs = {
            {"--check", input},
            {"--to-image", input, out},
            {"--from-image", input, out},
            {"--export-csv", input, out},
            {"--import-csv", input, out},
            {"--import-csv", csv, out, "--base", input},
            {"--write", input, "--port", dir.file("no-port")},
            {"--print", input},
            {"--lint", input},
        };
        for (const std::vector<std::string>& words : runs) {
            SCOPED_TRACE(words[0] + " " + input);
            const run_result result = run(words, "/dev/null");
            ASSERT_TRUE(result.finished) << "the option waited for its input";
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, "eep: " + input + ": Not a regular file\n");
            // out is the same path for every run, so one output left behind by any option would
            // fail every later check.
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

}  // namespace
}  // namespace eep
