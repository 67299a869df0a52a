// The channel table text file: a magic line "QM-358" and three sections (call
// channel, send ranges, memory channels), each opened by a header line.
// One writer and one strict, all-or-nothing reader.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace eep {

// Current table file name; "UNTITLED" until a file is opened or saved.
extern std::string filename;

inline constexpr const char* not_a_table_file = "File Is Not A QM-358 EEP Type File";
inline constexpr const char* cannot_open_for_output = "Cannot Open File For Output";
inline constexpr const char* write_failed = "Write Failed; File Not Changed";

// The file text of the current tables: CR LF line ends, blank rows left out.
std::string format_table_file();

// Writes the tables to the host file at path without ever leaving a partial
// file, and sets is_saved to 1 when it did; a failure changes nothing.
save_outcome save_table_file(const std::string& path);

// The error panel's message for a save that failed: cannot_open_for_output
// when the file could not be made or opened, else write_failed.
const char* save_failure_message(const save_outcome& saved);

// Saves to `filename`. Returns 1 on success, 0 on failure; the failure's
// message is left in save_message.
int save_it();
extern std::string save_message;

// Splits file contents into lines the way the reader sees them: carriage
// returns dropped, a Ctrl-Z ends the data, at most 79 characters a line.
class table_file_lines {
public:
    explicit table_file_lines(std::string_view contents);
    // The next line without its line end; false at the end of the data.
    bool next(std::string& line);

private:
    std::string data_;
    std::size_t position_ = 0;
};

// Lines 1 and 2: returns 1 when both exist and line 1 begins with "QM-358".
int parse_header(table_file_lines& fp);

// Reads the tables from file contents. The tables are reset to blank first.
// Returns "" on success, else the diagnostic exactly as the error panel shows
// it ("Bad MODE; Line 9"); on a fault all three tables are blank again.
std::string read_table_file(std::string_view contents);

// Shows a diagnostic pattern with its line number in the error panel.
void diagnostic_error(const char* msg, int value);

// Formats a diagnostic pattern with its line number, as the error panel
// shows it.
std::string format_diagnostic(const char* msg, int value);

}  // namespace eep
