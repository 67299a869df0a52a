/*
 * Tests the table file reader: how table_file_lines splits raw text into lines, every diagnostic
 * read_table_file returns with its line number, and how accepted rows land in the shared
 * call_list, band_list and channel_list. read_table_file returns an empty string on success and
 * the formatted message on the first fault. These tables are global state, so each fixture blanks
 * them in SetUp and a test never sees rows left by another. Fixture files are built with join and
 * table_text, which supply the fixed header lines around the given rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/table_file.h"
#include "files/table_text.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

// Header faults all expect this one message, whatever line they fail on; the format_diagnostic
// test below shows a line number does not change it.
const std::string not_table = not_a_table_file;

// Canonical call row: receive and send as three integer digits, a point and four fraction digits,
// each after one space; then a padded mode field and the power. A stored row equals this form
// exactly.
const std::string call_row = " 007.1000 \xB3 007.1500 \xB3 LSB   \xB3 HIGH";
// Band rows put the number in three digits after two spaces, then the low and high edges in the
// same frequency form as call rows.
const std::string band_0 = "  000   \xB3 007.0000 \xB3 007.3000";
const std::string band_1 = "  001   \xB3 014.0000 \xB3 014.3500";
// In channel rows, AM and LOW carry a leading space inside their field; the reader rejects them
// without it.
const std::string channel_0 = "  000   \xB3 003.5000 \xB3 003.5000 \xB3 LSB   \xB3 HIGH";
const std::string channel_2 = "  002   \xB3 010.1000 \xB3 010.1500 \xB3 USB   \xB3  LOW";
const std::string channel_3 = "  003   \xB3 014.2000 \xB3 014.2500 \xB3 USB   \xB3  LOW";
const std::string channel_5 = "  005   \xB3 021.3000 \xB3 021.3000 \xB3  AM   \xB3 HIGH";

// Fixture for the accepted-file tests; blanking in SetUp keeps them independent of the order tests
// run in.
class TableFileReader : public testing::Test {
protected:
    void SetUp() override { blank_tables(); }
};

// ---------------------------------------------------------------------------
// Line splitting

struct lines_case {
    // Used both as the generated test name and by PrintTo, so it must be a valid identifier.
    const char* name;
    std::string contents;
    // Expected lines, without line ends or carriage returns.
    std::vector<std::string> lines;
};

// Prints only the case name, so a failure does not dump raw bytes such as carriage returns or
// Ctrl-Z.
void PrintTo(const lines_case& c, std::ostream* os) { *os << c.name; }

class TableFileLines : public testing::TestWithParam<lines_case> {};

// Drains next() until it returns false and compares every line it produced, in order.
TEST_P(TableFileLines, SplitsAsTheReaderSeesThem) {
    table_file_lines fp(GetParam().contents);
    std::vector<std::string> lines;
    std::string line;
    while (fp.next(line)) lines.push_back(line);
    EXPECT_EQ(lines, GetParam().lines);
}

// Lines come out in pieces of at most 79 characters: 78 characters plus the line end fit in one
// read, a 79-character line fills the read and leaves its line end to a following empty line, and
// longer lines are cut every 79 characters. Carriage returns are dropped before they count.
const std::string seventy_nine(79, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, TableFileLines,
    testing::Values(
        lines_case{"Empty", "", {}},
        lines_case{"LfAndCrLfAlike", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
        lines_case{"EmptyLinesKept", "\n\r\n", {"", ""}},
        lines_case{"LastLineWithoutLineEnd", "one\ntwo", {"one", "two"}},
        lines_case{"CarriageReturnsDroppedEverywhere", "a\rb\r\r\n", {"ab"}},
        lines_case{"CtrlZEndsTheData", "one\n\x1Atwo\n", {"one"}},
        lines_case{"CtrlZInsideALine", "on\x1A" "e\n", {"on"}},
        lines_case{"SeventyEightFit", std::string(78, 'a') + "\n", {std::string(78, 'a')}},
        // The line end of a 79-character line no longer fits in the buffer
        // and is read as an empty line of its own.
        lines_case{"SeventyNineThenEmptyLine", seventy_nine + "\nb\n", {seventy_nine, "", "b"}},
        lines_case{"LongLineCut", seventy_nine + "bc\nd\n", {seventy_nine, "bc", "d"}},
        lines_case{"VeryLongLineCutTwice", seventy_nine + seventy_nine + "c", {seventy_nine, seventy_nine, "c"}},
        lines_case{"CrDoesNotCountTowardTheLimit", std::string(78, 'a') + "\r\r\n", {std::string(78, 'a')}}),
    [](const testing::TestParamInfo<lines_case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Diagnostics: every fault the reader reports, with its line number.

struct fault_case {
    // Becomes the test name suffix, so it must be a valid identifier.
    const char* name;
    std::string contents;
    // The exact text read_table_file must return, line number included.
    std::string message;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }

// Needs its own SetUp because it derives from TestWithParam, not from the TableFileReader fixture.
class TableFileFaults : public testing::TestWithParam<fault_case> {
protected:
    void SetUp() override { blank_tables(); }
};

// Checking the tables as well as the message shows that a failed read keeps none of the rows it
// had already accepted.
TEST_P(TableFileFaults, ReportsTheFirstFaultAndLeavesTablesBlank) {
    EXPECT_EQ(read_table_file(GetParam().contents), GetParam().message);
    EXPECT_TRUE(tables_are_blank());
}

// Rows of each section begin at: call line 4 (table_text({row}, {}, {})),
// band line 6 (table_text({}, {row}, {})), channel line 8
// (table_text({}, {}, {row})).
INSTANTIATE_TEST_SUITE_P(
    Header, TableFileFaults,
    testing::Values(
        fault_case{"EmptyFile", "", not_table},
        fault_case{"SecondLineMissing", "QM-358\n", not_table},
        fault_case{"MagicInSmallLetters", join({"qm-358", "", call_header, "", band_header, "", channel_header}),
                   not_table},
        fault_case{"OtherRadio", join({"QM-357", "", call_header, "", band_header, "", channel_header}), not_table},
        // The rest of an overlong first line becomes line 2, and the real
        // line 2 stands where the call header must be.
        fault_case{"MagicLineLongerThanBuffer",
                   join({"QM-358" + std::string(80, ' '), "", call_header, "", band_header, "", channel_header}),
                   not_table},
        fault_case{"CallHeaderMissing", join({"QM-358", ""}), not_table},
        fault_case{"CallHeaderCut", join({"QM-358", "", call_header.substr(0, 35)}), not_table},
        fault_case{"CallSectionRunsToEnd", join({"QM-358", "", call_header, call_row}), not_table},
        fault_case{"TwoEmptyLinesBeforeBandHeader",
                   join({"QM-358", "", call_header, "", "", band_header, "", channel_header}), not_table},
        fault_case{"BandHeaderDifferent",
                   join({"QM-358", "", call_header, "", "Channel \xB3 Low_Edge \xB3 High_edge", "", channel_header}),
                   not_table},
        fault_case{"BandSectionRunsToEnd", join({"QM-358", "", call_header, "", band_header, band_0}), not_table},
        fault_case{"TwoEmptyLinesBeforeChannelHeader",
                   join({"QM-358", "", call_header, "", band_header, "", "", channel_header}), not_table},
        fault_case{"ChannelHeaderDifferent",
                   join({"QM-358", "", call_header, "", band_header, "",
                         "Channel \xB3 Rev_Frq  \xB3 Send_Frq \xB3 MODE  \xB3 Power"}),
                   not_table}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    CallRow, TableFileFaults,
    testing::Values(
        fault_case{"ReceiveTooShort", table_text({" 07.1000  \xB3 007.1500 \xB3 LSB   \xB3 HIGH"}, {}, {}),
                   "Bad Receive Frequency; Line 4"},
        fault_case{"ReceiveStartsWithSpace", table_text({"  07.1000 \xB3 007.1500 \xB3 LSB   \xB3 HIGH"}, {}, {}),
                   "Bad Receive Frequency; Line 4"},
        fault_case{"ReceiveWithComma", table_text({" 007,1000 \xB3 007.1500 \xB3 LSB   \xB3 HIGH"}, {}, {}),
                   "Bad Receive Frequency; Line 4"},
        fault_case{"SendNotCanonical", table_text({" 007.1000 \xB3 7.15     \xB3 LSB   \xB3 HIGH"}, {}, {}),
                   "Bad Send Frequency; Line 4"},
        fault_case{"RowEndsAfterReceive", table_text({" 007.1000"}, {}, {}), "Bad Send Frequency; Line 4"},
        fault_case{"ModeInSmallLetters", table_text({" 007.1000 \xB3 007.1500 \xB3 lsb   \xB3 HIGH"}, {}, {}),
                   "Bad MODE; Line 4"},
        fault_case{"AmWithoutLeadingSpace", table_text({" 007.1000 \xB3 007.1500 \xB3 AM    \xB3 HIGH"}, {}, {}),
                   "Bad MODE; Line 4"},
        fault_case{"PowerInSmallLetters", table_text({" 007.1000 \xB3 007.1500 \xB3 LSB   \xB3 high"}, {}, {}),
                   "Bad POWER; Line 4"},
        fault_case{"RowEndsBeforePower", table_text({" 007.1000 \xB3 007.1500 \xB3 LSB   \xB3 HI"}, {}, {}),
                   "Bad POWER; Line 4"},
        fault_case{"SecondCallRow", table_text({call_row, " 007.1000 \xB3 007.1500 \xB3 XSB   \xB3 HIGH"}, {}, {}),
                   "Bad MODE; Line 5"}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BandRow, TableFileFaults,
    testing::Values(
        fault_case{"NumberWithLetter", table_text({}, {"  0a0   \xB3 007.0000 \xB3 007.3000"}, {}),
                   "Bad Band Number; Line 6"},
        fault_case{"NumberOfTwoDigits", table_text({}, {"  01    \xB3 007.0000 \xB3 007.3000"}, {}),
                   "Bad Band Number; Line 6"},
        fault_case{"RowEndsInNumber", table_text({}, {"  00"}, {}), "Bad Band Number; Line 6"},
        fault_case{"NumberRepeated", table_text({}, {band_0, band_0}, {}), "Bands Found Out Of Sequence; Line 7"},
        fault_case{"NumberFalls", table_text({}, {band_1, band_0}, {}), "Bands Found Out Of Sequence; Line 7"},
        fault_case{"BlankRowCountsInSequence", table_text({}, {blank_band_row(5), band_1}, {}),
                   "Bands Found Out Of Sequence; Line 7"},
        fault_case{"NumberTen", table_text({}, {"  010   \xB3 007.0000 \xB3 007.3000"}, {}),
                   "Band Number Found Greater Than 10; Line 6"},
        fault_case{"BlankRowNumberTen", table_text({}, {"  010   \xB3          \xB3          "}, {}),
                   "Band Number Found Greater Than 10; Line 6"},
        fault_case{"HugeNumber", table_text({}, {"  99999999999999999999999 \xB3 007.0000 \xB3 007.3000"}, {}),
                   "Band Number Found Greater Than 10; Line 6"},
        fault_case{"LowEdgeNotCanonical", table_text({}, {"  000   \xB3 7.0000   \xB3 007.3000"}, {}),
                   "Bad Low Edge; Line 6"},
        fault_case{"HighEdgeCut", table_text({}, {"  000   \xB3 007.0000 \xB3 007.300"}, {}),
                   "Bad High Edge; Line 6"},
        fault_case{"RowEndsAfterLowEdge", table_text({}, {"  000   \xB3 007.0000"}, {}), "Bad High Edge; Line 6"},
        fault_case{"FaultAfterCallRow", table_text({call_row}, {band_0, "  001   \xB3 007.0000 \xB3 007-3000"}, {}),
                   "Bad High Edge; Line 8"}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ChannelRow, TableFileFaults,
    testing::Values(
        fault_case{"NumberWithLetter", table_text({}, {}, {"  0x3   \xB3 014.2000 \xB3 014.2500 \xB3 USB   \xB3  LOW"}),
                   "Bad Channel Number; Line 8"},
        fault_case{"EmptyLineAfterLastRow", table_text({}, {}, {channel_3, ""}), "Bad Channel Number; Line 9"},
        fault_case{"NumberRepeated", table_text({}, {}, {channel_3, channel_3}),
                   "Channels Found Out Of Sequence; Line 9"},
        fault_case{"NumberFalls", table_text({}, {}, {channel_5, channel_2}), "Channels Found Out Of Sequence; Line 9"},
        fault_case{"BlankRowCountsInSequence", table_text({}, {}, {blank_channel_row(5), channel_3}),
                   "Channels Found Out Of Sequence; Line 9"},
        fault_case{"NumberHundred",
                   table_text({}, {}, {"  100   \xB3 014.2000 \xB3 014.2500 \xB3 USB   \xB3  LOW"}),
                   "Channel Number Found Greater Than 100; Line 8"},
        fault_case{"BlankRowNumberHundred",
                   table_text({}, {}, {"  100   \xB3          \xB3          \xB3       \xB3     "}),
                   "Channel Number Found Greater Than 100; Line 8"},
        fault_case{"HugeNumber", table_text({}, {}, {"  4294967296123 \xB3 014.2000"}),
                   "Channel Number Found Greater Than 100; Line 8"},
        fault_case{"RowEndsAfterNumber", table_text({}, {}, {"  003"}), "Bad Receive Frequency; Line 8"},
        fault_case{"ReceiveStartsWithSpace",
                   table_text({}, {}, {"  003   \xB3  14.2000 \xB3 014.2500 \xB3 USB   \xB3  LOW"}),
                   "Bad Receive Frequency; Line 8"},
        fault_case{"ReceiveOneColumnRight",
                   table_text({}, {}, {"  003   \xB3  014.2000 \xB3 014.2500 \xB3 USB   \xB3  LOW"}),
                   "Bad Receive Frequency; Line 8"},
        fault_case{"SendWithFiveFractionDigits",
                   table_text({}, {}, {"  003   \xB3 014.2000 \xB3 14.25000 \xB3 USB   \xB3  LOW"}),
                   "Bad Send Frequency; Line 8"},
        fault_case{"RowEndsAfterSend", table_text({}, {}, {"  003   \xB3 014.2000 \xB3 014.2500"}),
                   "Bad MODE; Line 8"},
        fault_case{"ModeInSmallLetters",
                   table_text({}, {}, {"  003   \xB3 014.2000 \xB3 014.2500 \xB3 usb   \xB3  LOW"}),
                   "Bad MODE; Line 8"},
        fault_case{"PowerWithoutLeadingSpace",
                   table_text({}, {}, {"  003   \xB3 014.2000 \xB3 014.2500 \xB3 USB   \xB3 LOW"}),
                   "Bad POWER; Line 8"},
        // The rest of an overlong row is read as a line of its own.
        fault_case{"RowLongerThanBuffer", table_text({}, {}, {channel_3 + std::string(50, '-')}),
                   "Bad Channel Number; Line 9"},
        fault_case{"FaultAfterEverySection",
                   table_text({call_row}, {band_0, band_1},
                              {channel_0, "  004   \xB3 014.2000 \xB3 014.2500 \xB3 FM    \xB3  LOW"}),
                   "Bad MODE; Line 12"}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Accepted files

TEST_F(TableFileReader, SevenFixedLinesReadAsBlankTables) {
    // Set before reading to show that read_table_file blanks the tables itself, not just the
    // fixture SetUp.
    channel_list[3] = channel_3;
    // Only the seven fixed lines, with no rows in any section.
    EXPECT_EQ(read_table_file(table_text({}, {}, {})), "");
    EXPECT_TRUE(tables_are_blank());
}

TEST_F(TableFileReader, ToleratesWhatItDoesNotExamine) {
    const std::vector<std::string> texts = {
        join({"QM-358 channel table, second edition", "anything at all", call_header + " and more", "",
              band_header + "!", "", channel_header + "  "}),
        // Separators, gaps between fields and trailing text are not checked.
        table_text({"x007.1000y|z007.1500y|zLSB...|xHIGH trailing"}, {"##000:::|x007.0000y|z007.3000 trailing"},
                   {"  003   |x014.2000y|z014.2500y|zUSB...|x LOW trailing"}),
    };
    // SCOPED_TRACE names the failing text, since both cases run in one test body.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_table_file(text), "");
    }
}

TEST_F(TableFileReader, AcceptedRowsAreStoredInCanonicalForm) {
    // Rows are stored rebuilt in canonical form rather than as read: separators are rewritten, the
    // band number field is re-padded, and only the recognised part of a field is kept, so HIGHER
    // is stored as HIGH and LSBx as LSB.
    ASSERT_EQ(read_table_file(table_text({" 007.1000 |x007.1500 | LSB   | HIGHER"}, {"  002 ::| 007.0000 | 007.3000 |"},
                                         {"  003   \xB3 014.2000 \xB3 014.2500 \xB3 LSBx  \xB3 HIGH;"})),
              "");
    EXPECT_EQ(call_list[0], call_row);
    EXPECT_EQ(band_list[2], "  002   \xB3 007.0000 \xB3 007.3000");
    EXPECT_EQ(channel_list[3], "  003   \xB3 014.2000 \xB3 014.2500 \xB3 LSB   \xB3 HIGH");
}

TEST_F(TableFileReader, RowsLandAtTheirNumbersAndSkippedRowsStayBlank) {
    // Number 99 is the highest allowed, and the frequencies 999.9999 and 000.0000 are accepted as
    // they stand, even with send below receive.
    const std::string channel_99 = "  099   \xB3 999.9999 \xB3 000.0000 \xB3  AM   \xB3  LOW";
    ASSERT_EQ(read_table_file(table_text({}, {band_1}, {channel_0, channel_5, channel_99})), "");
    EXPECT_EQ(band_list[1], band_1);
    EXPECT_EQ(band_list[0], blank_band_row(0));
    EXPECT_EQ(channel_list[0], channel_0);
    EXPECT_EQ(channel_list[5], channel_5);
    EXPECT_EQ(channel_list[99], channel_99);
    // Every number not given in the file keeps blank_channel_row of that number.
    for (int i : {1, 2, 3, 4, 6, 98}) EXPECT_EQ(channel_list[static_cast<std::size_t>(i)], blank_channel_row(i));
}

// The call table has a single slot, so each later call row overwrites it.
TEST_F(TableFileReader, LastOfSeveralCallRowsStands) {
    const std::string later = " 014.1000 \xB3 014.1000 \xB3 USB   \xB3  LOW";
    ASSERT_EQ(read_table_file(table_text({call_row, later}, {}, {})), "");
    EXPECT_EQ(call_list[0], later);

    // A blank call row also overwrites an earlier filled one.
    ASSERT_EQ(read_table_file(table_text({call_row, blank_call_row()}, {}, {})), "");
    EXPECT_EQ(call_list[0], blank_call_row());
}

// Filled rows and a cleared is_saved before the read must not survive it; after a successful read
// is_saved is 1.
TEST_F(TableFileReader, ReadingStartsFromBlankTables) {
    call_list[0] = call_row;
    band_list[0] = band_0;
    channel_list[0] = channel_0;
    is_saved = 0;
    ASSERT_EQ(read_table_file(table_text({}, {}, {channel_3})), "");
    EXPECT_EQ(call_list[0], blank_call_row());
    EXPECT_EQ(band_list[0], blank_band_row(0));
    EXPECT_EQ(channel_list[0], blank_channel_row(0));
    EXPECT_EQ(channel_list[3], channel_3);
    EXPECT_EQ(is_saved, 1);
}

// Reading the same text twice, first as a valid file and then with one bad row appended, shows
// that a late fault throws away everything accepted before it.
TEST_F(TableFileReader, FaultInTheLastRowDropsEveryAcceptedRow) {
    std::string text = table_text({call_row}, {band_0, band_1}, {channel_0, channel_2, channel_3});
    ASSERT_EQ(read_table_file(text), "");
    ASSERT_FALSE(tables_are_blank());

    text += "  004   \xB3 014.2000 \xB3 014.2500 \xB3 USB   \xB3 LOWER\n";
    EXPECT_EQ(read_table_file(text), "Bad POWER; Line 14");
    EXPECT_TRUE(tables_are_blank());
}

TEST_F(TableFileReader, LineEndsAndCtrlZReadAlike) {
    const std::string lf = table_text({call_row}, {band_0}, {channel_0, channel_3});
    std::string crlf;
    // Builds the same file with every LF turned into CRLF.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    ASSERT_EQ(read_table_file(lf), "");
    // Tables from the LF read are the reference every variant must reproduce.
    const auto channels = channel_list;
    const auto calls = call_list;
    const auto bands = band_list;

    const std::vector<std::string> variants = {
        crlf,
        crlf + "\x1A",
        crlf + "\x1A" "garbage that is never read\r\n",
        lf.substr(0, lf.size() - 1),  // no line end after the last row
    };
    for (const std::string& text : variants) {
        SCOPED_TRACE(testing::PrintToString(text));
        // Blanking before each read makes every comparison depend on that variant's read alone.
        blank_tables();
        ASSERT_EQ(read_table_file(text), "");
        EXPECT_EQ(channel_list, channels);
        EXPECT_EQ(call_list, calls);
        EXPECT_EQ(band_list, bands);
    }
}

// The line number is filled into the pattern and the result is kept to 79 characters, so a
// 90-character prefix is cut and the line number never appears.
TEST(TableFileDiagnostic, FillsInTheLineNumberWithinEightyCharacters) {
    EXPECT_EQ(format_diagnostic("Bad MODE; Line %d", 9), "Bad MODE; Line 9");
    EXPECT_EQ(format_diagnostic(not_a_table_file, 3), not_table);
    std::string long_pattern = std::string(90, 'x') + "%d";
    EXPECT_EQ(format_diagnostic(long_pattern.c_str(), 1), std::string(79, 'x'));
}

}  // namespace
}  // namespace eep::test
