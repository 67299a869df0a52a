// The memory channels as CHIRP's generic CSV, the channel list format radio
// amateurs move between programs. Export writes the current channel table;
// import reads CSV text into channel rows and installs them only when every
// line of the file is good.
//
// Choices where CSV and the QM-358 do not meet:
// - Power: HIGH is written as "100W" and LOW as "10W". On import a wattage
//   ("50W", "5.0W", "50") of 50 W or more is HIGH, anything less LOW; the
//   words HIGH and LOW are taken in any case; an empty field gives HIGH.
//   A file without a Power column (CHIRP leaves it out for radios without
//   power levels) keeps the power of the channel each line replaces, HIGH
//   where that channel is blank, so that a round trip through such a file
//   does not turn LOW channels HIGH.
// - Duplex "off" (sending disabled) has no counterpart in the tables: the
//   send frequency becomes the receive frequency and the import carries a
//   note for that line. Whether the radio may send there is up to the send
//   ranges.
// - Duplex "+" and "-" add the Offset to or take it from the Frequency;
//   "split" takes the Offset as the send frequency itself. An empty Duplex
//   (or a file without one) sends on the receive frequency; Offset is then
//   not looked at. Export writes "" for equal frequencies, else "split".
// - Export lines end in CR LF, as CSV's own rules and the table file do;
//   import takes CR LF, LF or a lone CR.
// - Location 0-99 is the channel number; Name is written empty and never
//   read. The tone, step, skip and call-sign columns are written with the
//   neutral values CHIRP uses for a memory without them and are not read.
// - Location, Frequency and Mode columns are required; Mode must be LSB,
//   USB or AM. Column names are matched without regard to case or
//   surrounding spaces; unknown columns are ignored.
// - A line may have fewer fields than the header (missing ones count as
//   empty) but not more: a stray comma shifts every column after it.
// - Blank lines, lines of empty fields and lines whose first non-blank
//   character is '#' are skipped. A leading byte-order mark is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eep {

inline constexpr const char* chirp_csv_header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";
inline constexpr const char* chirp_csv_line_end = "\r\n";

// Wattages written for the two power levels, and where import divides them.
inline constexpr int chirp_high_watts = 100;
inline constexpr int chirp_low_watts = 10;
inline constexpr int chirp_high_from_watts = 50;

// The non-blank memory channels as CSV text, header first.
std::string export_chirp_csv();

// What an export leaves out of the current tables, as a sentence for the
// user ("the call channel and 3 send ranges have no place in CSV and are not
// exported"); empty when the call channel and the send ranges are blank.
std::string export_left_out();

// A message about one line of the CSV text; lines are counted from 1 and a
// record that spans lines is known by its first.
struct csv_message {
    int line = 0;
    std::string text;
    bool operator==(const csv_message&) const = default;
};

// One record of CSV text. A record that cannot be read (an unclosed quote,
// text after a closing quote) carries the reason in fault.
struct csv_record {
    int line = 0;
    std::vector<std::string> fields;
    std::string fault;
};

// Splits CSV text into records by RFC 4180 quoting: fields in double quotes
// may hold commas, line breaks and doubled quotes. A byte-order mark,
// blank lines and '#' comment lines are dropped.
std::vector<csv_record> split_csv_records(std::string_view text);

// A channel row built from one CSV line.
struct csv_channel {
    int line = 0;
    int number = 0;
    std::string row;
};

struct chirp_csv_import {
    std::vector<csv_channel> channels;
    std::vector<csv_message> faults;
    std::vector<csv_message> notes;
    // False when the header names no Power column.
    bool has_power = true;
    bool ok() const { return faults.empty(); }
};

// Reads CSV text into channel rows; every faulty line gets its faults.
// The tables are not touched.
chirp_csv_import read_chirp_csv(std::string_view text);

// Installs the imported rows into channel_list, leaving the other channels
// as they are, and marks the tables unsaved; without a Power column each
// row takes the power of the channel it replaces. An import with faults
// changes nothing and gives false.
bool apply_chirp_csv(const chirp_csv_import& import);

}  // namespace eep
