/*
 * Checks how terminal capabilities come from a terminal_environment, and which locale variable
 * environment_of_process reads. capabilities_for runs over a table of TERM, COLORTERM, NO_COLOR,
 * locale and tmux inputs, and each result's UTF-8, colour, cursor-style and alternate-screen flags
 * is compared with the expected values. The locale test sets LC_ALL, LC_CTYPE and LANG through a
 * fixture that puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal_writer.h"
#include "support/scratch.h"

namespace eep {
namespace {

struct environment_case {
    terminal_environment environment;
    bool utf8;
    colour_mode colours;
    bool cursor_styles;
    bool alternate_screen;
};

constexpr auto c16 = colour_mode::colours16;
constexpr auto c8 = colour_mode::colours8;
constexpr auto mono = colour_mode::monochrome;

TEST(TerminalEnvironment, CapabilitiesFollowTermLocaleAndNoColor) {
    // In this table a locale counts as UTF-8 whether it is spelled UTF-8 or utf8. A non-empty
    // NO_COLOR or a -mono TERM forces monochrome. The linux console gets eight colours, no cursor
    // styles and no alternate screen, unless its TERM or a truecolor COLORTERM raises it to
    // sixteen colours. Plain screen gets cursor styles only when running inside tmux.
    const environment_case table[] = {
        // term, colorterm, no_color, locale, in_tmux
        {{"xterm-256color", "", "", "en_US.UTF-8"}, true, c16, true, true},
        {{"xterm", "", "", "C.utf8"}, true, c16, true, true},
        {{"xterm", "", "", "de_DE.ISO-8859-1"}, false, c16, true, true},
        {{"xterm", "", "", ""}, false, c16, true, true},
        {{"xterm", "", "1", "C.UTF-8"}, true, mono, true, true},
        {{"xterm-mono", "", "", "C.UTF-8"}, true, mono, true, true},
        {{"linux", "", "", "C.UTF-8"}, true, c8, false, false},
        {{"linux", "", "", "POSIX"}, false, c8, false, false},
        {{"linux-16color", "", "", "C.UTF-8"}, true, c16, false, false},
        {{"screen", "", "", "C.UTF-8"}, true, c16, false, true},
        {{"screen", "", "", "C.UTF-8", true}, true, c16, true, true},
        {{"screen.xterm-256color", "", "", "C.UTF-8"}, true, c16, false, true},
        {{"tmux-256color", "", "", "C.UTF-8"}, true, c16, true, true},
        {{"rxvt-unicode-256color", "", "", "C.UTF-8"}, true, c16, true, true},
        {{"rxvt", "", "", "C.UTF-8"}, true, c16, false, true},
        {{"vt100", "", "", "C"}, false, mono, false, true},
        {{"vte-256color", "", "", "C.UTF-8"}, true, c16, true, true},
        {{"dumb", "", "", "C"}, false, mono, false, false},
        {{"", "", "", "C"}, false, mono, false, false},
        {{"linux", "truecolor", "", "C"}, false, c16, false, false},
    };
    for (const environment_case& c : table) {
        SCOPED_TRACE("TERM=" + c.environment.term + " locale=" + c.environment.locale +
                     " NO_COLOR=" + c.environment.no_color);
        terminal_capabilities caps = capabilities_for(c.environment);
        EXPECT_EQ(caps.utf8, c.utf8);
        EXPECT_EQ(caps.colours, c.colours);
        EXPECT_EQ(caps.cursor_styles, c.cursor_styles);
        EXPECT_EQ(caps.alternate_screen, c.alternate_screen);
    }
}

// Sets locale variables for one test and puts the old values back.
class LocaleVariables : public testing::Test {
protected:
    // Members are built before the test body runs, so each one captures the value in force before
    // the setenv calls below.
    test::scoped_env lc_all{"LC_ALL", std::getenv("LC_ALL")};
    test::scoped_env lc_ctype{"LC_CTYPE", std::getenv("LC_CTYPE")};
    test::scoped_env lang{"LANG", std::getenv("LANG")};
};

TEST_F(LocaleVariables, LocaleComesFromTheFirstSetOfLcAllLcCtypeLang) {
    // An empty LC_ALL is skipped as if it were unset, so LC_CTYPE wins over LANG. Once LC_ALL
    // holds a value, it takes precedence over both.
    setenv("LC_ALL", "", 1);
    setenv("LC_CTYPE", "C.UTF-8", 1);
    setenv("LANG", "C", 1);
    EXPECT_EQ(environment_of_process().locale, "C.UTF-8");
    setenv("LC_ALL", "POSIX", 1);
    EXPECT_EQ(environment_of_process().locale, "POSIX");
}

}  // namespace
}  // namespace eep
