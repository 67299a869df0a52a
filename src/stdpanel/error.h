// The one-line error message panel.
#pragma once

#include <string_view>

namespace eep {

// Shows message, beeps when beep_errors is set, and waits for any key.
void error_panel(std::string_view message);

}  // namespace eep
