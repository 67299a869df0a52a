// eep --export-csv and --import-csv, run through the command line entry as
// the shell runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "files/table_file.h"
#include "support/command_runner.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;

// Channels 0 to 12 of this file are in use, and it also has a call channel and 10 send ranges,
// which CSV cannot hold.
const std::string sample_file = std::string(EEP_SOURCE_DIR) + "/share/SAMPLE.TXT";

// The export writes these column heads in this order as its first line.
const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file with data; the temporary stream is closed before the next statement runs.
void write_bytes(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Loads a table file into the tables; fails the test on a reader fault.
void load(const fs::path& path) { ASSERT_EQ(read_table_file(read_bytes(path)), "") << path; }

// Each test gets a fresh scratch folder; path turns a bare name into a path inside it.
class CsvCommand : public testing::Test {
protected:
    std::string path(const char* name) const { return (dir / name).string(); }

    // Writes a CSV file and imports it into OUT.TXT with the extra words.
    run_result import_text(const std::string& csv, std::vector<std::string> extra = {}) {
        // Each call replaces in.csv; OUT.TXT is written only when the import succeeds, and
        // replaced only with --force.
        write_bytes(dir / "in.csv", csv);
        std::vector<std::string> words{"--import-csv", path("in.csv"), path("OUT.TXT")};
        words.insert(words.end(), extra.begin(), extra.end());
        return run(words);
    }

    temporary_directory scratch{"eep-csv"};
    fs::path dir = scratch.plain_path();
};

// ---------------------------------------------------------------------------
// Export

TEST_F(CsvCommand, ExportWritesEveryChannelAndNamesWhatIsLeftOut) {
    run_result result = run({"--export-csv", sample_file, path("out.csv")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The parts left out are named on standard error, yet the export still succeeds with status 0.
    EXPECT_EQ(result.err, "eep: " + sample_file +
                              ": the call channel and 10 send ranges have no place in CSV and are not exported\n");
    std::string csv = read_bytes(dir / "out.csv");
    // Lines end in CRLF; each row starts with its location, and 14 line ends are the header plus
    // the 13 channels 0 to 12.
    EXPECT_TRUE(
        csv.starts_with(header + "\r\n0,,1.840000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,LSB,5.00,,100W,,,,,\r\n"));
    EXPECT_TRUE(
        csv.ends_with("\r\n12,,29.600000,split,29.500000,,88.5,88.5,023,NN,023,Tone->Tone,AM,5.00,,10W,,,,,\r\n"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 14);
}

TEST_F(CsvCommand, ExportOfChannelsAloneSaysNothing) {
    // An import without --base leaves the call channel and send ranges blank, so exporting its
    // result leaves nothing out and writes no message.
    ASSERT_EQ(import_text("Location,Frequency,Mode\n4,7.1,LSB\n").status, 0);
    run_result result = run({"--export-csv", path("OUT.TXT"), path("out.csv")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST_F(CsvCommand, ExportOfAFaultyTableFileWritesNothing) {
    std::string faulty = read_bytes(sample_file);
    faulty.replace(faulty.rfind("USB"), 3, "usb");
    write_bytes(dir / "faulty.txt", faulty);
    run_result result = run({"--export-csv", path("faulty.txt"), path("out.csv")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "eep: " + path("faulty.txt") + ": Bad MODE; Line 30\n");
    // A reader fault gives status 1 and no CSV file is created at all.
    EXPECT_FALSE(fs::exists(dir / "out.csv"));
}

TEST_F(CsvCommand, ExportIntoAMissingFolderFailsWithTheReason) {
    std::string target = path("no-such-folder/out.csv");
    run_result result = run({"--export-csv", sample_file, target});
    EXPECT_EQ(result.status, 1);
    // Only the prefix is checked, since the reason after it comes from the system.
    EXPECT_TRUE(result.err.starts_with("eep: " + target + ": ")) << result.err;
}

// ---------------------------------------------------------------------------
// Import

TEST_F(CsvCommand, ExportThenImportWithTheSameBaseGivesTheSameFile) {
    ASSERT_EQ(run({"--export-csv", sample_file, path("out.csv")}).status, 0);
    // The base puts back what the CSV cannot hold, so the round trip gives the sample again byte
    // for byte.
    run_result result = run({"--import-csv", path("out.csv"), path("BACK.TXT"), "--base", sample_file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_bytes(dir / "BACK.TXT"), read_bytes(sample_file));
}

TEST_F(CsvCommand, ImportWithoutBaseLeavesCallChannelAndSendRangesBlank) {
    ASSERT_EQ(run({"--export-csv", sample_file, path("out.csv")}).status, 0);
    ASSERT_EQ(run({"--import-csv", path("out.csv"), path("BACK.TXT")}).status, 0);
    load(sample_file);
    // A copy is needed because the next load replaces channel_list.
    std::array<std::string, channel_count> sample_channels = channel_list;
    load(dir / "BACK.TXT");
    EXPECT_EQ(channel_list, sample_channels);
    // Both lists come back blank, since nothing supplied them.
    EXPECT_EQ(is_blank_call_list(), 1);
    EXPECT_EQ(is_blank_band_list(), 1);
}

TEST_F(CsvCommand, BaseSuppliesWhatTheCsvDoesNotName) {
    // Channel 3 is a split pair with an LSB mode and 10W; channel 40 has blank Duplex, Offset and
    // Power.
    run_result result = import_text(
        "Location,Frequency,Duplex,Offset,Mode,Power\n"
        "3,7.05,split,7.15,LSB,10W\n"
        "40,3.7,,,AM,\n",
        {"--base", sample_file});
    ASSERT_EQ(result.status, 0) << result.err;
    load(sample_file);
    merge_channel(channel_list[3], 3, "007.0500", "007.1500", 1, 2);
    merge_channel(channel_list[40], 40, "003.7000", "003.7000", 3, 1);
    // The expected file is the sample with the same two rows merged into it and then formatted, so
    // the comparison does not depend on the file's layout.
    std::string expected = format_table_file();
    EXPECT_EQ(read_bytes(dir / "OUT.TXT"), expected);
}

TEST_F(CsvCommand, OptionsMayComeInAnyOrder) {
    write_bytes(dir / "OUT.TXT", "old");
    write_bytes(dir / "in.csv", "Location,Frequency,Mode\n1,7.1,LSB\n");
    // --force and --base come before and between the operands and are still taken.
    run_result result = run({"--import-csv", "--force", path("in.csv"), "--base", sample_file, path("OUT.TXT")});
    EXPECT_EQ(result.status, 0) << result.err;
    load(dir / "OUT.TXT");
    // Send ranges that are not blank show that --base was read.
    EXPECT_EQ(is_blank_band_list(), 0);
}

TEST_F(CsvCommand, EveryFaultyLineIsReportedAndNothingIsWritten) {
    run_result result = import_text(
        "# from a handheld\n"
        "Location,Name,Frequency,Mode,Power\n"
        "1,Net,7.1,LSB,5.0W\n"
        "2,Repeater,145.6,FM,5.0W\n"
        "3,\"Calling, 10 m\",28.4,USB,High\n"
        "100,Far,28.5,USB,\n");
    EXPECT_EQ(result.status, 1);
    std::string in = path("in.csv");
    EXPECT_EQ(result.err, in + ":4: Mode FM is not supported by the QM-358; it takes LSB, USB or AM\n" + in +
                              ":6: Location 100 is outside the channels 0 to 99\n" + "eep: " + in + ": not imported; " +
                              path("OUT.TXT") + " not written\n");
    EXPECT_FALSE(fs::exists(dir / "OUT.TXT"));
}

TEST_F(CsvCommand, AFaultyFileLeavesAnExistingOutAlone) {
    write_bytes(dir / "OUT.TXT", "precious");
    // CW is refused as a mode, and a faulty CSV leaves OUT.TXT as it was even with --force.
    run_result result = import_text("Location,Frequency,Mode\n1,7.1,CW\n", {"--force"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_bytes(dir / "OUT.TXT"), "precious");
}

TEST_F(CsvCommand, AnExistingOutIsReplacedOnlyWithForce) {
    write_bytes(dir / "OUT.TXT", "precious");
    const std::string csv = "Location,Frequency,Mode\n1,7.1,LSB\n";
    run_result refused = import_text(csv);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "eep: " + path("OUT.TXT") + ": already exists; give --force to replace it\n");
    EXPECT_EQ(read_bytes(dir / "OUT.TXT"), "precious");

    run_result forced = import_text(csv, {"--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    load(dir / "OUT.TXT");
    // Channel 1 is no longer blank, so the forced import really replaced the file.
    EXPECT_FALSE(is_blank_channel(channel_list[1]));
}

TEST_F(CsvCommand, AFaultyOrMissingBaseWritesNothing) {
    std::string faulty = read_bytes(sample_file);
    faulty.replace(faulty.rfind("USB"), 3, "usb");
    write_bytes(dir / "base.txt", faulty);
    const std::string csv = "Location,Frequency,Mode\n1,7.1,LSB\n";

    run_result bad = import_text(csv, {"--base", path("base.txt")});
    EXPECT_EQ(bad.status, 1);
    // A faulty base is a reader fault, status 1; a missing one is an input that cannot be read,
    // status 2; neither case writes OUT.TXT.
    EXPECT_EQ(bad.err, "eep: " + path("base.txt") + ": Bad MODE; Line 30\n");
    EXPECT_FALSE(fs::exists(dir / "OUT.TXT"));

    run_result missing = import_text(csv, {"--base", path("none.txt")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "eep: " + path("none.txt") + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir / "OUT.TXT"));
}

TEST_F(CsvCommand, NotesAreShownWithTheirLines) {
    run_result result = import_text("Location,Frequency,Duplex,Mode,Power\n1,7.1,,LSB,\n2,9.5,off,AM,\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.starts_with(path("in.csv") + ":3: note: Duplex off")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

// CHIRP leaves the Power column out for radios without power levels: a
// round trip through such a file keeps LOW channels LOW, and says once
// where the power came from.
TEST_F(CsvCommand, WithoutAPowerColumnChannelsKeepTheirPower) {
    const std::string csv = "Location,Frequency,Mode\n10,24.95,LSB\n11,28.4,LSB\n12,29.6,USB\n40,3.7,AM\n";
    // The CSV has no Power column, so the power of each channel is taken from the base, and the
    // message names that base.
    run_result based = import_text(csv, {"--base", sample_file});
    ASSERT_EQ(based.status, 0) << based.err;
    EXPECT_EQ(based.err, "eep: " + path("in.csv") + ": no Power column: each channel keeps the power it has in " +
                             sample_file + ", HIGH where it is blank there\n");
    load(sample_file);
    // Each expected row keeps the power the sample gives that channel; channel 40 is blank in the
    // sample and becomes HIGH.
    merge_channel(channel_list[10], 10, "024.9500", "024.9500", 1, 2);  // LOW in the base
    merge_channel(channel_list[11], 11, "028.4000", "028.4000", 1, 1);  // HIGH in the base
    merge_channel(channel_list[12], 12, "029.6000", "029.6000", 2, 2);  // LOW in the base
    merge_channel(channel_list[40], 40, "003.7000", "003.7000", 3, 1);  // blank there
    EXPECT_EQ(read_bytes(dir / "OUT.TXT"), format_table_file());

    // Without --base there is no source for power, so the message says every channel is HIGH;
    // --force is needed because OUT.TXT exists from the first import.
    run_result blank = import_text(csv, {"--force"});
    ASSERT_EQ(blank.status, 0) << blank.err;
    EXPECT_EQ(blank.err, "eep: " + path("in.csv") + ": no Power column: every channel is HIGH\n");
}

TEST_F(CsvCommand, MissingCsvNamesTheFileAndTheReason) {
    // A CSV that cannot be read gives status 2, like other inputs that cannot be read.
    run_result result = run({"--import-csv", path("none.csv"), path("OUT.TXT")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "eep: " + path("none.csv") + ": No such file or directory\n");
}

// ---------------------------------------------------------------------------
// Arguments

TEST(CsvCommandArguments, WrongArgumentsAreUsageErrors) {
    // Export takes exactly two operands and no --base; import needs two operands, a non-empty
    // value for --base, and refuses --port.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--export-csv"},
                                                  {"--export-csv", "a"},
                                                  {"--export-csv", "a", "b", "c"},
                                                  {"--export-csv", "a", "b", "--base", "c"},
                                                  {"--import-csv"},
                                                  {"--import-csv", "a"},
                                                  {"--import-csv", "a", "b", "c"},
                                                  {"--import-csv", "a", "b", "--base"},
                                                  {"--import-csv", "a", "b", "--base", ""},
                                                  {"--import-csv", "a", "b", "--port", "COM1"}}) {
        SCOPED_TRACE(testing::PrintToString(words));
        run_result result = run(words);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Usage: eep"), std::string::npos);
    }
}

TEST(CsvCommandArguments, HelpAndUsageShowBothOptions) {
    run_result help = run({"--help"});
    run_result usage = run({"--no-such-option"});
    // Help goes to standard output and the usage text of an error to standard error; both must
    // show both CSV options.
    for (const std::string& text : {help.out, usage.err}) {
        EXPECT_NE(text.find("--export-csv FILE OUT.csv"), std::string::npos) << text;
        EXPECT_NE(text.find("--import-csv IN.csv OUT [--base TABLEFILE] [--force]"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace eep::test
