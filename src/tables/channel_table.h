// The three channel tables of the QM-358 as fixed-width text rows, and the
// operations that build, take apart and test those rows.
//
// Rows are byte strings in code page 437; the column bar is byte 0xB3.
// A row is blank exactly when the first character of its first frequency
// column is a space.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace eep {

inline constexpr int channel_count = 100;
inline constexpr int call_count = 1;
inline constexpr int band_count = 10;

// The single vertical line of the screen character set, between columns.
inline constexpr char column_bar = '\xB3';

// Width of a filled row; the blank send-range template is one longer.
inline constexpr std::size_t channel_row_length = 44;
inline constexpr std::size_t call_row_length = 35;
inline constexpr std::size_t band_row_length = 29;
inline constexpr std::size_t blank_band_row_length = 30;

// Where the fields of each row kind begin, and their widths.
struct row_columns {
    std::size_t rev;
    std::size_t send;
    std::size_t mode;
    std::size_t power;
};
inline constexpr row_columns channel_columns{10, 21, 32, 40};
inline constexpr row_columns call_columns{1, 12, 23, 31};
inline constexpr row_columns band_columns{10, 21, 0, 0};  // low and high edge only
inline constexpr std::size_t frequency_length = 8;
inline constexpr std::size_t mode_length = 3;
inline constexpr std::size_t power_length = 4;

// Column where each row's first frequency begins: its blank test.
inline constexpr std::size_t channel_blank_column = 10;
inline constexpr std::size_t call_blank_column = 1;
inline constexpr std::size_t band_blank_column = 10;

extern std::array<std::string, channel_count> channel_list;
extern std::array<std::string, call_count> call_list;
extern std::array<std::string, band_count> band_list;

// Selections are 1-based positions in these lists.
extern const std::array<const char*, 3> mode_list;   // "LSB", "USB", " AM"
extern const std::array<const char*, 2> power_list;  // "HIGH", " LOW"

// 1 = nothing to save, 0 = the tables hold unsaved changes.
extern int is_saved;

void new_channel_list();
void new_call_list();
void new_band_list();

// Blank rows exactly as the table constructors make them.
std::string blank_channel_row(int number);
std::string blank_call_row();
std::string blank_band_row(int number);

// Take a row apart. Outputs are written only where the row holds a value, so
// callers fill them with defaults first.
void split_channel(std::string_view channel, std::string& rev_frq, std::string& send_frq,
                   int& mode_select, int& power_select);
void split_call(std::string_view call, std::string& rev_frq, std::string& send_frq,
                int& mode_select, int& power_select);
void split_band(std::string_view band, std::string& rev_frq, std::string& send_frq);

// Build a filled row from canonical frequency texts and 1-based selections.
// A selection outside its list gives blanks of the column's width.
void merge_channel(std::string& channel, int number, std::string_view rev_frq,
                   std::string_view send_frq, int mode_select, int power_select);
void merge_call(std::string& call, std::string_view rev_frq, std::string_view send_frq,
                int mode_select, int power_select);
void merge_band(std::string& band, int number, std::string_view rev_frq, std::string_view send_frq);

inline constexpr const char* blank_channel_question = "Blank Channel?";

// Blank one row after asking "Blank Channel?"; nothing is asked when the row
// is blank already. A Yes clears the row (keeping its number) and marks the
// tables unsaved.
void blank_channel(int number);
void blank_call();
void blank_band(int number);

bool is_blank_channel(std::string_view channel);
bool is_blank_call(std::string_view call);
bool is_blank_band(std::string_view band);

int is_blank_channel_list();
int is_blank_call_list();
int is_blank_band_list();

}  // namespace eep
