/*
 * Holds the shared cells and cursor the toolkit draws into, plus the one installed display;
 * present_screen hands both to that display, and does nothing while none is installed.
 */
#include "platform/video.h"

namespace eep {

screen_cells video_buffer{};
cursor_state video_cursor{};

namespace {
display_device* current_display = nullptr;
}

display_device* set_display(display_device* device) {
    display_device* previous = current_display;
    current_display = device;
    return previous;
}

void present_screen() {
    if (current_display != nullptr) current_display->present(video_buffer, video_cursor);
}

// Without a display this answers false, so a headless run is treated as colour.
bool display_is_monochrome() { return current_display != nullptr && current_display->is_monochrome(); }

}  // namespace eep
