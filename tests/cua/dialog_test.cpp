/*
 * Tests the dialog layer on a simulated text screen. create_dialog draws a framed, shadowed window
 * and raises dialog_level. remove_dialog puts back the screen, cursor, row 24 and the critical key
 * list in force before it. The put, center and printf helpers place text relative to the frame.
 * DialogTest's SetUp gives each test a known state: distinct menu colours, a dotted screen, a
 * marked row 24, a set cursor shape and position, and a sound_log that records speaker calls.
 * Later sections cover key-list copying, the is_member and find_prefix lookups, and
 * tcua_assertfail, whose program end is turned into a thrown program_ended so the screen can be
 * inspected afterwards.
 */
#include "cua/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/sound.h"
#include "support/fresh_state.h"
#include "support/screen_text.h"

namespace eep::test {
namespace {

// Distinct colours for the names a dialog uses; in the real palette border
// and text are both black on grey and a mix-up would not show.
constexpr std::uint8_t border = 0x1E;
constexpr std::uint8_t highlight = 0x2F;
constexpr std::uint8_t text_colour = 0x30;
constexpr std::uint8_t bold = 0x4E;
// SetUp never assigns this to color_data, so it is checked as the attribute the dialog code itself
// writes into shadowed cells.
constexpr std::uint8_t shadow = 0x08;

// No insert-state shape in these tests (0x0607, 0x0007, 0x0B0C, 0x000C) equals this, so a test can
// tell that the application's own cursor came back.
constexpr unsigned application_cursor = 0x0D0E;

// Three keys for the outer dialog and one for the inner, so keys_in_force shows which list is in
// force after nesting.
const key_code outer_keys[] = {key::enter, key::esc, key::tab};
const key_code inner_keys[] = {key::f1};

// Every speaker call and pause, in order.
class sound_log : public sound_device {
public:
    // Events are kept as text so that a whole sequence, such as four beeps, can be compared with
    // one vector equality.
    void tone(unsigned hertz) override { events.push_back("tone " + std::to_string(hertz)); }
    void silence() override { events.push_back("silence"); }
    void delay(unsigned milliseconds) override { events.push_back("delay " + std::to_string(milliseconds)); }
    std::vector<std::string> events;
};

class DialogTest : public fresh_toolkit_test {
protected:
    // The base SetUp runs first. With exploding_boxes at 0, dialogs open without delays. The '.'
    // fill makes untouched cells and shadowed characters visible. Row 24, the cursor shape and the
    // position are set last, so the restoration by remove_dialog can be checked against them.
    void SetUp() override {
        fresh_toolkit_test::SetUp();
        color_data.menu_border_color = border;
        color_data.menu_highlight_color = highlight;
        color_data.menu_text_color = text_colour;
        color_data.menu_bold_color = bold;
        exploding_boxes = 0;
        clear_screen('.', 0x07);
        put_text(24, 0, "application line", 0x07, 0x07);
        my_setcursor(application_cursor);
        my_gotoyx(2, 3);
        set_sound(&sound);
    }
    std::vector<key_code> keys_in_force() const {
        // A null list means no keys are in force; it yields an empty vector rather than a read
        // through the null pointer.
        if (critical_key_list == nullptr) return {};
        return std::vector<key_code>(critical_key_list, critical_key_list + critical_key_count);
    }

    sound_log sound;
};

// ---- Opening and closing ----

TEST_F(DialogTest, DialogHasARaisedFrameCentredTitleAndShadow) {
    // Frame rows 3 to 7, columns 10 to 29. The bars mark E for highlighting and are not drawn, so
    // the four-letter title starts at 10 + (20 - 4) / 2 = 18.
    Dialog dialog = create_dialog(3, 10, 5, 20, "|E|dit", outer_keys, 3);
    EXPECT_EQ(text(3, 10, 23), cp437("┌───────Edit───────╖..."));
    EXPECT_EQ(text(4, 10, 23), cp437("│                  ║..."));
    EXPECT_EQ(text(7, 10, 23), cp437("╘══════════════════╝..."));
    EXPECT_EQ(text(8, 10, 23), "......................."); // the shadow keeps the characters
    EXPECT_EQ(screen_attr(3, 18), highlight);
    EXPECT_EQ(screen_attr(3, 19), border);
    EXPECT_EQ(screen_attr(3, 10), border);
    EXPECT_EQ(screen_attr(4, 11), text_colour);
    // Column 30 is just right of the frame, which ends at column 29.
    EXPECT_EQ(screen_attr(4, 30), shadow);
    EXPECT_EQ(screen_attr(8, 12), shadow);
    // Row 8 is below the frame bottom. Its shadow starts at column 12, so column 11 keeps the
    // screen's own 0x07.
    EXPECT_EQ(screen_attr(8, 11), 0x07);
    remove_dialog(dialog);
}

// The final frame looks the same either way, so the recorded delays are the only trace of the
// animation.
TEST_F(DialogTest, ExplodingBoxesOptionChoosesTheAnimation) {
    Dialog still = create_dialog(3, 10, 10, 60, "", outer_keys, 3);
    remove_dialog(still);
    EXPECT_TRUE(sound.events.empty());

    exploding_boxes = 1;
    Dialog growing = create_dialog(3, 10, 10, 60, "", outer_keys, 3);
    remove_dialog(growing);
    EXPECT_EQ(sound.events, (std::vector<std::string>{"delay 10", "delay 10", "delay 10"}));
}

// Opening the outermost dialog forces insert_status to default_insert_mode, whatever it was
// before. The cursor shape then depends on the adapter given to init_tcua: adapter 0 gives 0x0607
// for insert and 0x0007 for overwrite, and adapter 1 gives 0x0B0C and 0x000C.
TEST_F(DialogTest, OutermostDialogSetsTheInsertStateAndItsCursor) {
    struct Case {
        int adapter;
        int default_mode;
        int insert_before;
        unsigned cursor;
    };
    const Case cases[] = {
        {0, 1, 0, 0x0607},  // the default wins over a leftover state
        {0, 0, 1, 0x0007},
        {1, 1, 0, 0x0B0C},
        {1, 0, 1, 0x000C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "adapter " << c.adapter << " default " << c.default_mode);
        // The toolkit is re-initialised per case for its adapter. dialog_level is expected back at
        // 1 each time because the previous case removed its dialog.
        init_tcua(c.adapter, 1);
        default_insert_mode = c.default_mode;
        insert_status = c.insert_before;
        Dialog dialog = create_dialog(3, 10, 5, 20, "", outer_keys, 3);
        EXPECT_EQ(insert_status, c.default_mode);
        EXPECT_EQ(my_getcursor(), c.cursor);
        EXPECT_EQ(dialog_level, 1);
        remove_dialog(dialog);
        EXPECT_EQ(my_getcursor(), application_cursor);
    }
}

// Each dialog saves and restores its own screen area, key list, cursor and row 24, so removal must
// unwind in reverse order of creation.
TEST_F(DialogTest, NestedDialogsUnwindKeysCursorRow24AndScreen) {
    const screen_cells before = video_buffer;

    Dialog outer = create_dialog(3, 10, 10, 60, "Outer", outer_keys, 3);
    // Changing the caller's array after the call must not change the keys in force.
    EXPECT_NE(critical_key_list, outer_keys);  // a copy: the caller's array stays the caller's
    put_text(24, 0, "outer summary   ", 0x07, 0x07);
    my_gotoyx(5, 12);
    const screen_cells outer_screen = video_buffer;

    Dialog inner = create_dialog(6, 20, 5, 30, "Inner", inner_keys, 1);
    EXPECT_EQ(dialog_level, 2);
    EXPECT_EQ(keys_in_force(), (std::vector<key_code>{key::f1}));
    put_text(24, 0, "inner summary   ", 0x07, 0x07);
    insert_status = 0;  // a text field switched to overwrite
    my_gotoyx(7, 21);
    remove_dialog(inner);

    EXPECT_EQ(dialog_level, 1);
    EXPECT_EQ(keys_in_force(), (std::vector<key_code>{key::enter, key::esc, key::tab}));
    // The inner dialog's overwrite state survives its removal, so the outer dialog gets the
    // overwrite shape 0x0007 rather than its own earlier shape.
    EXPECT_EQ(my_getcursor(), 0x0007u);  // the insert state carries over
    EXPECT_EQ(my_wherey(), 5);
    EXPECT_EQ(my_wherex(), 12);
    // The whole buffer is compared, so any leftover cell of the inner frame, its shadow or the
    // inner row-24 text would fail here.
    EXPECT_TRUE(same_screen(video_buffer, outer_screen));

    remove_dialog(outer);
    EXPECT_EQ(dialog_level, 0);
    EXPECT_EQ(critical_key_list, nullptr);
    EXPECT_EQ(critical_key_count, 0);
    EXPECT_EQ(my_getcursor(), application_cursor);
    EXPECT_EQ(my_wherey(), 2);
    EXPECT_EQ(my_wherex(), 3);
    EXPECT_EQ(text(24, 0, 16), "application line");
    EXPECT_TRUE(same_screen(video_buffer, before));

    // The next outermost dialog starts from the default again.
    Dialog next = create_dialog(3, 10, 5, 20, "", outer_keys, 3);
    EXPECT_EQ(insert_status, 1);
    remove_dialog(next);
}

// When the inner dialog closes, the cursor is reshaped from insert_status unless it was hidden
// when the inner dialog opened. A hidden cursor is never shown again by the unwinding.
TEST_F(DialogTest, InnerDialogKeepsAHiddenCursorHidden) {
    struct Case {
        unsigned shape_in_outer;
        int insert;
        unsigned after_inner;
    };
    const Case cases[] = {
        {cursor_hidden, 1, cursor_hidden},
        {0x0007, 1, 0x0607},  // a visible cursor takes the insert-state shape
        {0x0607, 0, 0x0007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape_in_outer);
        Dialog outer = create_dialog(3, 10, 10, 60, "", outer_keys, 3);
        insert_status = c.insert;
        my_setcursor(c.shape_in_outer);
        // The dialog is created and removed at once, since only the cursor shape after removal
        // matters.
        remove_dialog(create_dialog(5, 20, 5, 20, "", inner_keys, 1));
        EXPECT_EQ(my_getcursor(), c.after_inner);
        remove_dialog(outer);
    }
}

TEST_F(DialogTest, WithoutHelpLineRow24IsLeftAlone) {
    // With no help line, create_dialog allocates no row-24 save buffer and remove_dialog writes
    // nothing to row 24. The global is set back to 1 at the end because later tests rely on the
    // help line.
    is_help_line = 0;
    Dialog dialog = create_dialog(3, 10, 5, 20, "", outer_keys, 3);
    EXPECT_EQ(dialog->save_line, nullptr);
    put_text(24, 0, "written meanwhile", 0x07, 0x07);
    remove_dialog(dialog);
    EXPECT_EQ(text(24, 0, 17), "written meanwhile");
    is_help_line = 1;
}

// ---- Text in dialogs ----

TEST_F(DialogTest, TextIsPlacedRelativeToTheFrame) {
    // Relative positions add to the frame origin: row 1 is screen row 9, and column 2 is screen
    // column 21.
    Dialog dialog = create_dialog(8, 19, 7, 40, "", outer_keys, 3);
    put_dialog(dialog, 1, 2, "|N|ame");
    // Centring starts at left + (span - length) / 2, which is 1 + 17 = relative column 18, screen
    // column 37.
    center_dialog(dialog, 2, 1, 39, "Mid");  // (38 - 3) / 2 = 17
    EXPECT_EQ(printf_dialog(dialog, 3, 1, "Line %d", 42), 7);
    EXPECT_EQ(text(9, 19, 8), cp437("│ Name  "));
    EXPECT_EQ(screen_attr(9, 21), bold);
    EXPECT_EQ(screen_attr(9, 22), text_colour);
    EXPECT_EQ(text(10, 36, 5), " Mid ");
    EXPECT_EQ(text(11, 19, 9), cp437("│Line 42 "));
    remove_dialog(dialog);
}

// The span from column 1 to 39 is 38 cells. Formatted text longer than that is cut to 38
// characters before the bars are removed, while the return value is still the full formatted
// length.
TEST_F(DialogTest, PrintfCenterDialogCutsTheTextToTheSpan) {
    const std::string fifty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
    const std::string three_hundred(300, 'z');
    struct Case {
        std::string formatted;
        int returned;
        std::string shown;  // columns 20 to 57, inside the frame
    };
    const Case cases[] = {
        {fifty, 50, fifty.substr(0, 38)},
        {"|" + std::string(38, 'x') + "|", 40, std::string(37, 'x') + " "},  // the bars count in the cut
        {three_hundred, 300, std::string(38, 'z')},
        {"short", 5, std::string(16, ' ') + "short" + std::string(17, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatted.substr(0, 10));
        Dialog dialog = create_dialog(8, 19, 7, 40, "", outer_keys, 3);
        EXPECT_EQ(printf_center_dialog(dialog, 1, 1, 39, "%s", c.formatted.c_str()), c.returned);
        EXPECT_EQ(text(9, 19, 40), cp437("│") + c.shown + cp437("║"));
        remove_dialog(dialog);
    }
}

// Column -19 of a frame at column 19 is screen column 0. The 300 characters fill exactly row 9's
// 80 cells, and the call still returns the full 300.
TEST_F(DialogTest, PrintfDialogOfALongTextStaysInItsBuffer) {
    Dialog dialog = create_dialog(8, 19, 7, 40, "", outer_keys, 3);
    EXPECT_EQ(printf_dialog(dialog, 1, -19, "%s", std::string(300, 'z').c_str()), 300);
    EXPECT_EQ(screen_row_text(9), std::string(80, 'z'));
    remove_dialog(dialog);
}

// ---- Critical key lists and lookups ----

TEST_F(DialogTest, CriticalKeyListIsACopyOfTheCallers) {
    key_code keys[] = {key::enter, key::esc};
    // The list is copied at the call, so the later change to keys[0] is not seen. A count of 0
    // leaves no list at all: a null pointer and a zero count.
    set_critical_key_list(keys, 2);
    keys[0] = key::f1;
    EXPECT_EQ(keys_in_force(), (std::vector<key_code>{key::enter, key::esc}));
    clear_critical_key_list();
    EXPECT_EQ(critical_key_count, 0);

    set_critical_key_list(keys, 0);
    EXPECT_EQ(critical_key_list, nullptr);
    EXPECT_EQ(critical_key_count, 0);
}

// is_member returns the 1-based position of the first match, so enter at positions 1 and 3 gives
// 1. It looks only at the first count entries, so esc at position 2 is missed with a count of 1,
// and a null list with a count of 0 gives 0.
TEST(IsMember, GivesTheOneBasedPositionOfTheFirstMatch) {
    const key_code list[] = {key::enter, key::esc, key::enter};
    struct Case {
        key_code key;
        int count;
        int position;
    };
    const Case cases[] = {{key::enter, 3, 1}, {key::esc, 3, 2}, {key::f1, 3, 0}, {key::enter, 0, 0}, {key::esc, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(is_member(c.key, list, c.count), c.position) << c.key << " " << c.count;
    EXPECT_EQ(is_member(key::enter, nullptr, 0), 0);
}

// find_prefix returns the 1-based index of the first text that starts with the prefix, ignoring
// case. An empty prefix matches the first text, and a count of 0 matches nothing.
TEST(FindPrefix, MatchesTheBeginningIgnoringCase) {
    const std::string texts[] = {"Open", "Save", "Save As"};
    struct Case {
        const char* prefix;
        int count;
        int found;
    };
    const Case cases[] = {
        {"sa", 3, 2}, {"SAVE A", 3, 3}, {"", 3, 1}, {"", 0, 0}, {"open", 3, 1},
        {"Save As!", 3, 0},  // longer than every text
        {"ave", 3, 0},       // only the beginning counts
        {"sa", 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(find_prefix(c.prefix, texts, c.count), c.found) << c.prefix << " " << c.count;
}

// ---- The unrecoverable-error screen ----

struct program_ended {
    // Carries the exit status from throw_on_end to the catch in fail, so the test keeps running
    // after the program would have ended.
    int status;
};

[[noreturn]] void throw_on_end(int status) { throw program_ended{status}; }

class AssertFailTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The previous handler is kept so that TearDown can reinstall it.
        previous_end = set_end_handler(throw_on_end);
    }
    void TearDown() override {
        set_end_handler(previous_end);
        init_tcua(0, 1);  // takes a new reserve
        DialogTest::TearDown();
    }

    // Runs the assertion and gives the exit status it ended the program with.
    int fail(const char* banner, const char* module, int line) {
        try {
            tcua_assertfail(banner, module, line);
        } catch (const program_ended& ended) {
            return ended.status;
        }
        // Reached only if tcua_assertfail came back without calling the end handler. The 0
        // returned then also fails the status checks.
        ADD_FAILURE() << "tcua_assertfail returned";
        return 0;
    }

    end_handler previous_end = nullptr;
};

TEST_F(AssertFailTest, ShowsTheSystemMessageAndEndsTheProgram) {
    // The program must end with a non-zero status.
    EXPECT_NE(fail(library_banner, "WINDOW", 42), 0);
    // Rows 7 to 16, columns 16 to 61; the banner line is wider than the
    // window and runs over both edges.
    const std::vector<std::string> expected = {
        "..............................................",
        "...┌────────────SYSTEM MESSAGE────────────╖...",
        "...│         Unrecoverable Error          ║...",
        "..\"TAVERIN SAA/CUA Library Assertion Failed\"..",
        "...│                                      ║...",
        "...│       Module: window, Line: 42       ║...",
        "...│                                      ║...",
        "...╘══════════════════════════════════════╝...",
        "..............................................",
        "..............................................",
    };
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
        EXPECT_EQ(text(7 + i, 16, 46), cp437(expected[i])) << 7 + i;
    EXPECT_EQ(screen_attr(8, 32), border);
    EXPECT_EQ(screen_attr(9, 29), text_colour);
    EXPECT_EQ(screen_attr(9, 59), shadow);
    EXPECT_EQ(screen_attr(15, 21), shadow);
    EXPECT_EQ(my_getcursor(), cursor_hidden);
    // The reserve is released by the error screen. This is why TearDown and the per-case loop
    // below call init_tcua again before another failure.
    EXPECT_EQ(tcua_assertfail_heapspace, nullptr);
}

// The module line drops every directory and lowercases the rest. A trailing backslash leaves an
// empty name. The line is centred in 38 columns: "Module: confirm.c, Line: 7" is 26 characters, so
// it has 6 blanks on each side. The help banner is narrow enough to stay inside the frame, while
// the other two run over its edges.
TEST_F(AssertFailTest, BannerAndModuleNameLines) {
    struct Case {
        const char* banner;
        const char* module;
        int line;
        std::string banner_row;  // row 10, columns 17 to 61
        std::string module_row;  // row 12, columns 20 to 57
    };
    const Case cases[] = {
        {panel_banner, "C:\\TCUA\\STDPANEL\\CONFIRM.C", 7, "..\"Standard Panel Library Assertion Failed\"..",
         "      Module: confirm.c, Line: 7      "},
        {help_banner, "MISCHELP", 1234, "..│    \"Help System Assertion Failed\"    ║...",
         "     Module: mischelp, Line: 1234     "},
        {library_banner, "TRAILING\\", 5, ".\"TAVERIN SAA/CUA Library Assertion Failed\"..",
         "          Module: , Line: 5           "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        clear_screen('.', 0x07);
        fail(c.banner, c.module, c.line);
        EXPECT_EQ(text(10, 17, 45), cp437(c.banner_row));
        EXPECT_EQ(text(12, 20, 38), c.module_row);
        // A new reserve is needed before the next case fails again; clearing the screen alone
        // would not provide one.
        init_tcua(0, 1);
    }
}

TEST_F(AssertFailTest, BeepsFourTimesWhenErrorsBeep) {
    fail(library_banner, "WINDOW", 1);
    std::vector<std::string> beep;
    // Each beep is a 1000 Hz tone for 100 ms followed by 100 ms of silence.
    for (int i = 0; i < 4; ++i) beep.insert(beep.end(), {"tone 1000", "delay 100", "silence", "delay 100"});
    EXPECT_EQ(sound.events, beep);

    init_tcua(0, 1);
    sound.events.clear();
    // With beep_errors at 0, the same failure makes no speaker calls at all.
    beep_errors = 0;
    fail(library_banner, "WINDOW", 1);
    EXPECT_TRUE(sound.events.empty());
}

TEST_F(AssertFailTest, BeforeStartUpTheMessageGoesToTheConsole) {
    const screen_cells before = video_buffer;
    // With no screen, the message goes to stderr. The second line is indented by 21 blanks, the
    // length of "Unrecoverable Error: ", so it lines up under the banner. The module name is
    // shortened and lowercased as on screen.
    screen = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_NE(fail(help_banner, "C:\\HELP\\MISCHELP.C", 7), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unrecoverable Error: \"Help System Assertion Failed\"\n"
              "                     Module: mischelp.c, Line: 7\n");
    EXPECT_TRUE(same_screen(video_buffer, before));
    EXPECT_TRUE(sound.events.empty());
}

}  // namespace
}  // namespace eep::test
