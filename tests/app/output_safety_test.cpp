// No option destroys a file by accident: an existing output is replaced
// only with --force, and an input, under any name, never by a file of
// another kind; a table file may replace the --base it was built from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "files/table_file.h"
#include "support/command_runner.h"
#include "support/transfer_fixture.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;

const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";
const std::string precious = "precious";

// An option that writes a file, with the words that make it read `in` and
// write `out`.
struct writing_option {
    const char* name;
    std::function<std::vector<std::string>(const std::string& in, const std::string& out)> words;
    const char* input;  // the fixture's file it reads
};

class OutputSafety : public transfer_test {
protected:
    void SetUp() override {
        transfer_test::SetUp();
        fs::copy_file(sample_file, table);
        ASSERT_EQ(run({"--to-image", table, image}).status, 0);
        ASSERT_EQ(run({"--export-csv", table, csv}).status, 0);
        box.memory = encode_image();
    }

    std::string path(const std::string& name) const { return dir.file(name); }
    std::string contents(const std::string& name) const { return file_contents(path(name)); }

    temporary_directory dir;
    const std::string table = path("T.TXT");
    const std::string image = path("I.IMG");
    const std::string csv = path("C.CSV");

    const std::vector<writing_option> options = {
        {"to-image", [](auto in, auto out) { return std::vector<std::string>{"--to-image", in, out}; }, "T.TXT"},
        {"from-image", [](auto in, auto out) { return std::vector<std::string>{"--from-image", in, out}; }, "I.IMG"},
        {"export-csv", [](auto in, auto out) { return std::vector<std::string>{"--export-csv", in, out}; }, "T.TXT"},
        {"import-csv", [](auto in, auto out) { return std::vector<std::string>{"--import-csv", in, out}; }, "C.CSV"},
        {"import-csv-base",
         [this](auto in, auto out) { return std::vector<std::string>{"--import-csv", csv, out, "--base", in}; },
         "T.TXT"},
        {"read", [](auto, auto out) { return std::vector<std::string>{"--read", out}; }, ""},
    };
};

TEST_F(OutputSafety, AnExistingOutputIsReplacedOnlyWithForce) {
    for (const writing_option& option : options) {
        SCOPED_TRACE(option.name);
        const std::string input = option.input[0] != '\0' ? path(option.input) : "";
        const std::string out = path(std::string("out-") + option.name);

        box = fake_pgm6{};
        box.memory = encode_image();
        box.press_ptt();
        const run_result made = run(option.words(input, out));
        EXPECT_EQ(made.status, 0) << made.err;
        const std::string written = file_contents(out);
        EXPECT_FALSE(written.empty());

        dir.write(std::string("out-") + option.name, precious);
        const run_result refused = run(option.words(input, out));
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "eep: " + out + ": already exists; give --force to replace it\n");
        EXPECT_EQ(file_contents(out), precious);

        box = fake_pgm6{};
        box.memory = encode_image();
        box.press_ptt();
        std::vector<std::string> forced = option.words(input, out);
        forced.push_back("--force");
        EXPECT_EQ(run(forced).status, 0);
        EXPECT_EQ(file_contents(out), written);
    }
}

// The input under its own name, another spelling of its path, a hard link,
// a symbolic link, and its name in another case that the input is found
// by: even --force does not let a file of another kind replace it.
TEST_F(OutputSafety, AnInputIsNeverReplacedByAFileOfAnotherKind) {
    fs::create_directory(path("sub"));
    for (const writing_option& option : options) {
        if (option.name == std::string("read") || option.name == std::string("import-csv-base")) continue;
        const std::string in = path(option.input);
        const std::string before = file_contents(in);
        const std::string hard = path(std::string("hard-") + option.name);
        const std::string soft = path(std::string("soft-") + option.name);
        fs::create_hard_link(in, hard);
        fs::create_symlink(in, soft);
        std::string lower = option.input;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        struct naming {
            const char* how;
            std::string input;
            std::string output;
        };
        const naming namings[] = {
            {"same name", in, in},
            {"other spelling", in, path("sub/../") + option.input},
            {"hard link", in, hard},
            {"symbolic link", in, soft},
            {"other case", path(lower), in},
        };
        for (const naming& n : namings) {
            SCOPED_TRACE(std::string(option.name) + ", " + n.how);
            std::vector<std::string> words = option.words(n.input, n.output);
            words.push_back("--force");
            const run_result result = run(words);
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(result.err.starts_with("eep: " + n.output + ": is the input " + n.input + " itself; ")) << result.err;
            EXPECT_NE(result.err.find(" is never replaced by "), std::string::npos) << result.err;
            EXPECT_EQ(file_contents(in), before);
        }
    }
}

// The natural update: eep --import-csv new.csv HF.TXT --base HF.TXT --force.
TEST_F(OutputSafety, ATableFileMayReplaceItsBaseWithForce) {
    dir.write("new.csv", "Location,Frequency,Mode,Power\n40,3.7,AM,LOW\n");
    fs::create_hard_link(table, path("link.txt"));
    const run_result refused = run({"--import-csv", path("new.csv"), table, "--base", table});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(file_contents(table), file_contents(sample_file));

    for (const std::string& base : {table, path("link.txt")}) {
        SCOPED_TRACE(base);
        const run_result updated = run({"--import-csv", path("new.csv"), table, "--base", base, "--force"});
        EXPECT_EQ(updated.status, 0) << updated.err;
        EXPECT_EQ(read_table_file(file_contents(table)), "");
        EXPECT_FALSE(is_blank_channel(channel_list[40]));
        EXPECT_FALSE(is_blank_channel(channel_list[0]));  // from the base
    }
}

}  // namespace
}  // namespace eep::test
