// eep --print FILE [--html] and eep --lint FILE through the command line:
// the file found and read as every option reads it, what goes to standard
// output, and the exit statuses (--lint: 0 clean, 1 warnings, 2 trouble).
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/table_file.h"
#include "support/command_runner.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep {
namespace {

namespace fs = std::filesystem;

using test::run;
using test::run_result;

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// 2026-12-12 16:30:59 UTC.
constexpr std::int64_t saved_at = 1797093059;

// Local time is UTC while it lives, so that dates are the same everywhere.
class utc_time {
public:
    utc_time() : zone_(std::in_place, "TZ", "UTC0") { ::tzset(); }
    ~utc_time() {
        zone_.reset();
        ::tzset();
    }

private:
    std::optional<test::scoped_env> zone_;
};

class PrintAndLint : public ::testing::Test {
protected:
    void SetUp() override {
        new_channel_list();
        new_call_list();
        new_band_list();
        merge_band(band_list[2], 2, "007.0000", "007.3000");
        merge_channel(channel_list[4], 4, "007.1000", "007.1000", 1, 1);
        write("CLEAN.TXT", format_table_file());
        merge_channel(channel_list[5], 5, "010.1000", "010.1000", 1, 1);
        merge_channel(channel_list[6], 6, "007.1000", "007.1000", 1, 2);
        warned_text = format_table_file();
        write("WARNED.TXT", warned_text);
        std::string faulty = warned_text;
        faulty.replace(faulty.rfind("LSB"), 3, "lsb");
        write("FAULTY.TXT", faulty);
        write("NOTES.TXT", "shopping list\n");
    }

    // Written with the modification time saved_at.
    void write(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        const std::chrono::sys_seconds when{std::chrono::seconds(saved_at)};
        fs::last_write_time(file(name), std::chrono::file_clock::from_sys(when));
    }

    std::string file(const std::string& name) const { return dir.file(name); }

    test::temporary_directory dir;
    utc_time utc;
    std::string warned_text;
};

const std::string warned_lines =
    "channel 005: send 010.1000 is outside every send range; the radio will not transmit there\n"
    "channel 006: same receive, send and mode as channel 004\n";

// The title holds the file's name and when it was saved, not when it is
// printed; the sheet itself goes to standard output and nothing to error.
TEST_F(PrintAndLint, PrintShowsTheFileAndWhenItWasSaved) {
    const std::string title = "QM-358 channels: " + file("WARNED.TXT");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--print", file("WARNED.TXT")}, {"--print", file("WARNED.TXT"), "--html"},
          {"--print", "--html", file("WARNED.TXT")}}) {
        SCOPED_TRACE(words.back());
        const run_result result = run(words);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        const bool html = words.size() == 3;
        if (html) {
            EXPECT_TRUE(result.out.starts_with("<!DOCTYPE html>\n"));
            EXPECT_NE(result.out.find("<h1>" + title + "</h1><p>saved 2026-12-12 16:30</p>"), std::string::npos);
            EXPECT_NE(result.out.find("<td>005</td><td>010.1000</td>"), std::string::npos);
        } else {
            const std::string line = first_line(result.out);
            EXPECT_TRUE(line.starts_with(title + " ")) << line;
            EXPECT_TRUE(line.ends_with(" saved 2026-12-12 16:30")) << line;
            EXPECT_NE(result.out.find("\n004  007.1000  007.1000  LSB  HIGH"), std::string::npos) << result.out;
        }
    }
}

// The file whose name matches ignoring case is the one printed; the sheet
// names it by the path as given, with the file's own name.
TEST_F(PrintAndLint, InputsAreFoundWhateverTheirCase) {
    fs::create_directory(file("Radio"));
    fs::copy_file(file("WARNED.TXT"), file("Radio/HF.TXT"));
    const run_result printed = run({"--print", file("radio/hf.txt")});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(printed.out.starts_with("QM-358 channels: " + file("radio/HF.TXT") + " ")) << first_line(printed.out);
    EXPECT_EQ(run({"--lint", file("clean.txt")}).status, 0);
}

TEST_F(PrintAndLint, LintStatusIsZeroWhenCleanOneOnWarnings) {
    const run_result clean = run({"--lint", file("CLEAN.TXT")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");

    const run_result warned = run({"--lint", file("WARNED.TXT")});
    EXPECT_EQ(warned.status, 1);
    EXPECT_EQ(warned.out, warned_lines);
    EXPECT_EQ(warned.err, "");
}

// Whatever it finds, --lint leaves the file as it was, to the second.
TEST_F(PrintAndLint, NeitherChangesTheFile) {
    const fs::file_time_type before = fs::last_write_time(file("WARNED.TXT"));
    run({"--lint", file("WARNED.TXT")});
    run({"--print", file("WARNED.TXT")});
    EXPECT_EQ(bytes_of(file("WARNED.TXT")), warned_text);
    EXPECT_EQ(fs::last_write_time(file("WARNED.TXT")), before);
}

// A file that cannot be read is 2 for both; a table file with a fault is a
// failed piece of work for --print (1), as for --check, and trouble for
// --lint (2), as for --diff. The message is the reader's, after the name.
TEST_F(PrintAndLint, TroubleNamesTheFile) {
    fs::copy_file(file("CLEAN.TXT"), file("Twin.txt"));
    fs::copy_file(file("CLEAN.TXT"), file("TWIN.TXT"));
    struct trouble_case {
        const char* name;
        std::string message;
        int print_status;
    };
    const trouble_case cases[] = {
        {"NONE.TXT", "No such file or directory", 2},
        {"FAULTY.TXT", "Bad MODE; Line 11", 1},
        {"NOTES.TXT", not_a_table_file, 1},
        {"twin.txt", "several files match this name ignoring case, none exactly", 2},
    };
    for (const trouble_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected_err = "eep: " + file(c.name) + ": " + c.message + "\n";
        const run_result printed = run({"--print", file(c.name)});
        EXPECT_EQ(printed.status, c.print_status);
        EXPECT_EQ(printed.out, "");
        EXPECT_EQ(printed.err, expected_err);
        const run_result linted = run({"--lint", file(c.name)});
        EXPECT_EQ(linted.status, 2);
        EXPECT_EQ(linted.out, "");
        EXPECT_EQ(linted.err, expected_err);
    }
}

TEST_F(PrintAndLint, WrongArgumentsAreUsageErrors) {
    const std::string f = file("CLEAN.TXT");
    struct usage_case {
        std::vector<std::string> words;
        std::string problem;
    };
    const usage_case cases[] = {
        {{"--print"}, "--print takes a table file"},
        {{"--print", f, f}, "--print takes a table file"},
        {{"--print", f, "--force"}, "unexpected argument --force after --print"},
        {{"--lint"}, "--lint takes a table file"},
        {{"--lint", f, f}, "--lint takes a table file"},
        {{"--lint", f, "--html"}, "unexpected argument --html after --lint"},
        {{"--check", f, "--html"}, "unexpected argument --html after --check"},
    };
    for (const usage_case& c : cases) {
        SCOPED_TRACE(c.problem);
        const run_result result = run(c.words);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("eep: " + c.problem + "\nUsage: eep")) << result.err;
    }
}

}  // namespace
}  // namespace eep
