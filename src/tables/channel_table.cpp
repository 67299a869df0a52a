/*
 * Keeps the channel, call and band tables as display rows and converts between a row and its
 * fields. The split functions read frequency texts and 1-based mode and power selections from
 * fixed columns. The merge functions rebuild a whole row from fields with the same printf formats.
 * Blanking a row asks the user first, and the channel and band tables are copied beforehand for
 * undo. is_saved is set when a new table is made and cleared when a row is blanked here.
 */
#include "tables/channel_table.h"

#include <cstdio>
#include <utility>

#include "stdpanel/confirm.h"
#include "tables/undo.h"

namespace eep {

std::array<std::string, channel_count> channel_list;
std::array<std::string, call_count> call_list;
std::array<std::string, band_count> band_list;

// Selections index these lists from 1, with 0 meaning none; the leading spaces belong to the row
// text, so " AM" and " LOW" match only with them.
const std::array<const char*, 3> mode_list = {"LSB", "USB", " AM"};
const std::array<const char*, 2> power_list = {"HIGH", " LOW"};

// 1 after a new table is made here, 0 once a row is blanked.
int is_saved = 0;

namespace {


// Row formats written with the bar as a literal byte.
constexpr const char* channel_format = "  %3.3d   \xB3 %8.8s \xB3 %8.8s \xB3 %3.3s   \xB3 %4.4s";
constexpr const char* call_format = " %8.8s \xB3 %8.8s \xB3 %3.3s   \xB3 %4.4s";
constexpr const char* band_format = "  %3.3d   \xB3 %8.8s \xB3 %8.8s";

bool has_value_at(std::string_view row, std::size_t column) {
    // A column past the row's end counts as empty, just like a space.
    return column < row.size() && row[column] != ' ';
}

// A frequency field of exactly eight characters, or an empty text when the
// row is too short to hold one.
void copy_frequency(std::string_view row, std::size_t column, std::string& out) {
    // When the column is empty, out keeps whatever it held before; a row that ends inside the
    // field gives fewer than eight characters.
    if (!has_value_at(row, column)) return;
    out = std::string(row.substr(column, frequency_length));
}

template <std::size_t N>
void match_selection(std::string_view row, std::size_t column, std::size_t width,
                     const std::array<const char*, N>& list, int& selection) {
    // A field running past the row's end, or a text matching no entry, leaves selection as it was;
    // "USB" sets 2.
    if (column + width > row.size()) return;
    std::string_view field = row.substr(column, width);
    for (std::size_t i = 0; i < N; ++i) {
        if (field == list[i]) {
            selection = static_cast<int>(i) + 1;
            return;
        }
    }
}

template <std::size_t N>
const char* selection_text(const std::array<const char*, N>& list, int selection, const char* blank) {
    // Out-of-range selections, 0 included, print as the blank of the same width: mode 3 gives "
    // AM", mode 0 gives "   ".
    if (selection < 1 || selection > static_cast<int>(N)) return blank;
    return list[static_cast<std::size_t>(selection - 1)];
}

// Frequency texts longer than eight characters are cut by the format; a
// shorter one is padded on the left, exactly as the row format does it.
std::string field_text(std::string_view text) {
    return std::string(text.substr(0, frequency_length));
}

template <typename... Args>
std::string format_row(const char* format, Args... args) {
    char buffer[64];
    // snprintf returns the length it wanted; a longer row is cut to the 63 characters that fit,
    // and an encoding error gives an empty row.
    int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length < 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length)
                                                                                  : sizeof buffer - 1);
}

void split_row(std::string_view row, row_columns columns, std::string& rev_frq, std::string& send_frq,
               int& mode_select, int& power_select) {
    // Each field is written only when found, so a missing one leaves the caller's value unchanged.
    copy_frequency(row, columns.rev, rev_frq);
    copy_frequency(row, columns.send, send_frq);
    match_selection(row, columns.mode, mode_length, mode_list, mode_select);
    match_selection(row, columns.power, power_length, power_list, power_select);
}

}  // namespace

std::string blank_channel_row(int number) {
    // %3.3d prints the number as three digits with leading zeros, so 7 becomes "007"; the blank
    // widths match those of the filled format.
    return format_row("  %3.3d   \xB3          \xB3          \xB3       \xB3     ", number);
}

std::string blank_call_row() {
    return "          \xB3          \xB3       \xB3     ";
}

std::string blank_band_row(int number) {
    return format_row("  %3.3d   \xB3          \xB3          ", number);
}

// A new table has nothing to undo: no step of the old one may reach it.
void new_channel_list() {
    for (int i = 0; i < channel_count; ++i) channel_list[static_cast<std::size_t>(i)] = blank_channel_row(i);
    forget_changes(table_id::channels);
    is_saved = 1;
}

// The call table is a single row, and no undo steps are dropped for it.
void new_call_list() {
    call_list[0] = blank_call_row();
    is_saved = 1;
}

void new_band_list() {
    for (int i = 0; i < band_count; ++i) band_list[static_cast<std::size_t>(i)] = blank_band_row(i);
    forget_changes(table_id::bands);
    is_saved = 1;
}

void split_channel(std::string_view channel, std::string& rev_frq, std::string& send_frq, int& mode_select,
                   int& power_select) {
    split_row(channel, channel_columns, rev_frq, send_frq, mode_select, power_select);
}

void split_call(std::string_view call, std::string& rev_frq, std::string& send_frq, int& mode_select,
                int& power_select) {
    split_row(call, call_columns, rev_frq, send_frq, mode_select, power_select);
}

void split_band(std::string_view band, std::string& rev_frq, std::string& send_frq) {
    copy_frequency(band, band_columns.rev, rev_frq);
    copy_frequency(band, band_columns.send, send_frq);
}

void merge_channel(std::string& channel, int number, std::string_view rev_frq, std::string_view send_frq,
                   int mode_select, int power_select) {
    // The number is printed from the argument, not taken from the old row.
    channel = format_row(channel_format, number, field_text(rev_frq).c_str(), field_text(send_frq).c_str(),
                         selection_text(mode_list, mode_select, "   "),
                         selection_text(power_list, power_select, "    "));
}

void merge_call(std::string& call, std::string_view rev_frq, std::string_view send_frq, int mode_select,
                int power_select) {
    call = format_row(call_format, field_text(rev_frq).c_str(), field_text(send_frq).c_str(),
                      selection_text(mode_list, mode_select, "   "), selection_text(power_list, power_select, "    "));
}

void merge_band(std::string& band, int number, std::string_view rev_frq, std::string_view send_frq) {
    band = format_row(band_format, number, field_text(rev_frq).c_str(), field_text(send_frq).c_str());
}

// Only one column is checked: a row is blank when that column holds a space or lies past its end,
// whatever the other fields hold.
bool is_blank_channel(std::string_view channel) { return !has_value_at(channel, channel_blank_column); }
bool is_blank_call(std::string_view call) { return !has_value_at(call, call_blank_column); }
bool is_blank_band(std::string_view band) { return !has_value_at(band, band_blank_column); }

namespace {

constexpr int question_row = 8;

bool slot_in_range(int number, int count) { return number >= 0 && number < count; }

// Replaces a row with its blank form once the user agrees.
void blank_row(std::string& row, bool (*is_blank)(std::string_view), std::string blank) {
    // An already blank row is left as it is without asking; a refusal also leaves both the row and
    // is_saved unchanged.
    if (is_blank(row)) return;
    if (!confirmation_panel(question_row, blank_channel_question)) return;
    row = std::move(blank);
    is_saved = 0;
}

}  // namespace

void blank_channel(int number) {
    if (!slot_in_range(number, channel_count)) return;
    // The copy is taken before the question, and note_change receives it whether or not the user
    // agreed.
    const table_copy before = rows_of(table_id::channels);
    blank_row(channel_list[static_cast<std::size_t>(number)], is_blank_channel, blank_channel_row(number));
    note_change(table_id::channels, number, before);
}

// The call row uses the channel question and records no undo step.
void blank_call() { blank_row(call_list[0], is_blank_call, blank_call_row()); }

void blank_band(int number) {
    if (!slot_in_range(number, band_count)) return;
    const table_copy before = rows_of(table_id::bands);
    blank_row(band_list[static_cast<std::size_t>(number)], is_blank_band, blank_band_row(number));
    note_change(table_id::bands, number, before);
}

namespace {
template <std::size_t N>
int is_blank_list(const std::array<std::string, N>& list, bool (*is_blank)(std::string_view)) {
    for (const std::string& row : list) {
        if (!is_blank(row)) return 0;
    }
    return 1;
}
}  // namespace

int is_blank_channel_list() { return is_blank_list(channel_list, is_blank_channel); }
int is_blank_call_list() { return is_blank_list(call_list, is_blank_call); }
int is_blank_band_list() { return is_blank_list(band_list, is_blank_band); }

}  // namespace eep
