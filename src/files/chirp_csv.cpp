/*
 * Converts the channel table to and from CHIRP's CSV, with every frequency held as a count of 100
 * Hz steps between parsing, checking and formatting. Export walks channel_list, splits each
 * non-blank row into receive and send frequency, mode and power, and writes one line per row.
 * Import runs in stages: csv_scanner cuts the text into records, read_header maps column names to
 * positions, and each later record is checked field by field into a csv_channel. Faults and notes
 * carry the line where their record starts, and first_lines spans the whole file to catch a
 * Location used twice. apply_chirp_csv installs the rows only when read_chirp_csv found no faults.
 */
#include "files/chirp_csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text.h"
#include "tables/channel_table.h"
#include "tables/frequency.h"

namespace eep {

namespace {

// Frequencies are counted in steps of 100 Hz, the finest the tables hold.
using steps_t = std::uint64_t;
// One MHz is 10000 steps of 100 Hz, so the 1000 MHz limit is 10,000,000 steps.
constexpr steps_t steps_per_mhz = 10000;
constexpr steps_t frequency_limit = 1000 * steps_per_mhz;
// Four decimal places of MHz are exactly 100 Hz (0.0001 MHz), the finest step a row can hold.
constexpr std::size_t fraction_digits = 4;

// Dropped only when it opens the text; anywhere else these bytes stay in a field.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// --- Text helpers ----------------------------------------------------------

// A CSV field without the blanks around it.
std::string_view trim(std::string_view text) { return trimmed(text, " \t"); }

// The space itself is excluded, so a value holding a blank is always shown quoted.
bool is_plain_byte(char c) { return c > ' ' && c < '\x7F'; }

// A value from the file as a message shows it: as it is when it is short
// plain text, else quoted with every byte outside printable ASCII as \xNN,
// so that nothing in a file can reach the terminal as a control sequence.
std::string shown(std::string_view value) {
    constexpr std::size_t limit = 32;
    // An empty value fails the first test and comes out as a pair of quotes. A 40-byte value shows
    // its first 32 bytes and then "...".
    if (!value.empty() && value.size() <= limit && std::all_of(value.begin(), value.end(), is_plain_byte)) {
        return std::string(value);
    }
    std::string text = "\"";
    for (char c : value.substr(0, limit)) {
        if (c >= ' ' && c < '\x7F') {
            text += c;
        } else {
            char escape[8];
            // "\xNN" plus its terminator needs 5 bytes, well within 8.
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            text += escape;
        }
    }
    if (value.size() > limit) text += "...";
    return text + "\"";
}

// --- Frequencies -----------------------------------------------------------

enum class mhz_form { ok, not_a_number, too_fine };

// Decimal megahertz ("146.52", "7", ".5", "007.1000") as 100 Hz steps. Huge
// whole parts are clamped: they only need to stay at or above the limit.
mhz_form parse_mhz(std::string_view text, steps_t& steps) {
    text = trim(text);
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    // A second point lands in the fraction and fails the digit test, so "1.2.3" is not a number.
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Either side may be empty ("7", ".5"), but not both: "." alone is rejected, and so is a sign,
    // since it is not a digit.
    if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction)) {
        return mhz_form::not_a_number;
    }
    steps_t mhz = 0;
    // Clamping at 10,000,000 keeps mhz * steps_per_mhz within 64 bits while any whole part of 1000
    // or more still reaches the limit.
    for (char c : whole) mhz = std::min<steps_t>(mhz * 10 + static_cast<steps_t>(c - '0'), frequency_limit);
    steps_t fine = 0;
    // The fraction is padded with zeros to four digits, and any digit beyond the fourth must be
    // zero. "146.52" gives fine 5200 and steps 1,465,200; "146.520000" gives the same; "146.52001"
    // is too_fine.
    for (std::size_t i = 0; i < std::max(fraction.size(), fraction_digits); ++i) {
        char c = i < fraction.size() ? fraction[i] : '0';
        if (i < fraction_digits) {
            fine = fine * 10 + static_cast<steps_t>(c - '0');
        } else if (c != '0') {
            return mhz_form::too_fine;
        }
    }
    steps = mhz * steps_per_mhz + fine;
    return mhz_form::ok;
}

// The fault of a field in MHz, or "" with its value in steps.
std::string check_mhz(const std::string& label, std::string_view text, steps_t& steps) {
    // Tested before parsing so that an empty field gets its own message instead of "not a
    // frequency".
    if (trim(text).empty()) return label + " is empty";
    switch (parse_mhz(text, steps)) {
        case mhz_form::not_a_number:
            return label + " " + shown(text) + " is not a frequency in MHz";
        case mhz_form::too_fine:
            return label + " " + shown(text) + " is not a multiple of 100 Hz";
        case mhz_form::ok:
            break;
    }
    return "";
}

// The same for a frequency the tables must hold.
std::string check_frequency(const std::string& label, std::string_view text, steps_t& steps) {
    std::string fault = check_mhz(label, text, steps);
    // The limit is exclusive: "1000" is exactly 10,000,000 steps and is refused.
    if (fault.empty() && steps >= frequency_limit) return label + " " + shown(text) + " is not below 1000 MHz";
    return fault;
}

std::string canonical_text(steps_t steps) {
    // Splits steps into whole MHz and the 100 Hz remainder: 1,465,200 gives 146 and 5200.
    return format_frequency(static_cast<unsigned>(steps / steps_per_mhz), static_cast<unsigned>(steps % steps_per_mhz));
}

// A canonical row frequency ("007.1000") as CSV writes it ("7.100000").
std::string csv_mhz(std::string_view canonical) {
    steps_t steps = 0;
    // A row frequency that does not parse leaves the field empty rather than stopping the export.
    if (parse_mhz(canonical, steps) != mhz_form::ok) return "";
    char text[32];
    // The "00" suffix turns four decimals into six: 71,000 steps becomes "7.100000".
    std::snprintf(text, sizeof text, "%llu.%04llu00", static_cast<unsigned long long>(steps / steps_per_mhz),
                  static_cast<unsigned long long>(steps % steps_per_mhz));
    return text;
}

// --- Export ----------------------------------------------------------------

std::string mode_word(int mode_select) {
    // mode_select counts from 1 into mode_list; 0 or anything past the end writes an empty Mode.
    if (mode_select < 1 || mode_select > static_cast<int>(mode_list.size())) return "";
    return std::string(trim(mode_list[static_cast<std::size_t>(mode_select - 1)]));
}

std::string power_word(int power_select) {
    // Select 1 is HIGH and 2 is LOW; any other value writes an empty Power.
    if (power_select == 1) return std::to_string(chirp_high_watts) + "W";
    if (power_select == 2) return std::to_string(chirp_low_watts) + "W";
    return "";
}

std::string join_fields(const std::vector<std::string>& fields) {
    std::string line;
    // Fields are joined without quoting, so a field holding a comma would break the line.
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    return line;
}

// One CSV line in header order; the tone and call-sign columns carry the
// values of a memory without tones.
std::string export_line(int number, std::string_view row) {
    std::string rev_frq, send_frq;
    int mode_select = 0, power_select = 0;
    split_channel(row, rev_frq, send_frq, mode_select, power_select);
    // The split row texts are compared, so equal frequencies give an empty Duplex with Offset
    // 0.000000. Otherwise "split" writes the send frequency itself as the Offset.
    bool simplex = send_frq == rev_frq;
    // Twenty-one fields, one per column of chirp_csv_header and in that order.
    return join_fields({std::to_string(number),
                        "",
                        csv_mhz(rev_frq),
                        simplex ? "" : "split",
                        simplex ? "0.000000" : csv_mhz(send_frq),
                        "",
                        "88.5",
                        "88.5",
                        "023",
                        "NN",
                        "023",
                        "Tone->Tone",
                        mode_word(mode_select),
                        "5.00",
                        "",
                        power_word(power_select),
                        "",
                        "",
                        "",
                        "",
                        ""});
}

}  // namespace

// Location is the row's index, so blank rows leave gaps in the numbering instead of renumbering
// the lines after them.
std::string export_chirp_csv() {
    std::string text = std::string(chirp_csv_header) + chirp_csv_line_end;
    for (int i = 0; i < channel_count; ++i) {
        const std::string& row = channel_list[static_cast<std::size_t>(i)];
        if (!is_blank_channel(row)) text += export_line(i, row) + chirp_csv_line_end;
    }
    return text;
}

std::string export_left_out() {
    // Only the first entry of call_list is looked at.
    bool call = !is_blank_call(call_list[0]);
    auto ranges =
        std::count_if(band_list.begin(), band_list.end(), [](const std::string& row) { return !is_blank_band(row); });
    if (!call && ranges == 0) return "";
    std::string what = call ? "the call channel" : "";
    if (ranges > 0)
        what += (call ? " and " : "") + std::to_string(ranges) + (ranges == 1 ? " send range" : " send ranges");
    // The count picks the verb: no call channel and one range gives "1 send range has no place in
    // CSV and is not exported", while the call channel with one range gives "have ... are".
    bool one = (call ? 1 : 0) + ranges == 1;
    return what + (one ? " has" : " have") + " no place in CSV and " + (one ? "is" : "are") + " not exported";
}

// --- Splitting CSV text into records --------------------------------------

namespace {

// Reads the text once, left to right, tracking the byte position and the line number. Each
// read_record must follow a find_record that returned true, as split_csv_records does, so that it
// starts on a line that is neither blank nor a comment.
class csv_scanner {
public:
    explicit csv_scanner(std::string_view text) : text_(text) {}

    // Steps over blank and comment lines; false at the end of the text.
    bool find_record() {
        while (!at_end()) {
            std::size_t end = text_.find_first_of("\r\n", pos_);
            // The line is trimmed only for this test, so a '#' after leading blanks still marks a
            // comment.
            std::string_view content = trim(text_.substr(pos_, end == std::string_view::npos ? end : end - pos_));
            if (!content.empty() && content.front() != '#') return true;
            skip_line();
        }
        return false;
    }

    csv_record read_record() {
        csv_record record;
        // A record that spans lines keeps the number of the line it starts on.
        record.line = line_;
        while (true) {
            // Only a quote as the very first byte starts a quoted field. In ` "a,b"` the blank
            // makes the field plain, and the comma splits it into ` "a` and `b"`.
            record.fields.push_back(peek('"') ? read_quoted(record) : read_plain());
            // On a fault the rest of the physical line is skipped; the record keeps the fields
            // read so far.
            if (!record.fault.empty()) {
                skip_line();
                return record;
            }
            if (at_line_end()) {
                take_line_end();
                return record;
            }
            // Both readers stop only at a line end, a comma or a fault, so this byte is a comma. A
            // trailing comma therefore adds one more empty field: "1,2," has three.
            ++pos_;  // the comma
        }
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    bool peek(char c) const { return !at_end() && text_[pos_] == c; }
    bool at_line_end() const { return at_end() || peek('\n') || peek('\r'); }

    // CR LF, LF or a lone CR.
    void take_line_end() {
        if (at_end()) return;
        // CR LF counts as one line end and one line.
        pos_ += text_.substr(pos_, 2) == "\r\n" ? 2 : 1;
        ++line_;
    }

    void skip_line() {
        while (!at_line_end()) ++pos_;
        take_line_end();
    }

    std::string read_plain() {
        std::size_t start = pos_;
        while (!at_line_end() && !peek(',')) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string read_quoted(csv_record& record) {
        std::string value;
        ++pos_;
        while (true) {
            if (at_end()) {
                record.fault = "a quoted field that begins on this line is never closed";
                return value;
            }
            char c = text_[pos_++];
            // A quote not followed by another closes the field.
            if (c == '"' && !peek('"')) break;
            // The first quote of a pair is kept and the second skipped: `"a""b"` reads as a"b.
            if (c == '"') ++pos_;  // a doubled quote stands for one
            // Line breaks inside quotes stay in the value and are counted, so later records keep
            // true line numbers; a CR LF counts once, at its LF.
            if (c == '\n' || (c == '\r' && !peek('\n'))) ++line_;
            value += c;
        }
        // `"a"b` is a fault; the reader stops at the b.
        if (!at_line_end() && !peek(',')) record.fault = "text follows the closing quote of a field";
        return value;
    }

    // A view only: the text must outlive the scanner, which holds here because split_csv_records
    // uses it only within the call.
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<csv_record> split_csv_records(std::string_view text) {
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    std::vector<csv_record> records;
    csv_scanner scanner(text);
    while (scanner.find_record()) records.push_back(scanner.read_record());
    return records;
}

// --- Import ----------------------------------------------------------------

namespace {

// Where the columns that import reads stand in a record; -1 when absent.
struct column_map {
    // width is the header's field count, used by check_shape. The other members index fields, and
    // -1 makes field() give an empty value.
    std::size_t width = 0;
    int location = -1;
    int frequency = -1;
    int duplex = -1;
    int offset = -1;
    int mode = -1;
    int power = -1;
};

struct known_column {
    const char* name;
    // A pointer to member lets this one table drive both name matching and the required-column
    // check.
    int column_map::*slot;
    bool required;
};

constexpr known_column known_columns[] = {
    {"Location", &column_map::location, true}, {"Frequency", &column_map::frequency, true},
    {"Duplex", &column_map::duplex, false},    {"Offset", &column_map::offset, false},
    {"Mode", &column_map::mode, true},         {"Power", &column_map::power, false},
};

bool read_header(const csv_record& header, column_map& columns, std::vector<csv_message>& faults) {
    auto fault = [&](std::string text) { faults.push_back({header.line, std::move(text)}); };
    // A broken header is reported, but its columns are still matched so that missing ones are
    // reported too.
    if (!header.fault.empty()) fault(header.fault);
    columns.width = header.fields.size();
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        std::string name = upper_case(trim(header.fields[i]));
        for (const known_column& known : known_columns) {
            if (name != upper_case(known.name)) continue;
            // A repeated name is a fault, and the later column overwrites the slot.
            if (columns.*known.slot >= 0) fault(std::string("the header names the ") + known.name + " column twice");
            columns.*known.slot = static_cast<int>(i);
        }
    }
    for (const known_column& known : known_columns) {
        if (known.required && columns.*known.slot < 0)
            fault(std::string("the header has no ") + known.name + " column");
    }
    // True only because read_chirp_csv passes its still-empty fault list; the result covers every
    // fault in that list.
    return faults.empty();
}

std::string_view field(const csv_record& record, int column) {
    // Lines shorter than the header read their missing fields as empty.
    if (column < 0 || static_cast<std::size_t>(column) >= record.fields.size()) return {};
    return record.fields[static_cast<std::size_t>(column)];
}

bool is_empty_record(const csv_record& record) {
    // A line of commas such as ",,," counts as empty and is skipped.
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& value) { return trim(value).empty(); });
}

std::string check_location(std::string_view text, int& number) {
    std::string_view value = trim(text);
    if (value.empty()) return "Location is empty";
    // A lone "-" is not treated as a sign and fails as "not a channel number". "-5" passes the
    // digit test and is then reported as out of range.
    bool negative = value.front() == '-' && value.size() > 1;
    std::string_view digits = negative ? value.substr(1) : value;
    if (!all_digits(digits)) return "Location " + shown(text) + " is not a channel number";
    int location = 0;
    // Clamping at channel_count avoids overflow: "123456789" becomes channel_count and is reported
    // as out of range.
    for (char c : digits) location = std::min(location * 10 + (c - '0'), channel_count);
    if (negative || location >= channel_count) {
        return "Location " + shown(text) + " is outside the channels 0 to " + std::to_string(channel_count - 1);
    }
    number = location;
    return "";
}

std::string check_mode(std::string_view text, int& mode_select) {
    std::string word = upper_case(trim(text));
    if (word.empty()) return "Mode is empty; the QM-358 takes LSB, USB or AM";
    for (std::size_t i = 0; i < mode_list.size(); ++i) {
        if (word == trim(mode_list[i])) {
            // The index plus one is the same numbering mode_word reads.
            mode_select = static_cast<int>(i) + 1;
            return "";
        }
    }
    return "Mode " + shown(text) + " is not supported by the QM-358; it takes LSB, USB or AM";
}

// A wattage with an optional W ("50W", "5.0 W", "50"): its whole watts, or
// -1 when the text is none.
int whole_watts(std::string_view text) {
    // "5.0 W" loses its W and then the blank before it. Only the whole part counts, so "5.0 W" is
    // 5 watts and "0.9W" is 0, both LOW.
    if (!text.empty() && (text.back() == 'W' || text.back() == 'w')) text = trim(text.substr(0, text.size() - 1));
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction)) return -1;
    int watts = 0;
    // Clamping at the dividing wattage keeps huge numbers HIGH without overflow.
    for (char c : whole) watts = std::min(watts * 10 + (c - '0'), chirp_high_from_watts);
    return watts;
}

std::string check_power(std::string_view text, int& power_select) {
    std::string word = upper_case(trim(text));
    if (word.empty() || word == "HIGH") {
        power_select = 1;
        return "";
    }
    if (word == "LOW") {
        power_select = 2;
        return "";
    }
    int watts = whole_watts(word);
    if (watts < 0) return "Power " + shown(text) + " is neither a wattage such as 50W nor HIGH or LOW";
    power_select = watts >= chirp_high_from_watts ? 1 : 2;
    return "";
}

// Everything read from one CSV line, and what was wrong with it.
struct line_reading {
    // References only: read_line keeps the record and columns alive while it uses the
    // line_reading.
    const csv_record& record;
    const column_map& columns;
    std::vector<std::string> faults;
    std::vector<std::string> notes;

    std::string_view operator[](int column) const { return field(record, column); }
    // The checkers return "" for a good field, and this drops such results.
    void check(std::string fault) {
        if (!fault.empty()) faults.push_back(std::move(fault));
    }
};

// The send frequency that Duplex and Offset give for a good receive
// frequency.
void read_send_frequency(line_reading& line, steps_t rev, steps_t& send) {
    // A missing Duplex or Offset column reads as empty, so such a file gives simplex channels.
    std::string duplex = upper_case(trim(line[line.columns.duplex]));
    std::string_view offset = line[line.columns.offset];
    // Set first so that every early return leaves send equal to rev.
    send = rev;
    if (duplex.empty()) return;
    if (duplex == "OFF") {
        line.notes.push_back(
            "Duplex off: the QM-358 cannot bar sending on a channel; it sends on the receive "
            "frequency where a send range allows");
        return;
    }
    // With split, the Offset is parsed as a whole frequency straight into send, and its faults
    // name Offset.
    if (duplex == "SPLIT") return line.check(check_frequency("Offset", offset, send));
    if (duplex != "+" && duplex != "-") {
        return line.check("Duplex " + shown(line[line.columns.duplex]) + " is not one of \"\", +, -, split or off");
    }
    if (trim(offset).empty()) return line.check("Duplex " + duplex + " needs an Offset");
    steps_t shift = 0;
    std::string fault = check_mhz("Offset", offset, shift);
    if (!fault.empty()) return line.check(fault);
    // 146.52 - 0.6 gives 1,465,200 - 6,000 = 1,459,200 steps. An Offset larger than the Frequency
    // is refused before the unsigned subtraction; an equal one gives 0.
    if (duplex == "-" && shift > rev) return line.check("Frequency - Offset is below 0 MHz");
    send = duplex == "+" ? rev + shift : rev - shift;
    // For example, 999.5 + 1 reaches 10,005,000 steps and is refused.
    if (send >= frequency_limit) line.check("Frequency " + duplex + " Offset is not below 1000 MHz");
}

// The line of each channel number seen so far, 0 for none.
using first_lines = std::array<int, channel_count>;

// A record that cannot be read field by field.
std::string check_shape(const csv_record& record, const column_map& columns) {
    if (!record.fault.empty()) return record.fault;
    if (record.fields.size() <= columns.width) return "";
    return std::to_string(record.fields.size()) + " fields where the header names " + std::to_string(columns.width) +
           "; a comma outside quotes?";
}

std::string check_first_use(int number, int line, first_lines& first_line) {
    // A Location that failed leaves number at -1, so it is not checked for duplicates.
    if (number < 0) return "";
    int& first = first_line[static_cast<std::size_t>(number)];
    // Line numbers start at 1, so 0 means unseen. A third use still points back to the first line.
    if (first > 0) return "Location " + std::to_string(number) + " is also on line " + std::to_string(first);
    first = line;
    return "";
}

// Checks every field of a well-shaped line; the row when all are good.
void read_fields(line_reading& line, first_lines& first_line, std::vector<csv_channel>& channels) {
    const column_map& columns = line.columns;
    int number = -1, mode_select = 0, power_select = 0;
    steps_t rev = 0, send = 0;
    line.check(check_location(line[columns.location], number));
    line.check(check_first_use(number, line.record.line, first_line));
    // Every field is checked even after a fault, so one line lists all its faults at once.
    std::string frequency_fault = check_frequency("Frequency", line[columns.frequency], rev);
    line.check(frequency_fault);
    // A bad Frequency skips the Duplex and Offset checks, which would only repeat the fault.
    if (frequency_fault.empty()) read_send_frequency(line, rev, send);
    line.check(check_mode(line[columns.mode], mode_select));
    line.check(check_power(line[columns.power], power_select));
    // A line with any fault yields no channel.
    if (!line.faults.empty()) return;
    csv_channel channel{line.record.line, number, {}};
    merge_channel(channel.row, number, canonical_text(rev), canonical_text(send), mode_select, power_select);
    channels.push_back(std::move(channel));
}

void read_line(const csv_record& record, const column_map& columns, first_lines& first_line, chirp_csv_import& import) {
    line_reading line{record, columns, {}, {}};
    // Too many fields means the columns may be shifted, so the field checks are skipped.
    line.check(check_shape(record, columns));
    if (line.faults.empty()) read_fields(line, first_line, import.channels);
    for (std::string& text : line.faults) import.faults.push_back({record.line, std::move(text)});
    for (std::string& text : line.notes) import.notes.push_back({record.line, std::move(text)});
}

}  // namespace

chirp_csv_import read_chirp_csv(std::string_view text) {
    chirp_csv_import import;
    std::vector<csv_record> records = split_csv_records(text);
    if (records.empty()) {
        import.faults.push_back({1, "no header line naming the columns"});
        return import;
    }
    column_map columns;
    // A faulty header stops the import before any line is read.
    if (!read_header(records.front(), columns, import.faults)) return import;
    import.has_power = columns.power >= 0;
    first_lines first_line{};
    for (std::size_t i = 1; i < records.size(); ++i) {
        // A record with a fault is read even if its fields are empty, so the fault is reported.
        if (records[i].fault.empty() && is_empty_record(records[i])) continue;
        read_line(records[i], columns, first_line, import);
    }
    return import;
}

bool apply_chirp_csv(const chirp_csv_import& import) {
    if (!import.ok()) return false;
    for (const csv_channel& channel : import.channels) {
        // check_location kept channel.number within channel_list, and duplicates are faults, so
        // each row is written at most once.
        std::string& row = channel_list[static_cast<std::size_t>(channel.number)];
        if (import.has_power) {
            row = channel.row;
            continue;
        }
        int kept_power = 1;  // HIGH where the channel was blank
        if (!is_blank_channel(row)) {
            std::string rev, send;
            int mode = 0;
            split_channel(row, rev, send, mode, kept_power);
            // An out-of-range power in the old row falls back to HIGH.
            if (kept_power < 1 || kept_power > static_cast<int>(power_list.size())) kept_power = 1;
        }
        std::string rev, send;
        int mode = 0, power = 0;
        split_channel(channel.row, rev, send, mode, power);
        // The imported frequencies and mode are merged into the row with the kept power.
        merge_channel(row, channel.number, rev, send, mode, kept_power);
    }
    // An import with no channel lines leaves the saved state as it was.
    if (!import.channels.empty()) is_saved = 0;
    return true;
}

}  // namespace eep
