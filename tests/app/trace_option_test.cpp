// --trace on the headless transfers: parsed in any place after the file,
// the trace written even when the port cannot be opened, and a missing
// file name refused as wrong arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/command_runner.h"
#include "support/transfer_fixture.h"

namespace eep {
namespace {

const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

// The exit status, with what went to standard error in err.
int run(std::vector<std::string> words, std::string& err) {
    const test::run_result result = test::run(std::move(words));
    err = result.err;
    return result.status;
}

// The trace without its timestamps (26 characters and a space).
std::vector<std::string> trace_texts(const std::string& path) {
    std::istringstream in(test::file_contents(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 27 ? line.substr(27) : line);
    return lines;
}

class TraceOption : public ::testing::Test {
protected:
    test::temporary_directory dir;
    test::temporary_home home;
    test::scoped_env timeout{"EEP_SERIAL_TIMEOUT_MS", "400"};
    test::scoped_env environment{"EEP_TRACE", ""};
    std::string trace = dir.path + "trace.log";
    std::string port = dir.path + "no-such-tty";
};

TEST_F(TraceOption, TracesTheTransferEvenWhenThePortFails) {
    struct option_case {
        const char* name;
        std::vector<std::string> words;
        const char* direction;
    };
    const std::string out = dir.path + "OUT.TXT";
    const option_case cases[] = {
        {"write_trace_last", {"--write", sample_file, "--port", port, "--trace", trace}, "write"},
        {"write_trace_first", {"--write", "--trace", trace, sample_file, "--port", port}, "write"},
        {"read_between", {"--read", out, "--trace", trace, "--force", "--port", port}, "read"},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(trace.c_str());
        std::string err;
        EXPECT_EQ(run(c.words, err), 1) << err;
        EXPECT_EQ(trace_texts(trace),
                  (std::vector<std::string>{"# " + std::string(c.direction) + " " + port + ", timeout 400 ms",
                                            "# Cannot open " + port + ": No such file or directory"}));
    }
}

// A trace is appended to; appended to the table file being written, it
// would spoil it.
TEST_F(TraceOption, TheTableFileWrittenIsNoTrace) {
    const std::string table = dir.path + "HF.TXT";
    std::filesystem::copy_file(sample_file, table);
    std::filesystem::create_symlink(table, dir.path + "trace-link");
    for (const std::string& trace_name : {table, dir.path + "trace-link"}) {
        SCOPED_TRACE(trace_name);
        std::string err;
        EXPECT_EQ(run({"--write", table, "--port", port, "--trace", trace_name}, err), 1);
        EXPECT_EQ(err, "eep: " + trace_name + ": is the input " + table + " itself; a trace is never added to it\n");
        EXPECT_EQ(test::file_contents(table), test::file_contents(sample_file));
    }
}

TEST_F(TraceOption, MissingFileNameIsAUsageError) {
    const std::vector<std::vector<std::string>> cases = {
        {"--write", sample_file, "--trace"},
        {"--read", dir.path + "OUT.TXT", "--trace", ""},
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(words[0]);
        std::string err;
        EXPECT_EQ(run(words, err), 2);
        EXPECT_TRUE(err.starts_with("eep: --trace needs a file\nUsage: eep")) << err;
    }
}

}  // namespace
}  // namespace eep
