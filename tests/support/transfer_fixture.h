// What the transfer tests share: a temporary EEP_HOME for the backups, the
// user at the keyboard, a known set of tables, and a fixture that puts a
// fake PGM-6 behind every port a transfer opens.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <iterator>
#include <string>
#include <vector>

#include "cua/screen.h"
#include "platform/keyboard.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "support/device_tree.h"
#include "support/fake_pgm6.h"
#include "support/fresh_state.h"
#include "support/scratch.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"

namespace eep::test {

namespace fs = std::filesystem;

inline std::string file_contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string image_bytes(const memory_image& image) {
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

struct screen_photo {
    std::vector<std::string> rows;
    screen_cells cells;
    std::uint16_t cursor_shape;
};

inline screen_photo photograph() {
    screen_photo photo{{}, video_buffer, video_cursor.shape};
    for (int y = 0; y < screen_rows; ++y) photo.rows.push_back(screen_row_text(y));
    return photo;
}

// The user: presses one key once press_when becomes true, and dismisses
// every panel that waits for a key, photographing the screen as the panel
// shows it. With record_polls, the screen is also photographed each time
// the program looks for a waiting key.
class user_keyboard : public keyboard_device {
public:
    std::function<bool()> press_when;
    bool record_polls = false;
    int keys_taken = 0;
    std::vector<screen_photo> panels;
    std::vector<screen_photo> polls;

    bool key_waiting() override {
        if (record_polls) polls.push_back(photograph());
        if (!pressed_ && press_when && press_when()) {
            pressed_ = true;
            press_when = nullptr;
        }
        return pressed_;
    }
    key_code read_key() override {
        if (pressed_) {
            pressed_ = false;
            ++keys_taken;
            return key::esc;
        }
        panels.push_back(photograph());
        return key::enter;
    }

private:
    bool pressed_ = false;
};

struct tables {
    std::array<std::string, channel_count> channels;
    std::array<std::string, call_count> call;
    std::array<std::string, band_count> bands;
    bool operator==(const tables&) const = default;
};

inline tables current_tables() { return {channel_list, call_list, band_list}; }

// Rows in every part of the image: first, middle and last channel, the call
// channel and a send range.
inline void fill_tables() {
    blank_tables();
    merge_channel(channel_list[0], 0, "007.1000", "007.1000", 2, 2);
    merge_channel(channel_list[57], 57, "145.6789", "144.0000", 3, 1);
    merge_channel(channel_list[99], 99, "029.6000", "029.7000", 1, 1);
    merge_call(call_list[0], "014.2000", "014.2500", 2, 1);
    merge_band(band_list[3], 3, "001.8000", "002.0000");
}

// Other rows, to tell a read's result from what was there before.
inline void fill_other_tables() {
    blank_tables();
    merge_channel(channel_list[12], 12, "003.5000", "003.6000", 1, 2);
}

// Every port a transfer opens is the fixture's box; the devices asked for
// are recorded.
class transfer_test : public fresh_radio_test {
protected:
    void SetUp() override {
        fresh_radio_test::SetUp();
        set_port_opener(
            [this](const std::string& device, std::unique_ptr<interruptible_serial_device>& port) {
                opened.push_back(device);
                if (open_error) return *open_error;
                port = std::make_unique<borrowed_device>(box);
                return port_outcome{};
            });
        set_keyboard(&keys);
        exploding_boxes = 0;
        beep_errors = 0;
        clear_screen(0xB0, 0x07);
        fill_tables();
    }

    temporary_home home;
    device_tree devices;  // none but those a test adds
    scoped_env com1{"EEP_COM1", "/dev/fake-com1"};
    scoped_env com2{"EEP_COM2", "/dev/fake-com2"};
    fake_pgm6 box;
    user_keyboard keys;
    std::vector<std::string> opened;
    std::optional<port_outcome> open_error;
};

}  // namespace eep::test
