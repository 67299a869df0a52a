#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace eep {
namespace {

namespace fs = std::filesystem;

const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

struct run_result {
    int status;
    std::string out;
    std::string err;
};

run_result run(std::initializer_list<std::string> words) {
    std::vector<std::string> storage{"eep"};
    storage.insert(storage.end(), words);
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    int status = run_command_line(static_cast<int>(storage.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("eep-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(CommandLine, HelpAndVersion) {
    run_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--check FILE"), std::string::npos);
    run_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "eep 1.00 (QM-358)\n");
}

TEST_F(CommandLine, BadArgumentsAreUsageErrors) {
    for (auto words : {std::vector<std::string>{"--frobnicate"}, {"--check"}, {"--check", "a", "b"},
                       {"--to-image", "a"}, {"--from-image", "a", "b", "c"}, {"--help", "x"}}) {
        std::vector<std::string> storage{"eep"};
        storage.insert(storage.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : storage) argv.push_back(word.data());
        std::ostringstream out, err;
        SCOPED_TRACE(words[0]);
        EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data(), out, err), 2);
        EXPECT_NE(err.str().find("Usage: eep"), std::string::npos);
    }
}

TEST_F(CommandLine, CheckPrintsOkOrTheReadersMessage) {
    run_result good = run({"--check", sample_file});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "OK\n");

    std::string faulty = read_bytes(sample_file);
    std::size_t usb = faulty.rfind("USB");
    faulty.replace(usb, 3, "usb");
    write_bytes(dir / "faulty.txt", faulty);
    run_result bad = run({"--check", (dir / "faulty.txt").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Bad MODE; Line 30\n");
    EXPECT_EQ(bad.out, "");
}

TEST_F(CommandLine, MissingFileNamesTheFileAndTheReason) {
    std::string missing = (dir / "nothing.txt").string();
    for (auto words : {std::vector<std::string>{"--check", missing}, {"--to-image", missing, "x.img"},
                       {"--from-image", missing, "x.txt"}}) {
        std::vector<char*> argv{const_cast<char*>("eep")};
        for (std::string& word : words) argv.push_back(word.data());
        std::ostringstream out, err;
        EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data(), out, err), 1);
        EXPECT_EQ(err.str(), "eep: " + missing + ": No such file or directory\n");
    }
}

TEST_F(CommandLine, ImageRoundTripGivesTheSameFile) {
    fs::path image = dir / "radio.img";
    fs::path back = dir / "BACK.TXT";
    ASSERT_EQ(run({"--to-image", sample_file, image.string()}).status, 0);
    EXPECT_EQ(fs::file_size(image), 2048u);
    ASSERT_EQ(run({"--from-image", image.string(), back.string()}).status, 0);
    EXPECT_EQ(read_bytes(back), read_bytes(sample_file));
}

TEST_F(CommandLine, ImageOfTheWrongSizeIsRefused) {
    write_bytes(dir / "short.img", std::string(100, '\0'));
    write_bytes(dir / "keep.txt", "precious");
    run_result result = run({"--from-image", (dir / "short.img").string(), (dir / "keep.txt").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("expected 2048"), std::string::npos);
    EXPECT_EQ(read_bytes(dir / "keep.txt"), "precious");
}

TEST_F(CommandLine, TransferArgumentsAreChecked) {
    for (auto words : {std::vector<std::string>{"--write"}, {"--read"}, {"--write", "a", "b"},
                       {"--write", "a", "--force"}, {"--read", "a", "--port"}, {"--read", "--frob", "a"}}) {
        std::vector<std::string> storage{"eep"};
        storage.insert(storage.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : storage) argv.push_back(word.data());
        std::ostringstream out, err;
        SCOPED_TRACE(storage.back());
        EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data(), out, err), 2);
    }
}

TEST_F(CommandLine, ReadKeepsAnExistingFileWithoutForce) {
    write_bytes(dir / "KEEP.TXT", "precious");
    run_result result = run({"--read", (dir / "KEEP.TXT").string(), "--port", (dir / "no-such-tty").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("already exists; give --force to replace it"), std::string::npos);
    EXPECT_EQ(read_bytes(dir / "KEEP.TXT"), "precious");
}

TEST_F(CommandLine, TransferToAPortThatCannotBeOpenedFails) {
    const std::string port = (dir / "no-such-tty").string();
    for (auto words : {std::vector<std::string>{"--write", sample_file, "--port", port},
                       {"--read", (dir / "NEW.TXT").string(), "--port", port, "--force"}}) {
        std::vector<char*> argv{const_cast<char*>("eep")};
        for (std::string& word : words) argv.push_back(word.data());
        std::ostringstream out, err;
        SCOPED_TRACE(words[0]);
        EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data(), out, err), 1);
        EXPECT_NE(err.str().find("Cannot open " + port + ": No such file or directory"), std::string::npos)
            << err.str();
    }
    EXPECT_FALSE(fs::exists(dir / "NEW.TXT"));
}

// The installed binary wires main() to the same code and exit codes.
TEST(CommandLineBinary, ExitCodesReachTheShell) {
    struct case_ {
        std::string arguments;
        int status;
    };
    for (const case_& c : {case_{"--check '" + sample_file + "'", 0}, case_{"--check /nonexistent/file", 1},
                           case_{"--no-such-option", 2}}) {
        std::string command = std::string("'") + EEP_BINARY + "' " + c.arguments + " >/dev/null 2>&1";
        int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << command;
    }
}

}  // namespace
}  // namespace eep
