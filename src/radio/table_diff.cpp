/*
 * Turns tables into comparable row text and lists the rows that differ. Decoding an image writes
 * the global tables, so rows_of_image decodes while a tables_kept copy waits to put the previous
 * tables and the saved flag back. radio_view encodes the current tables first, then decodes the
 * result the same way. Rows become text, with blank rows as "(blank)", and are compared text
 * against text.
 */
#include "radio/table_diff.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/text.h"

namespace eep {

namespace {

constexpr const char* blank_text = "(blank)";

// The tables as they were when it was made come back when it goes.
class tables_kept {
public:
    // The copy is taken here and written back by the destructor, so the decoded rows can be read
    // before the tables return to how they were.
    tables_kept() : rows_(current_rows()), saved_(is_saved) {}
    ~tables_kept() {
        call_list = rows_.call;
        band_list = rows_.bands;
        channel_list = rows_.channels;
        is_saved = saved_;
    }
    tables_kept(const tables_kept&) = delete;
    tables_kept& operator=(const tables_kept&) = delete;

private:
    table_rows rows_;
    int saved_;
};

template <std::size_t N>
std::string name_in(const std::array<const char*, N>& list, int select) {
    // select counts from 1: with a four-entry list, 1 gives the first name and 0 or 5 gives "?".
    if (select < 1 || static_cast<std::size_t>(select) > N) return "?";
    return std::string(trimmed(list[static_cast<std::size_t>(select - 1)]));
}

std::string channel_fields(const std::string& rev, const std::string& send, int mode, int power) {
    return rev + " " + send + " " + name_in(mode_list, mode) + " " + name_in(power_list, power);
}

std::string channel_text(const std::string& row) {
    if (is_blank_channel(row)) return blank_text;
    std::string rev, send;
    int mode = 0, power = 0;
    split_channel(row, rev, send, mode, power);
    return channel_fields(rev, send, mode, power);
}

std::string call_text(const std::string& row) {
    if (is_blank_call(row)) return blank_text;
    std::string rev, send;
    int mode = 0, power = 0;
    split_call(row, rev, send, mode, power);
    return channel_fields(rev, send, mode, power);
}

std::string band_text(const std::string& row) {
    if (is_blank_band(row)) return blank_text;
    std::string low, high;
    split_band(row, low, high);
    return low + " " + high;
}

// %03zu pads to three digits, so band 3 becomes "band 003", matching the table file's numbering.
std::string numbered(const char* what, std::size_t number) {
    char text[24];
    std::snprintf(text, sizeof text, "%s %03zu", what, number);
    return text;
}

void compare(std::vector<std::string>& lines, const std::string& name, const std::string& old_text,
             const std::string& new_text) {
    if (old_text != new_text) lines.push_back(name + ": " + old_text + " -> " + new_text);
}

}  // namespace

table_rows current_rows() { return {call_list, band_list, channel_list}; }

table_rows radio_view() {
    const memory_image image = encode_image();
    return rows_of_image(image);
}

table_rows rows_of_image(const memory_image& image) {
    // Declared before the decoding so its copy is of the tables as they were; it restores them
    // after current_rows has copied the decoded ones into the result.
    tables_kept kept;
    decode_image(image);
    return current_rows();
}

std::vector<std::string> row_differences(const table_rows& old_rows, const table_rows& new_rows) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < old_rows.call.size(); ++i)
        compare(lines, "call channel", call_text(old_rows.call[i]), call_text(new_rows.call[i]));
    for (std::size_t i = 0; i < old_rows.bands.size(); ++i)
        compare(lines, numbered("band", i), band_text(old_rows.bands[i]), band_text(new_rows.bands[i]));
    for (std::size_t i = 0; i < old_rows.channels.size(); ++i)
        compare(lines, numbered("channel", i), channel_text(old_rows.channels[i]), channel_text(new_rows.channels[i]));
    return lines;
}

}  // namespace eep
