#include "files/table_file.h"

#include <cstdio>

#include "platform/text.h"
#include "stdpanel/error.h"
#include "tables/channel_table.h"
#include "tables/frequency.h"

namespace eep {

std::string filename = "UNTITLED";
std::string save_message;

namespace {

constexpr const char* magic = "QM-358";
constexpr const char* call_header = " Rev_Frq  \xB3 Send_Frq \xB3 MODE  \xB3 POWER";
constexpr const char* band_header = "Channel \xB3 Low_Edge \xB3 High_Edge";
constexpr const char* channel_header = "Channel \xB3 Rev_Frq  \xB3 Send_Frq \xB3 MODE  \xB3 POWER";
constexpr const char* line_end = "\r\n";

// The reader's buffer holds 80 bytes: 79 characters and the terminator.
constexpr std::size_t line_capacity = 79;
constexpr char end_of_file_mark = '\x1A';

// Where the number of a band or channel row begins, and where the text
// that decides a blank row begins.
constexpr std::size_t number_column = 2;
constexpr std::size_t tail_column = 5;

// The diagnostics of one frequency field: form first, then range.
struct frequency_messages {
    const char* bad;
    const char* illegal;
};
constexpr frequency_messages receive_messages{"Bad Receive Frequency; Line %d", "Illegal Receive Frequency; Line %d"};
constexpr frequency_messages send_messages{"Bad Send Frequency; Line %d", "Illegal Send Frequency; Line %d"};
constexpr frequency_messages low_edge_messages{"Bad Low Edge; Line %d", "Illegal Low Edge; Line %d"};
constexpr frequency_messages high_edge_messages{"Bad High Edge; Line %d", "Illegal High Edge; Line %d"};

void add_line(std::string& text, std::string_view line) {
    text += line;
    text += line_end;
}

// A character beyond the end of the line is read as '\0', which matches
// nothing a check looks for.
char char_at(std::string_view line, std::size_t column) { return column < line.size() ? line[column] : '\0'; }

// The value of the digits [first, first + count); the caller checked them.
unsigned digits_value(std::string_view line, std::size_t first, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = first; i < first + count; ++i) value = value * 10 + static_cast<unsigned>(line[i] - '0');
    return value;
}

// The run of digits from the number column. A long run saturates: any
// value this large is refused as beyond its table anyway.
int row_number(std::string_view line) {
    constexpr int saturated = 100000;
    int value = 0;
    for (std::size_t i = number_column; is_digit(char_at(line, i)); ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > saturated) value = saturated;
    }
    return value;
}

bool has_row_number(std::string_view line) {
    for (std::size_t i = number_column; i < tail_column; ++i) {
        if (!is_digit(char_at(line, i))) return false;
    }
    return true;
}

// Checks one frequency field: three digits, a point, four digits, within
// the frequency rule. On success the field's text is left in text.
const char* check_frequency(std::string_view line, std::size_t column, frequency_messages messages,
                            std::string& text) {
    if (char_at(line, column) == ' ' || column + frequency_length > line.size()) return messages.bad;
    std::string_view field = line.substr(column, frequency_length);
    for (std::size_t i = 0; i < frequency_length; ++i) {
        bool ok = i == 3 ? field[i] == '.' : is_digit(field[i]);
        if (!ok) return messages.bad;
    }
    if (!is_valid_frequency(digits_value(field, 0, 3), digits_value(field, 4, 4))) return messages.illegal;
    text = std::string(field);
    return nullptr;
}

// 1-based position of the field's text in list; 0 when none matches.
template <std::size_t N>
int match_field(std::string_view line, std::size_t column, std::size_t width, const std::array<const char*, N>& list) {
    if (column + width > line.size()) return 0;
    std::string_view field = line.substr(column, width);
    for (std::size_t i = 0; i < N; ++i) {
        if (field == list[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

// The fields shared by call and channel rows.
struct row_fields {
    std::string rev_frq;
    std::string send_frq;
    int mode = 0;
    int power = 0;
};

const char* check_fields(std::string_view line, row_columns columns, row_fields& fields) {
    if (const char* fault = check_frequency(line, columns.rev, receive_messages, fields.rev_frq)) return fault;
    if (const char* fault = check_frequency(line, columns.send, send_messages, fields.send_frq)) return fault;
    fields.mode = match_field(line, columns.mode, mode_length, mode_list);
    if (fields.mode == 0) return "Bad MODE; Line %d";
    fields.power = match_field(line, columns.power, power_length, power_list);
    if (fields.power == 0) return "Bad POWER; Line %d";
    return nullptr;
}

// The row checks. Each returns nullptr and stores the row when it is
// accepted, else the diagnostic pattern of the first failed check.
class section_reader {
public:
    const char* call_row(std::string_view line) {
        if (line == blank_call_row()) {
            call_list[0] = std::string(line);
            return nullptr;
        }
        row_fields fields;
        if (const char* fault = check_fields(line, call_columns, fields)) return fault;
        merge_call(call_list[0], fields.rev_frq, fields.send_frq, fields.mode, fields.power);
        return nullptr;
    }

    const char* band_row(std::string_view line) {
        if (!has_row_number(line)) return "Bad Band Number; Line %d";
        int number = row_number(line);
        if (number <= last_band_) return "Bands Found Out Of Sequence; Line %d";
        if (number >= band_count) return "Band Number Found Greater Than 10; Line %d";
        std::string& row = band_list[static_cast<std::size_t>(number)];
        if (line.substr(tail_column) == std::string_view(blank_band_row(number)).substr(tail_column)) {
            row = std::string(line);
        } else {
            std::string low, high;
            if (const char* fault = check_frequency(line, band_columns.rev, low_edge_messages, low)) return fault;
            if (const char* fault = check_frequency(line, band_columns.send, high_edge_messages, high)) return fault;
            merge_band(row, number, low, high);
        }
        last_band_ = number;
        return nullptr;
    }

    const char* channel_row(std::string_view line) {
        if (!has_row_number(line)) return "Bad Channel Number; Line %d";
        int number = row_number(line);
        if (number <= last_ch_) return "Channels Found Out Of Sequence; Line %d";
        if (number >= channel_count) return "Channel Number Found Greater Than 100; Line %d";
        std::string& row = channel_list[static_cast<std::size_t>(number)];
        if (line.substr(tail_column) == std::string_view(blank_channel_row(number)).substr(tail_column)) {
            row = std::string(line);
        } else {
            row_fields fields;
            if (const char* fault = check_fields(line, channel_columns, fields)) return fault;
            merge_channel(row, number, fields.rev_frq, fields.send_frq, fields.mode, fields.power);
        }
        last_ch_ = number;
        return nullptr;
    }

private:
    int last_band_ = -1;
    int last_ch_ = -1;
};

void reset_tables() {
    new_channel_list();
    new_call_list();
    new_band_list();
}

// Reads the sections after the header lines. Returns nullptr on success,
// else the diagnostic pattern; line is then the number of the faulty line.
const char* read_sections(table_file_lines& fp, int& line) {
    std::string text;
    if (!fp.next(text) || !text.starts_with(call_header)) return not_a_table_file;
    line = 3;
    section_reader reader;

    while (fp.next(text) && !text.empty()) {
        ++line;
        if (const char* fault = reader.call_row(text)) return fault;
    }
    line += 2;  // the empty line and the band header
    if (!fp.next(text) || !text.starts_with(band_header)) return not_a_table_file;

    while (fp.next(text) && !text.empty()) {
        ++line;
        if (const char* fault = reader.band_row(text)) return fault;
    }
    line += 2;
    if (!fp.next(text) || !text.starts_with(channel_header)) return not_a_table_file;

    // An empty line is no end here: it is taken as a row, and fails.
    while (fp.next(text)) {
        ++line;
        if (const char* fault = reader.channel_row(text)) return fault;
    }
    return nullptr;
}

}  // namespace

std::string format_table_file() {
    std::string text;
    add_line(text, magic);
    add_line(text, "");
    add_line(text, call_header);
    if (!is_blank_call(call_list[0])) add_line(text, call_list[0]);
    add_line(text, "");
    add_line(text, band_header);
    for (const std::string& row : band_list) {
        if (!is_blank_band(row)) add_line(text, row);
    }
    add_line(text, "");
    add_line(text, channel_header);
    for (const std::string& row : channel_list) {
        if (!is_blank_channel(row)) add_line(text, row);
    }
    return text;
}

save_outcome save_table_file(const std::string& path) {
    save_outcome saved = write_file_safely(path, format_table_file());
    if (saved.ok()) is_saved = 1;
    return saved;
}

const char* save_failure_message(const save_outcome& saved) {
    return saved.failure == save_failure::cannot_create ? cannot_open_for_output : write_failed;
}

int save_it() {
    const save_outcome saved = save_table_file(filename);
    save_message = saved.ok() ? "" : save_failure_message(saved);
    return saved.ok() ? 1 : 0;
}

table_file_lines::table_file_lines(std::string_view contents) {
    contents = contents.substr(0, contents.find(end_of_file_mark));
    data_.reserve(contents.size());
    for (char c : contents) {
        if (c != '\r') data_ += c;
    }
}

// As a line-at-a-time read into an 80-byte buffer: a line end within the
// first 79 characters ends the line, otherwise the line is cut there and
// the rest comes as the next line.
bool table_file_lines::next(std::string& line) {
    if (position_ >= data_.size()) return false;
    line.clear();
    for (std::size_t taken = 0; taken < line_capacity && position_ < data_.size(); ++taken) {
        char c = data_[position_++];
        if (c == '\n') break;
        line += c;
    }
    return true;
}

int parse_header(table_file_lines& fp) {
    std::string line1, line2;
    if (!fp.next(line1) || !fp.next(line2)) return 0;
    return line1.starts_with(magic) ? 1 : 0;
}

std::string read_table_file(std::string_view contents) {
    reset_tables();
    table_file_lines fp(contents);
    int line = 0;
    const char* fault = parse_header(fp) ? read_sections(fp, line) : not_a_table_file;
    if (fault == nullptr) return {};
    reset_tables();
    return format_diagnostic(fault, line);
}

std::string format_diagnostic(const char* msg, int value) {
    char buffer[80];
    int length = std::snprintf(buffer, sizeof buffer, msg, value);
    if (length < 0) return {};
    return buffer;
}

}  // namespace eep

namespace eep {

void diagnostic_error(const char* msg, int value) { error_panel(format_diagnostic(msg, value)); }

}  // namespace eep
