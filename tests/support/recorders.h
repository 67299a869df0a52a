// Test doubles that remember what the program did: the tones it sounded and
// what the screen looked like each time it waited for a key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cua/screen.h"
#include "support/screen_text.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/video.h"

namespace eep::test {

struct sound_event {
    char kind;  // 't' tone, 's' silence, 'd' delay
    unsigned value;
    bool operator==(const sound_event&) const = default;
};

class recording_sound : public sound_device {
public:
    void tone(unsigned hertz) override { events.push_back({'t', hertz}); }
    void silence() override { events.push_back({'s', 0}); }
    void delay(unsigned milliseconds) override { events.push_back({'d', milliseconds}); }
    std::vector<sound_event> events;
};

// What the screen looked like while the program waited for a key.
struct frame {
    screen_cells cells;
    cursor_state cursor;
};

// Keeps every frame, for tests that follow a panel key by key.
class recording_keyboard : public scripted_keyboard {
public:
    using scripted_keyboard::scripted_keyboard;
    key_code read_key() override {
        frames.push_back({video_buffer, video_cursor});
        return scripted_keyboard::read_key();
    }
    // True when some frame showed the text.
    bool showed(std::string_view text) const {
        for (const frame& f : frames)
            if (shows(f.cells, text)) return true;
        return false;
    }
    std::vector<frame> frames;
};

// Keeps the latest screen only: its rows as text, its cells and the cursor
// shape.
class camera_keyboard : public scripted_keyboard {
public:
    using scripted_keyboard::scripted_keyboard;
    key_code read_key() override {
        rows.clear();
        for (int y = 0; y < screen_rows; ++y) rows.push_back(screen_row_text(y));
        cells = video_buffer;
        cursor = my_getcursor();
        return scripted_keyboard::read_key();
    }
    std::vector<std::string> rows;
    screen_cells cells{};
    unsigned cursor = 0;
};

}  // namespace eep::test
