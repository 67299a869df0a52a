// Blanking rows and validating typed frequencies: the table operations that
// ask the user or show a message.
#include <gtest/gtest.h>

#include <string>

#include "cua/screen.h"
#include "platform/keyboard.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/recorders.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"
#include "tables/frequency.h"

namespace eep::test {
namespace {

// Fills channel 5, call 0 and band 3 so that each blank operation has a row to clear. Sets
// is_saved to 1 so a test can see whether an operation clears it.
class Interactive : public fresh_table_test {
protected:
    void SetUp() override {
        fresh_table_test::SetUp();
        // Both counters are reset before each test.
        exploding_boxes = 0;
        beep_errors = 0;
        merge_channel(channel_list[5], 5, "007.1000", "007.1000", 2, 2);
        merge_call(call_list[0], "014.2000", "014.2000", 1, 1);
        merge_band(band_list[3], 3, "001.8000", "002.0000");
        is_saved = 1;
    }
    void script(std::initializer_list<key_code> keys) {
        // Replaces the keyboard with one that plays back exactly these keys and records each
        // screen frame. keyboard.frames then holds what the user was shown.
        keyboard = recording_keyboard(keys);
        set_keyboard(&keyboard);
    }
    recording_keyboard keyboard;
};

TEST_F(Interactive, BlankingAsksAndClearsOnlyOnYes) {
    struct case_ {
        const char* name;
        void (*blank)();
        std::string* row;
        std::string blank_form;
    };
    const case_ cases[] = {
        {"channel", [] { blank_channel(5); }, &channel_list[5], blank_channel_row(5)},
        {"call", [] { blank_call(); }, &call_list[0], blank_call_row()},
        {"band", [] { blank_band(3); }, &band_list[3], blank_band_row(3)},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        std::string filled = *c.row;

        // Alt-N declines the prompt, so the row and the saved flag must stay as they were.
        script({alt('n')});
        c.blank();
        EXPECT_EQ(*c.row, filled);
        EXPECT_EQ(is_saved, 1);
        // The call and band rows expect this same prompt text as the channel row.
        EXPECT_TRUE(shows(keyboard.frames.at(0).cells, "Blank Channel?"));

        script({alt('y')});
        c.blank();
        EXPECT_EQ(*c.row, c.blank_form);
        EXPECT_EQ(is_saved, 0);

        // Already blank: nothing is asked (the empty script would throw).
        is_saved = 1;
        script({});
        c.blank();
        EXPECT_EQ(is_saved, 1);
    }
}

TEST_F(Interactive, ValidationGivesCanonicalTextOrTheMessage) {
    std::string formatted = "untouched";
    script({});
    // Only the receive text is checked here, so the "rubbish" send text never causes a failure.
    EXPECT_EQ(validate_rev_frq("7.1", "rubbish", formatted), 1);
    EXPECT_EQ(formatted, "007.1000");
    EXPECT_EQ(validate_send_frq("7.1", "12.5", formatted), 1);
    EXPECT_EQ(formatted, "012.5000");

    // Each pair has one bad text, a comma in the first and 1000 in the second. Both make
    // validate_send_frq show frequency_error, and a single Esc dismisses it. A count of 0
    // remaining keys shows that exactly one key was read.
    for (auto [rev, send] : {std::pair{"7,1", "7.1"}, std::pair{"7.1", "1000"}}) {
        SCOPED_TRACE(std::string(rev) + " / " + send);
        formatted = "untouched";
        script({key::esc});
        EXPECT_EQ(validate_send_frq(rev, send, formatted), 0);
        EXPECT_EQ(formatted, "untouched");
        EXPECT_TRUE(shows(keyboard.frames.at(0).cells, frequency_error));
        EXPECT_EQ(keyboard.remaining(), 0u);
    }
}

TEST_F(Interactive, BadReceiveTextStopsBeforeTheSendText) {
    std::string formatted;
    send_fmhz = 42;
    // Enter is the only scripted key, for the message about the bad receive text.
    script({key::enter});
    EXPECT_EQ(validate_send_frq("x", "7.1", formatted), 0);
    // The receive text is converted first, and a failure returns before send_fmhz is touched.
    EXPECT_EQ(send_fmhz, 42u) << "the send text is not converted";
}

}  // namespace
}  // namespace eep::test
