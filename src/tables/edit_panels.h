// Editing one row of a table in a dialog panel: a memory channel, the call
// channel or a send range. On acceptance the row is rebuilt and the tables
// are marked unsaved.
#pragma once

#include <string>
#include <string_view>

namespace eep {

void edit_channel(int number);
void edit_call();
void edit_band(int number);

// The panels run on the caller's fields, changed in place; 1 when the user
// accepted (Enter), 0 when cancelled (Esc).
int channel_panel(int number, std::string& rev_frq, std::string& send_frq, int& mode_select, int& power_select);
int call_panel(std::string& rev_frq, std::string& send_frq, int& mode_select, int& power_select);
int band_panel(int number, std::string& low_edge, std::string& high_edge);

// The row for slot number built from row's fields as its edit panel builds
// one accepted unchanged; a blank row stays blank. A row moved or pasted is
// rebuilt this way, so it carries the number of its new slot.
std::string channel_row_for_slot(std::string_view row, int number);
std::string band_row_for_slot(std::string_view row, int number);

}  // namespace eep
