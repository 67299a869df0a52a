/*
 * Exercises the command-line entry: help and version text, usage errors, --check on one or several
 * files, finding inputs whatever their case, port names, image conversion both ways, and transfers
 * to ports that cannot be opened. Most tests either build argv by hand and call run_command_line
 * with string streams, or go through the run helper, which yields a status and the text of each
 * stream. Each test gets a fresh fixture, and with it its own scratch directory, so files written
 * by one test never meet another's. The last test starts the built binary through the shell to see
 * that its exit statuses arrive there.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/command_runner.h"
#include "support/scratch.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;

const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

// Reads in binary so line ends come back unchanged; a file that cannot be opened gives an empty
// string.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream replaces the file and is flushed and closed at the end of the statement, so
// the data is on disk before the next line runs.
void write_bytes(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// dir is initialised from scratch, so scratch must stay declared before it.
class CommandLine : public ::testing::Test {
protected:
    temporary_directory scratch{"eep-cli"};
    fs::path dir = scratch.plain_path();
};

TEST_F(CommandLine, HelpAndVersion) {
    run_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--check FILE"), std::string::npos);
    run_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "eep 1.00 (QM-358)\n");
    // Each pair holds the result already taken for the long option and a fresh run of the short
    // one; both must succeed with the same output.
    for (const auto& [short_form, long_form] : {std::pair{help, run({"-h"})}, std::pair{version, run({"-V"})}}) {
        EXPECT_EQ(long_form.status, 0);
        EXPECT_EQ(long_form.out, short_form.out);
    }
}

// The whole help, the files this copy uses included, fits 80 columns: a
// path too long for its label's line goes on a line of its own.
TEST_F(CommandLine, HelpFitsEightyColumns) {
    // "PORTS.CFG" there takes 70 columns: too many beside its label.
    const std::string base = dir.string() + "/";
    // Keeps the padding below positive: with a base under 55 characters there are at least five
    // filler characters.
    ASSERT_LT(base.size(), 55u);
    // Example: a 20-character base gets 40 filler characters, so home is 20 + 40 + 1 = 61 long and
    // home plus PORTS.CFG is exactly 70.
    const std::string home = base + std::string(70 - base.size() - 10, 'h') + "/";
    fs::create_directories(home);
    // The scoped_env lives only inside the lambda, so EEP_HOME is set for this one run and not for
    // the checks after it.
    const run_result help = [&home] {
        scoped_env settings("EEP_HOME", home);
        return run({"--help"});
    }();
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    // Four spaces of indent plus the 70-column path makes 74, within 80.
    EXPECT_NE(help.out.find("  port devices\n    " + home + "PORTS.CFG\n"), std::string::npos) << help.out;
}

TEST_F(CommandLine, BadArgumentsAreUsageErrors) {
    for (auto words : {std::vector<std::string>{"--frobnicate"}, {"-x"}, {"-h", "x"}, {"--check"},
                       {"--check", "a", "--force"}, {"--to-image", "a"}, {"--from-image", "a", "b", "c"},
                       {"--diff", "a"}, {"--diff", "a", "b", "c"}, {"--help", "x"}}) {
        // argv points into storage, which must outlive the call; the program name comes first as
        // the shell would give it.
        std::vector<std::string> storage{"eep"};
        storage.insert(storage.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : storage) argv.push_back(word.data());
        std::ostringstream out, err;
        SCOPED_TRACE(words[0]);
        // Status 2 marks a usage error, as against 1 for a faulty file.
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
    // Only the case of that field changes, so any fault must come from the mode check.
    faulty.replace(usb, 3, "usb");
    write_bytes(dir / "faulty.txt", faulty);
    run_result bad = run({"--check", (dir / "faulty.txt").string()});
    EXPECT_EQ(bad.status, 1);
    // With a single file the message carries the path, and nothing goes to standard output.
    EXPECT_EQ(bad.err, "eep: " + (dir / "faulty.txt").string() + ": Bad MODE; Line 30\n");
    EXPECT_EQ(bad.out, "");
}

// Each file is checked; standard output says which are good, standard
// error why the others are not, and the status is the worst: a file that
// cannot be read (2) over a faulty one (1).
TEST_F(CommandLine, CheckTakesSeveralFiles) {
    std::string faulty = read_bytes(sample_file);
    faulty.replace(faulty.rfind("USB"), 3, "usb");
    write_bytes(dir / "bad.txt", faulty);
    write_bytes(dir / "good.txt", read_bytes(sample_file));
    const std::string good = (dir / "good.txt").string(), bad = (dir / "bad.txt").string();
    const std::string missing = (dir / "missing.txt").string();
    struct check_case {
        std::vector<std::string> files;
        int status;
        std::string out;
        std::string err;
    };
    // Good files are listed in argument order; in the last case the missing file and the faulty
    // one both fail, and the status is 2, not 1.
    const check_case cases[] = {
        {{good, sample_file}, 0, good + ": OK\n" + sample_file + ": OK\n", ""},
        {{bad, good}, 1, good + ": OK\n", "eep: " + bad + ": Bad MODE; Line 30\n"},
        {{missing, bad, good}, 2, good + ": OK\n",
         "eep: " + missing + ": No such file or directory\neep: " + bad + ": Bad MODE; Line 30\n"},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.files.front());
        std::vector<std::string> words{"eep", "--check"};
        words.insert(words.end(), c.files.begin(), c.files.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        std::ostringstream out, err;
        EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data(), out, err), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

// An input is the file of exactly that name, else the one whose name
// matches ignoring case, in every folder of its path; several that match
// only ignoring case name none.
TEST_F(CommandLine, InputsAreFoundWhateverTheirCase) {
    // Only Radio/HF.TXT exists; the all-lowercase path must be resolved folder by folder.
    fs::create_directories(dir / "Radio");
    write_bytes(dir / "Radio" / "HF.TXT", read_bytes(sample_file));
    const std::string lower = (dir / "radio" / "hf.txt").string();
    EXPECT_EQ(run({"--check", lower}).out, "OK\n");
    ASSERT_EQ(run({"--to-image", lower, (dir / "hf.img").string()}).status, 0);
    // The image is written as hf.img and read back as HF.IMG, so this lookup also goes through
    // case matching.
    EXPECT_EQ(run({"--diff", (dir / "HF.IMG").string(), lower}).status, 0);

    write_bytes(dir / "Dup.txt", read_bytes(sample_file));
    write_bytes(dir / "DUP.TXT", read_bytes(sample_file));
    // Two names differing only in case: the exact name still works, while a name matching both
    // only ignoring case is refused with status 2.
    EXPECT_EQ(run({"--check", (dir / "Dup.txt").string()}).status, 0);
    const run_result several = run({"--check", (dir / "dup.txt").string()});
    EXPECT_EQ(several.status, 2);
    EXPECT_EQ(several.err,
              "eep: " + (dir / "dup.txt").string() + ": several files match this name ignoring case, none exactly\n");
}

// COM1 and COM2 in any case are the configured devices; any other COMn
// would be a file of that name in the working directory, and is refused.
TEST_F(CommandLine, PortsOtherThanCom1AndCom2AreRefused) {
    // COM0, COM3 and lowercase com10 are all refused as usage errors before any file is touched.
    for (const char* port : {"COM3", "com10", "COM0"}) {
        SCOPED_TRACE(port);
        const run_result result = run({"--write", sample_file, "--port", port});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with("eep: --port " + std::string(port) +
                                           ": use COM1, COM2 or a device path\nUsage: eep"))
            << result.err;
    }
    const std::string com2 = (dir / "com2-device").string();
    const run_result configured = [&com2] {
        // EEP_COM2 points COM2 at a path that does not exist, so the message must name the port
        // and that path, showing the variable was used.
        scoped_env device("EEP_COM2", com2);
        return run({"--write", sample_file, "--port", "com2"});
    }();
    // A port that cannot be opened is a transfer failure, status 1, not a usage error.
    EXPECT_EQ(configured.status, 1);
    EXPECT_NE(configured.err.find("Cannot open COM2 (" + com2 + ")"), std::string::npos) << configured.err;
}

TEST_F(CommandLine, MissingFileNamesTheFileAndTheReason) {
    std::string missing = (dir / "nothing.txt").string();
    for (auto words : {std::vector<std::string>{"--check", missing}, {"--to-image", missing, "x.img"},
                       {"--from-image", missing, "x.txt"}}) {
        // The const_cast only fits the literal into the char* array that run_command_line takes.
        std::vector<char*> argv{const_cast<char*>("eep")};
        for (std::string& word : words) argv.push_back(word.data());
        std::ostringstream out, err;
        EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data(), out, err), 2);
        EXPECT_EQ(err.str(), "eep: " + missing + ": No such file or directory\n");
    }
}

TEST_F(CommandLine, ImageRoundTripGivesTheSameFile) {
    fs::path image = dir / "radio.img";
    fs::path back = dir / "BACK.TXT";
    ASSERT_EQ(run({"--to-image", sample_file, image.string()}).status, 0);
    // The image is always 2048 bytes, and converting it back must give the text byte for byte.
    EXPECT_EQ(fs::file_size(image), 2048u);
    ASSERT_EQ(run({"--from-image", image.string(), back.string()}).status, 0);
    EXPECT_EQ(read_bytes(back), read_bytes(sample_file));
}

TEST_F(CommandLine, ImageOfTheWrongSizeIsRefused) {
    write_bytes(dir / "short.img", std::string(100, '\0'));
    write_bytes(dir / "keep.txt", "precious");
    run_result result =
        run({"--from-image", (dir / "short.img").string(), (dir / "keep.txt").string(), "--force"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("expected 2048"), std::string::npos);
    EXPECT_EQ(read_bytes(dir / "keep.txt"), "precious");
}

TEST_F(CommandLine, TransferArgumentsAreChecked) {
    // Each word list has one fault: a missing or extra operand, an option the command refuses, or
    // a --wait value missing or refused.
    for (auto words : {std::vector<std::string>{"--write"}, {"--read"}, {"--write", "a", "b"},
                       {"--write", "a", "--force"}, {"--read", "a", "--port"}, {"--read", "--frob", "a"},
                       {"--read", "a", "--verify"}, {"--write", "a", "--wait", "5"}, {"--read", "a", "--wait"},
                       {"--read", "a", "--wait", "-1"}, {"--write", "a", "--verify", "--wait", "1.5"}}) {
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
    // The message is the one about the existing file, not the port's, and the file is left as it
    // was.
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
    for (const case_& c : {case_{"--check '" + sample_file + "'", 0}, case_{"--check /nonexistent/file", 2},
                           case_{"--no-such-option", 2}, case_{"-V", 0}, case_{"-h", 0}, case_{"-x", 2}}) {
        // Paths are single-quoted so that spaces in the build or source directory stay inside one
        // argument; all output is discarded and only the status is checked.
        std::string command = std::string("'") + EEP_BINARY + "' " + c.arguments + " >/dev/null 2>&1";
        int raw = std::system(command.c_str());
        // A crash or signal would give no exit status, so it fails the case here rather than being
        // read as a status.
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << command;
    }
}

}  // namespace
}  // namespace eep::test
