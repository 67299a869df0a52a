// The yes/no question panel.
#pragma once

#include <string_view>

namespace eep {

// Asks question in a panel whose top line is on screen row `row`; 1 only
// when the answer is Yes. F1 shows the help chapter "CONFIRM%" + question.
int confirmation_panel(int row, std::string_view message);

}  // namespace eep
