// The environment variables the program reads: its own settings (EEP_HOME,
// EEP_TRACE, EEP_COM1, EEP_SERIAL_TIMEOUT_MS, EEP_DRIVE_<LETTER>...) and the
// terminal's (TERM, COLORTERM, NO_COLOR, the locale).
#pragma once

#include <string>

namespace eep {

// The value of an environment variable; empty when it is not set.
std::string environment_value(const char* name);

}  // namespace eep
