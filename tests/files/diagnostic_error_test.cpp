#include <gtest/gtest.h>

#include "cua/screen.h"
#include "support/screen_text.h"
#include "files/table_file.h"
#include "platform/keyboard.h"

namespace eep::test {
namespace {

class photographing_keyboard : public scripted_keyboard {
public:
    using scripted_keyboard::scripted_keyboard;
    key_code read_key() override {
        message_row = screen_row_text(10);
        return scripted_keyboard::read_key();
    }
    std::string message_row;
};

TEST(DiagnosticError, ShowsTheMessageWithItsLineNumber) {
    init_tcua(0, 0);
    exploding_boxes = 0;
    beep_errors = 0;
    photographing_keyboard keys{key::enter};
    set_keyboard(&keys);
    diagnostic_error("Bad MODE; Line %d", 9);
    set_keyboard(nullptr);
    EXPECT_NE(keys.message_row.find("Bad MODE; Line 9"), std::string::npos);
    EXPECT_EQ(keys.remaining(), 0u);
}

}  // namespace
}  // namespace eep::test
