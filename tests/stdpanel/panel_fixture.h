// Shared by the tests of the standard panels: a fresh toolkit on the
// desktop pattern (░ on grey) with boxes that open at once and errors that
// beep, a sound that records, and a keyboard that keeps the latest screen.
#pragma once

#include <gtest/gtest.h>

#include "cua/screen.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "support/fresh_state.h"
#include "support/recorders.h"

namespace eep::test {

class panel_test : public fresh_toolkit_test {
protected:
    void SetUp() override {
        fresh_toolkit_test::SetUp();
        exploding_boxes = 0;
        beep_errors = 1;
        clear_screen(0xB0, 0x07);
        set_sound(&sound);
    }

    recording_sound sound;
    camera_keyboard keyboard;
    // What the screen looked like before the panel opened; the fixtures
    // take it once their own set-up is drawn.
    screen_cells before{};
};

}  // namespace eep::test
