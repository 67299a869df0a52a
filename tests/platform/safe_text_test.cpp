#include "platform/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace eep {
namespace {

// Device names and descriptions come from outside: none of them may reach
// a terminal as a control sequence, on the screen or on a stream.
TEST(SafeText, ControlsNeverPassAndTextDoes) {
    struct text_case {
        const char* name;
        std::string text;
        std::string on_terminal;
        std::string on_screen;
    };
    const text_case cases[] = {
        {"plain", "FTDI FT232R USB UART", "FTDI FT232R USB UART", "FTDI FT232R USB UART"},
        {"escape sequence", "a\x1b]0;x\x07" "b", "a?]0;x?b", "a?]0;x?b"},
        {"line ends and delete", "a\r\n\x7f", "a???", "a???"},
        {"utf-8 c1 control", "a\xc2\x9b" "2J", "a?2J", "a?2J"},
        {"raw c1 byte", "a\x9b" "2J", "a?2J", "a?2J"},
        {"umlaut", "M\xc3\xbcller", "M\xc3\xbcller", "M\x81ller"},
        {"no glyph in code page 437", "\xe2\x82\xac", "\xe2\x82\xac", "?"},
        {"cut sequence", "a\xc3", "a?", "a?"},
        {"overlong slash", "\xc0\xaf", "??", "??"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable_on_terminal(c.text), c.on_terminal);
        EXPECT_EQ(printable_on_screen(c.text), c.on_screen);
    }
}

}  // namespace
}  // namespace eep
