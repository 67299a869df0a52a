/*
 * Tests how the channel table goes out to CSV and comes back in. export_chirp_csv writes the
 * header and one CRLF-ended line for each non-blank slot of the global channel_list, and
 * export_left_out names what that format cannot hold. On the way in, split_csv_records cuts text
 * into records, each with the line it starts on and any quoting fault. read_chirp_csv turns those
 * records into channel rows, faults and notes without touching the tables. apply_chirp_csv writes
 * the rows in only when no fault was found. The tables are global, so every test that uses them
 * blanks them first.
 */
#include "files/chirp_csv.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "files/table_text.h"
#include "support/case_name.h"
#include "tables/channel_table.h"

namespace eep {

// Lets a failed comparison of fault or note lists print each message as "line: text" instead of
// raw bytes; it sits in namespace eep so gtest finds it beside csv_message.
void PrintTo(const csv_message& message, std::ostream* os) { *os << message.line << ": " << message.text; }

namespace {

// The header as CHIRP writes it, spelled out here so that a slip in the
// program's constant shows.
const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

// Builds the row through the same merge_channel the tables use, starting from an empty string, so
// expected rows never spell out the row layout by hand; mode 1, 2, 3 and power 1, 2 come out as
// LSB, USB, AM and 100W, 10W in the export cases below.
std::string channel_row(int number, const char* rev, const char* send, int mode, int power) {
    std::string row;
    merge_channel(row, number, rev, send, mode, power);
    return row;
}

void set_channel(int number, const char* rev, const char* send, int mode, int power) {
    // Writes straight into the global table, so tests using it depend on SetUp having blanked
    // every slot first.
    channel_list[static_cast<std::size_t>(number)] = channel_row(number, rev, send, mode, power);
}

// A CSV file of CHIRP's header and the given lines, LF line ends.
std::string csv_file(std::initializer_list<std::string_view> lines) { return test::join({header}) + test::join(lines); }

class ChirpCsv : public testing::Test {
protected:
    // Starts from blank global tables, so channels, ranges or the saved flag left by one test
    // never reach the next.
    void SetUp() override { test::blank_tables(); }
};

// ---------------------------------------------------------------------------
// Export

TEST_F(ChirpCsv, BlankTablesExportTheHeaderOnly) { EXPECT_EQ(export_chirp_csv(), header + "\r\n"); }

struct export_case {
    const char* name;
    std::string row;
    std::string line;
};

// Makes gtest print only the case name for a failing parameter instead of dumping its strings.
void PrintTo(const export_case& c, std::ostream* os) { *os << c.name; }

class ChirpCsvExportLine : public testing::TestWithParam<export_case> {
protected:
    void SetUp() override { test::blank_tables(); }
};

TEST_P(ChirpCsvExportLine, WritesTheChannelInHeaderOrder) {
    // Reads the slot number from the three characters at index 2 of the row, so each case's row
    // alone decides which slot it fills and needs no separate number.
    int number = std::stoi(GetParam().row.substr(2, 3));
    channel_list[static_cast<std::size_t>(number)] = GetParam().row;
    // The only non-blank channel, so the export must be exactly the header and this single line,
    // each ended by CRLF.
    EXPECT_EQ(export_chirp_csv(), header + "\r\n" + GetParam().line + "\r\n");
}

// Each value is written with six decimals, so 014.0741 becomes 14.074100; a channel whose send
// differs from receive gets Duplex split with the send frequency as Offset, while simplex gets an
// empty Duplex and 0.000000. Every line carries the same fixed tone, step and cross-mode fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChirpCsvExportLine,
    testing::Values(export_case{"SimplexLsbHigh", channel_row(0, "003.6000", "003.6000", 1, 1),
                                "0,,3.600000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,LSB,5.00,,100W,,,,,"},
                    export_case{"SplitUsbLow", channel_row(99, "029.6000", "029.5000", 2, 2),
                                "99,,29.600000,split,29.500000,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,10W,,,,,"},
                    export_case{"AmWithoutItsLeadingSpace", channel_row(5, "005.0000", "005.0000", 3, 2),
                                "5,,5.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM,5.00,,10W,,,,,"},
                    export_case{"LowestAndHighestFrequency", channel_row(42, "000.0000", "999.9999", 2, 1),
                                "42,,0.000000,split,999.999900,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,100W,,,,,"},
                    export_case{"FourDecimalsBecomeSix", channel_row(7, "014.0741", "014.0741", 2, 1),
                                "7,,14.074100,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,100W,,,,,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChirpCsv, ExportSkipsBlankChannelsAndKeepsTheirOrder) {
    // Slots are filled as 99, 0, 50, but the export lists them 0, 50, 99: lines follow slot order,
    // not the order of filling, and the blank slots between them leave no line.
    set_channel(99, "007.1000", "007.1000", 1, 1);
    set_channel(0, "003.5000", "003.5000", 1, 1);
    set_channel(50, "014.2000", "014.2000", 2, 2);
    std::vector<csv_record> records = split_csv_records(export_chirp_csv());
    // Record 0 is the header, so three channels give four records.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].fields[0], "0");
    EXPECT_EQ(records[2].fields[0], "50");
    EXPECT_EQ(records[3].fields[0], "99");
}

struct left_out_case {
    const char* name;
    // Whether the call channel is set, and how many send ranges are filled, counting down from
    // slot 9.
    bool call;
    int ranges;
    std::string note;
};

void PrintTo(const left_out_case& c, std::ostream* os) { *os << c.name; }

class ChirpCsvLeftOut : public testing::TestWithParam<left_out_case> {
protected:
    void SetUp() override { test::blank_tables(); }
};

TEST_P(ChirpCsvLeftOut, NamesWhatCsvCannotHold) {
    // One channel is always present, so the note depends only on the call channel and the ranges.
    set_channel(1, "007.1000", "007.1000", 1, 1);
    if (GetParam().call) merge_call(call_list[0], "014.2000", "014.2000", 2, 1);
    for (int i = 0; i < GetParam().ranges; ++i)
        merge_band(band_list[static_cast<std::size_t>(9 - i)], 9 - i, "007.0000", "007.3000");
    // The note agrees in number: "1 send range has" and "is", but "10 send ranges have" and "are";
    // with nothing left out it is empty.
    EXPECT_EQ(export_left_out(), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChirpCsvLeftOut,
    testing::Values(left_out_case{"Nothing", false, 0, ""},
                    left_out_case{"CallOnly", true, 0, "the call channel has no place in CSV and is not exported"},
                    left_out_case{"OneRange", false, 1, "1 send range has no place in CSV and is not exported"},
                    left_out_case{"CallAndRanges", true, 10,
                                  "the call channel and 10 send ranges have no place in CSV and are not exported"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Round trip

TEST_F(ChirpCsv, EveryChannelShapeSurvivesExportAndImport) {
    // Every mode and power, simplex and split both ways, the first and last
    // channel, the frequency extremes, and blank channels between.
    set_channel(0, "001.8400", "001.8400", 1, 1);
    // Split rows go both up and down, down to 999.9999 then 000.0001, and the fields of the blank
    // slots between must come back blank.
    set_channel(1, "003.6000", "003.6500", 1, 2);
    set_channel(3, "007.1000", "007.0500", 2, 1);
    set_channel(4, "014.2000", "014.2000", 2, 2);
    set_channel(10, "005.0000", "005.0000", 3, 1);
    set_channel(11, "029.6000", "029.5000", 3, 2);
    set_channel(57, "000.0000", "999.9999", 2, 1);
    set_channel(98, "999.9999", "000.0001", 1, 2);
    set_channel(99, "028.4000", "028.4000", 2, 1);
    // A copy taken before the tables are blanked, so the rows read back in can be compared with
    // what was exported.
    std::array<std::string, channel_count> before = channel_list;

    std::string csv = export_chirp_csv();
    test::blank_tables();
    chirp_csv_import import = read_chirp_csv(csv);
    ASSERT_TRUE(import.ok()) << import.faults.front().text;
    // A file the program wrote itself must import without faults or notes.
    EXPECT_TRUE(import.notes.empty());
    ASSERT_TRUE(apply_chirp_csv(import));
    EXPECT_EQ(channel_list, before);
    // Exporting the imported table again gives the same bytes, so the round trip is stable and not
    // only close.
    EXPECT_EQ(export_chirp_csv(), csv);
}

// ---------------------------------------------------------------------------
// Splitting records

struct record_case {
    const char* name;
    std::string text;
    // The line on which each record begins, counted from 1; a record spanning several lines
    // reports its first.
    std::vector<int> lines;
    std::vector<std::vector<std::string>> fields;
};

void PrintTo(const record_case& c, std::ostream* os) { *os << c.name; }

class CsvRecords : public testing::TestWithParam<record_case> {};

TEST_P(CsvRecords, SplitByQuotingRules) {
    std::vector<csv_record> records = split_csv_records(GetParam().text);
    std::vector<int> lines;
    std::vector<std::vector<std::string>> fields;
    for (const csv_record& record : records) {
        // None of these texts breaks the quoting rules, so each record must come without a fault.
        EXPECT_EQ(record.fault, "") << "line " << record.line;
        lines.push_back(record.line);
        fields.push_back(record.fields);
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(fields, GetParam().fields);
}

using fields_t = std::vector<std::vector<std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRecords,
    testing::Values(record_case{"LfLineEnds", "a,b\nc,d\n", {1, 2}, fields_t{{"a", "b"}, {"c", "d"}}},
                    record_case{"CrLfLineEnds", "a,b\r\nc,d\r\n", {1, 2}, fields_t{{"a", "b"}, {"c", "d"}}},
                    record_case{"LoneCrLineEnds", "a,b\rc,d", {1, 2}, fields_t{{"a", "b"}, {"c", "d"}}},
                    record_case{"NoLineEndAtTheEnd", "a,b", {1}, fields_t{{"a", "b"}}},
                    record_case{"EmptyFields", ",a,,\n", {1}, fields_t{{"", "a", "", ""}}},
                    record_case{"QuotedComma", "\"a,b\",c\n", {1}, fields_t{{"a,b", "c"}}},
                    record_case{"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\n", {1}, fields_t{{"say \"hi\"", ""}}},
                    record_case{"LineBreaksInQuotesCountAsLines",
                                "\"a\nb\r\nc\",x\nnext\n",
                                {1, 4},
                                fields_t{{"a\nb\r\nc", "x"}, {"next"}}},
                    record_case{"QuoteInsideAPlainFieldIsText", "5\"x,y\n", {1}, fields_t{{"5\"x", "y"}}},
                    record_case{
                        "ByteOrderMarkDropped", "\xEF\xBB\xBFLocation,Name\n", {1}, fields_t{{"Location", "Name"}}},
                    record_case{"CommentsAndBlankLinesSkipped",
                                "# made by hand\n\n  \t\na\n  # indented\r\n\r\nb\n",
                                {4, 7},
                                fields_t{{"a"}, {"b"}}},
                    record_case{"HashInsideQuotesIsData", "\"x\n#y\",z\n", {1}, fields_t{{"x\n#y", "z"}}},
                    record_case{"Empty", "", {}, fields_t{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRecordFaults, BrokenQuotingIsReportedOnTheRecordsFirstLine) {
    // The splitter keeps going after a faulty record, returning it with its fault, so later good
    // records still come back with the right line numbers.
    std::vector<csv_record> records = split_csv_records("a\n\"b\"c,d\ne\n\"never\nclosed\n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].line, 2);
    EXPECT_EQ(records[1].fault, "text follows the closing quote of a field");
    EXPECT_EQ(records[2].line, 3);
    // The good line after the broken one is read normally; the earlier fault does not spill into
    // it.
    EXPECT_EQ(records[2].fields, std::vector<std::string>{"e"});
    EXPECT_EQ(records[3].line, 4);
    EXPECT_EQ(records[3].fault, "a quoted field that begins on this line is never closed");
}

// ---------------------------------------------------------------------------
// Import of files from other programs

struct import_case {
    const char* name;
    std::string csv;
    // Expected channel rows in the order their lines appear in the file, not sorted by slot.
    std::vector<std::string> rows;  // the channel rows, in file order
};

void PrintTo(const import_case& c, std::ostream* os) { *os << c.name; }

class ChirpCsvImport : public testing::TestWithParam<import_case> {};

TEST_P(ChirpCsvImport, ReadsTheChannels) {
    chirp_csv_import import = read_chirp_csv(GetParam().csv);
    // Every case here must read without a single fault; notes are not checked.
    EXPECT_EQ(import.faults, std::vector<csv_message>{});
    std::vector<std::string> rows;
    for (const csv_channel& channel : import.channels) rows.push_back(channel.row);
    EXPECT_EQ(rows, GetParam().rows);
}

// Channel 7 at 14.2 MHz, USB, power 1; the many spellings below must all give exactly this row.
const std::string usb_7 = channel_row(7, "014.2000", "014.2000", 2, 1);

// Only Location, Frequency and Mode are required; columns are matched by name after trimming and
// ignoring case, unknown columns are dropped, a missing Power means power 1, missing trailing
// fields count as empty, a record of only empty fields is skipped, and "007" and "14.2000000" give
// slot 7 and 014.2000.
INSTANTIATE_TEST_SUITE_P(
    Conventions, ChirpCsvImport,
    testing::Values(
        import_case{"ChirpsOwnLine",
                    csv_file({"7,DX,14.200000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,50W,,,,,"}),
                    {usb_7}},
        import_case{"ColumnsReorderedExtraColumnsIgnored",
                    "Mode,Bandwidth,Power,Frequency,Name,Location\nUSB,2.4k,100W,14.2,x,7\n",
                    {usb_7}},
        import_case{"HeaderNamesInAnyCaseWithSpaces", " location ,FREQUENCY,mode\n7,14.2,USB\n", {usb_7}},
        import_case{"ByteOrderMarkAndCrLf",
                    "\xEF\xBB\xBF"
                    "Location,Frequency,Mode\r\n7,14.2,USB\r\n",
                    {usb_7}},
        import_case{
            "QuotedFieldsWithCommasAndLineBreaks",
            "\"Location\",\"Name\",\"Frequency\",\"Mode\"\n\"7\",\"Net, \"\"DX\"\"\nevenings\",\"14.200000\",\"USB\"\n",
            {usb_7}},
        import_case{"CommentsBlankLinesAndEmptyRecords",
                    "# exported for the QM-358\nLocation,Frequency,Mode\n\n# 20 m\n7,14.2,USB\n,,\n",
                    {usb_7}},
        import_case{"MissingPowerColumnIsHigh", "Location,Frequency,Mode\n7,14.2,USB\n", {usb_7}},
        import_case{"FewerFieldsThanTheHeader", "Location,Frequency,Mode,Power,Comment\n7,14.2,USB\n", {usb_7}},
        import_case{"SpacesAroundValuesAndSmallLetters", "Location,Frequency,Mode\n 007 , 14.2000000 ,usb\n", {usb_7}},
        import_case{"HeaderOnly", test::join({header}), {}},
        import_case{"ChannelsZeroAndNinetyNine",
                    "Location,Frequency,Mode\n99,0.1,AM\n0,999.9999,LSB\n",
                    {channel_row(99, "000.1000", "000.1000", 3, 1), channel_row(0, "999.9999", "999.9999", 1, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The send frequency follows Duplex: + adds Offset (29.62 + 0.1 = 29.72), - subtracts it (29.62 -
// 0.1 = 29.52, and 0.5 - 0.5 reaches exactly 0), split takes Offset as the send frequency itself,
// and both an empty Duplex and off send on the receive frequency, ignoring Offset.
INSTANTIATE_TEST_SUITE_P(Duplex, ChirpCsvImport,
                         testing::Values(import_case{"EmptyIgnoresTheOffset",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,29.6,,0.100000,AM\n",
                                                     {channel_row(1, "029.6000", "029.6000", 3, 1)}},
                                         import_case{"Plus",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,29.62,+,0.1,AM\n",
                                                     {channel_row(1, "029.6200", "029.7200", 3, 1)}},
                                         import_case{"Minus",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,29.62,-,0.1,AM\n",
                                                     {channel_row(1, "029.6200", "029.5200", 3, 1)}},
                                         import_case{"MinusToZero",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,0.5,-,0.5,AM\n",
                                                     {channel_row(1, "000.5000", "000.0000", 3, 1)}},
                                         import_case{"SplitTakesOffsetAsTheSendFrequency",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,7.05,split,7.15,LSB\n",
                                                     {channel_row(1, "007.0500", "007.1500", 1, 1)}},
                                         import_case{"SplitInCapitals",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,7.05,SPLIT,7.15,LSB\n",
                                                     {channel_row(1, "007.0500", "007.1500", 1, 1)}},
                                         import_case{"OffSendsOnTheReceiveFrequency",
                                                     "Location,Frequency,Duplex,Offset,Mode\n1,9.5,off,0,AM\n",
                                                     {channel_row(1, "009.5000", "009.5000", 3, 1)}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct power_case {
    const char* text;
    int power_select;
};

class ChirpCsvPower : public testing::TestWithParam<power_case> {};

TEST_P(ChirpCsvPower, WattagesAndWordsChooseTheLevel) {
    chirp_csv_import import =
        read_chirp_csv("Location,Frequency,Mode,Power\n1,7.1,LSB,\"" + std::string(GetParam().text) + "\"\n");
    ASSERT_EQ(import.faults, std::vector<csv_message>{});
    ASSERT_EQ(import.channels.size(), 1u);
    EXPECT_EQ(import.channels[0].row, channel_row(1, "007.1000", "007.1000", 1, GetParam().power_select));
}

// 50 W and up is power 1 and anything below is power 2, so 50W is high while 49.9W is low; the
// words HIGH and LOW are matched in any case, and an empty Power means high.
INSTANTIATE_TEST_SUITE_P(Cases, ChirpCsvPower,
                         testing::Values(power_case{"100W", 1}, power_case{"50W", 1}, power_case{"50", 1},
                                         power_case{"1500W", 1}, power_case{"100 w", 1}, power_case{"49.9W", 2},
                                         power_case{"10W", 2}, power_case{"5.0W", 2}, power_case{"0.5W", 2},
                                         power_case{".5", 2}, power_case{"0", 2}, power_case{"HIGH", 1},
                                         power_case{"High", 1}, power_case{"LOW", 2}, power_case{"low", 2},
                                         power_case{"", 1}),
                         [](const auto& info) { return test::case_name(info.param.text); });

TEST(ChirpCsvNotes, DuplexOffCarriesANoteForItsLine) {
    chirp_csv_import import = read_chirp_csv("Location,Frequency,Duplex,Mode\n1,7.1,,LSB\n2,9.5,off,AM\n");
    // A note is not a fault: ok() stays true and the import can still be applied.
    ASSERT_TRUE(import.ok());
    ASSERT_EQ(import.notes.size(), 1u);
    EXPECT_EQ(import.notes[0].line, 3);
    EXPECT_NE(import.notes[0].text.find("Duplex off"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Faults

struct fault_case {
    const char* name;
    std::string csv;
    // Every fault the file should produce, in order; the comparison is exact, so an extra or
    // missing message fails.
    std::vector<csv_message> faults;
};

void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }

class ChirpCsvFaults : public testing::TestWithParam<fault_case> {};

TEST_P(ChirpCsvFaults, NameTheLineAndTheReason) {
    chirp_csv_import import = read_chirp_csv(GetParam().csv);
    EXPECT_EQ(import.faults, GetParam().faults);
    // ok() must be false whenever there is at least one fault.
    EXPECT_FALSE(import.ok());
}

// Line 1 is the header; the first data line is line 2.
std::string lines(std::initializer_list<std::string_view> data) {
    // The header names six columns, so data lines need six fields.
    return test::join({"Location,Frequency,Duplex,Offset,Mode,Power"}) + test::join(data);
}

INSTANTIATE_TEST_SUITE_P(
    Location, ChirpCsvFaults,
    testing::Values(
        fault_case{"Empty", lines({",7.1,,,LSB,"}), {{2, "Location is empty"}}},
        fault_case{
            "NotANumber", lines({"1,7.1,,,LSB,", "A1,7.1,,,LSB,"}), {{3, "Location A1 is not a channel number"}}},
        fault_case{"Hundred", lines({"100,7.1,,,LSB,"}), {{2, "Location 100 is outside the channels 0 to 99"}}},
        fault_case{"Negative", lines({"-1,7.1,,,LSB,"}), {{2, "Location -1 is outside the channels 0 to 99"}}},
        fault_case{"Huge",
                   lines({"99999999999999999999,7.1,,,LSB,"}),
                   {{2, "Location 99999999999999999999 is outside the channels 0 to 99"}}},
        fault_case{
            "Twice", lines({"5,7.1,,,LSB,", "6,7.1,,,LSB,", "05,7.2,,,USB,"}), {{4, "Location 5 is also on line 2"}}},
        fault_case{"TwiceWhenTheFirstIsFaulty",
                   lines({"5,7.1,,,FM,", "5,7.1,,,LSB,"}),
                   {{2, "Mode FM is not supported by the QM-358; it takes LSB, USB or AM"},
                    {3, "Location 5 is also on line 2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values with spaces are quoted in the message, others are shown bare. A frequency must be below
// 1000, so 1000.000000 is refused, and must be a whole number of 100 Hz steps, four decimals in
// MHz, so 7.100050, which has 50 Hz more, is refused.
INSTANTIATE_TEST_SUITE_P(
    Frequency, ChirpCsvFaults,
    testing::Values(
        fault_case{"Empty", lines({"1,,,,LSB,"}), {{2, "Frequency is empty"}}},
        fault_case{"CommaForPoint", lines({"1,\"7,1\",,,LSB,"}), {{2, "Frequency 7,1 is not a frequency in MHz"}}},
        fault_case{"Unit", lines({"1,7.1 MHz,,,LSB,"}), {{2, "Frequency \"7.1 MHz\" is not a frequency in MHz"}}},
        fault_case{"Negative", lines({"1,-7.1,,,LSB,"}), {{2, "Frequency -7.1 is not a frequency in MHz"}}},
        fault_case{"TwoPoints", lines({"1,7.1.2,,,LSB,"}), {{2, "Frequency 7.1.2 is not a frequency in MHz"}}},
        fault_case{"Thousand", lines({"1,1000.000000,,,LSB,"}), {{2, "Frequency 1000.000000 is not below 1000 MHz"}}},
        fault_case{"Huge",
                   lines({"1,123456789012345678901234567890,,,LSB,"}),
                   {{2, "Frequency 123456789012345678901234567890 is not below 1000 MHz"}}},
        fault_case{
            "FinerThan100Hz", lines({"1,7.100050,,,LSB,"}), {{2, "Frequency 7.100050 is not a multiple of 100 Hz"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 999.5 + 0.5 reaches 1000 and 7.1 - 7.1001 falls to -0.0001, so both fail. With split, Offset is
// the send frequency and gets the frequency checks; with + or -, a missing Offset column and an
// empty Offset both give "needs an Offset".
INSTANTIATE_TEST_SUITE_P(
    DuplexAndOffset, ChirpCsvFaults,
    testing::Values(
        fault_case{
            "UnknownDuplex", lines({"1,7.1,x,0.1,LSB,"}), {{2, "Duplex x is not one of \"\", +, -, split or off"}}},
        fault_case{"PlusWithoutOffset", lines({"1,7.1,+,,LSB,"}), {{2, "Duplex + needs an Offset"}}},
        fault_case{"MinusWithoutOffsetColumn",
                   "Location,Frequency,Duplex,Mode\n1,7.1,-,LSB\n",
                   {{2, "Duplex - needs an Offset"}}},
        fault_case{"OffsetNotANumber", lines({"1,7.1,+,600k,LSB,"}), {{2, "Offset 600k is not a frequency in MHz"}}},
        fault_case{"OffsetFinerThan100Hz",
                   lines({"1,7.1,+,0.00001,LSB,"}),
                   {{2, "Offset 0.00001 is not a multiple of 100 Hz"}}},
        fault_case{"PlusPast1000", lines({"1,999.5,+,0.5,LSB,"}), {{2, "Frequency + Offset is not below 1000 MHz"}}},
        fault_case{"PlusHugeOffset",
                   lines({"1,7.1,+,99999999999999999999,LSB,"}),
                   {{2, "Frequency + Offset is not below 1000 MHz"}}},
        fault_case{"MinusBelowZero", lines({"1,7.1,-,7.1001,LSB,"}), {{2, "Frequency - Offset is below 0 MHz"}}},
        fault_case{"SplitWithoutOffset", lines({"1,7.1,split,,LSB,"}), {{2, "Offset is empty"}}},
        fault_case{"SplitAt1000", lines({"1,7.1,split,1000,LSB,"}), {{2, "Offset 1000 is not below 1000 MHz"}}},
        fault_case{"SplitFinerThan100Hz",
                   lines({"1,7.1,split,7.10001,LSB,"}),
                   {{2, "Offset 7.10001 is not a multiple of 100 Hz"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Control bytes in a value are shown as \x escapes inside quotes, so a message never carries them
// to the terminal. Power must be a plain wattage or HIGH or LOW, so Mid, -5W and 1kW are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    ModeAndPower, ChirpCsvFaults,
    testing::Values(
        fault_case{
            "Fm", lines({"1,7.1,,,FM,"}), {{2, "Mode FM is not supported by the QM-358; it takes LSB, USB or AM"}}},
        fault_case{
            "Cw", lines({"1,7.1,,,CW,"}), {{2, "Mode CW is not supported by the QM-358; it takes LSB, USB or AM"}}},
        fault_case{"EmptyMode", lines({"1,7.1,,,,"}), {{2, "Mode is empty; the QM-358 takes LSB, USB or AM"}}},
        fault_case{"ControlBytesAreShownEscaped",
                   lines({"1,7.1,,,\"\x1B[2J\","}),
                   {{2, "Mode \"\\x1B[2J\" is not supported by the QM-358; it takes LSB, USB or AM"}}},
        fault_case{"PowerWord",
                   lines({"1,7.1,,,LSB,Mid"}),
                   {{2, "Power Mid is neither a wattage such as 50W nor HIGH or LOW"}}},
        fault_case{"NegativeWatts",
                   lines({"1,7.1,,,LSB,-5W"}),
                   {{2, "Power -5W is neither a wattage such as 50W nor HIGH or LOW"}}},
        fault_case{"Kilowatts",
                   lines({"1,7.1,,,LSB,1kW"}),
                   {{2, "Power 1kW is neither a wattage such as 50W nor HIGH or LOW"}}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Structure, ChirpCsvFaults,
    testing::Values(fault_case{"EmptyFile", "", {{1, "no header line naming the columns"}}},
                    fault_case{"CommentsOnly", "# nothing here\n\n", {{1, "no header line naming the columns"}}},
                    fault_case{"HeaderWithoutRequiredColumns",
                               "Name,Duplex\n1,7.1\n",
                               {{1, "the header has no Location column"},
                                {1, "the header has no Frequency column"},
                                {1, "the header has no Mode column"}}},
                    fault_case{"ColumnNamedTwice",
                               "# top\nLocation,Frequency,Mode,mode\n",
                               {{2, "the header names the Mode column twice"}}},
                    fault_case{"MoreFieldsThanTheHeader",
                               lines({"1,7,1,,,LSB,"}),
                               {{2, "7 fields where the header names 6; a comma outside quotes?"}}},
                    fault_case{"TextAfterClosingQuote",
                               lines({"1,\"7.1\"0,,,LSB,"}),
                               {{2, "text follows the closing quote of a field"}}},
                    fault_case{"QuoteNeverClosed",
                               lines({"1,7.1,,,LSB,", "2,\"7.1,,,LSB,", "3,7.1,,,LSB,"}),
                               {{3, "a quoted field that begins on this line is never closed"}}},
                    fault_case{"LineNumbersCountCommentsAndQuotedLineBreaks",
                               "# list\n\nLocation,Name,Frequency,Mode\n1,\"two\nlines\",7.1,LSB\n# gap\n2,x,7.1,FM\n",
                               {{7, "Mode FM is not supported by the QM-358; it takes LSB, USB or AM"}}},
                    fault_case{"EveryFaultOfALine",
                               lines({"100,abc,,,FM,Mid"}),
                               {{2, "Location 100 is outside the channels 0 to 99"},
                                {2, "Frequency abc is not a frequency in MHz"},
                                {2, "Mode FM is not supported by the QM-358; it takes LSB, USB or AM"},
                                {2, "Power Mid is neither a wattage such as 50W nor HIGH or LOW"}}},
                    fault_case{"EveryFaultyLine",
                               lines({"1,7.1,,,FM,", "2,7.1,,,LSB,", "3,7.1,,,LSB,Mid"}),
                               {{2, "Mode FM is not supported by the QM-358; it takes LSB, USB or AM"},
                                {4, "Power Mid is neither a wattage such as 50W nor HIGH or LOW"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Applying

TEST_F(ChirpCsv, ApplyReplacesTheNamedChannelsOnly) {
    set_channel(1, "003.6000", "003.6000", 1, 1);
    set_channel(2, "007.1000", "007.1000", 1, 1);
    // A call channel is set so the test can show apply leaves it as it was.
    merge_call(call_list[0], "014.2000", "014.2000", 2, 1);
    std::string call = call_list[0];
    chirp_csv_import import = read_chirp_csv("Location,Frequency,Mode\n2,21.2,USB\n3,28.4,AM\n");
    ASSERT_TRUE(apply_chirp_csv(import));
    // Slot 1 is absent from the file and keeps its row; 2 is replaced and 3 filled, so apply only
    // touches slots the file names.
    EXPECT_EQ(channel_list[1], channel_row(1, "003.6000", "003.6000", 1, 1));
    EXPECT_EQ(channel_list[2], channel_row(2, "021.2000", "021.2000", 2, 1));
    EXPECT_EQ(channel_list[3], channel_row(3, "028.4000", "028.4000", 3, 1));
    EXPECT_EQ(call_list[0], call);
    // is_saved drops to 0 once apply has changed the tables.
    EXPECT_EQ(is_saved, 0);
}

TEST_F(ChirpCsv, ApplyWithFaultsChangesNothing) {
    chirp_csv_import import = read_chirp_csv("Location,Frequency,Mode\n2,21.2,USB\n3,28.4,FM\n");
    // One good channel was read, but a fault on the other line makes apply refuse the whole
    // import.
    ASSERT_EQ(import.channels.size(), 1u);
    EXPECT_FALSE(apply_chirp_csv(import));
    EXPECT_TRUE(test::tables_are_blank());
    // The tables stay blank and is_saved keeps the 1 it had after blanking.
    EXPECT_EQ(is_saved, 1);
}

}  // namespace
}  // namespace eep
