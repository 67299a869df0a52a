// Writing the tables to the radio and reading them back.
#pragma once

namespace eep {

void write_all();
void read_all();

}  // namespace eep
