#include <gtest/gtest.h>

#include "cua/screen.h"
#include "files/table_file.h"
#include "platform/keyboard.h"
#include "support/recorders.h"
#include "support/screen_text.h"

namespace eep::test {
namespace {

TEST(DiagnosticError, ShowsTheMessageWithItsLineNumber) {
    init_tcua(0, 0);
    exploding_boxes = 0;
    beep_errors = 0;
    recording_keyboard keys{key::enter};
    set_keyboard(&keys);
    diagnostic_error("Bad MODE; Line %d", 9);
    set_keyboard(nullptr);
    EXPECT_NE(row_text(keys.frames.back().cells, 10).find("Bad MODE; Line 9"), std::string::npos);
    EXPECT_EQ(keys.remaining(), 0u);
}

}  // namespace
}  // namespace eep::test
