// The keyboard as the program sees it: key codes with the scan code in the
// high byte and the character in the low byte. The device behind it is
// chosen at start-up: the terminal decoder, or a scripted queue in tests.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace eep {

using key_code = std::uint16_t;

class keyboard_device {
public:
    virtual ~keyboard_device() = default;
    // True when a key is waiting; never blocks.
    virtual bool key_waiting() = 0;
    // Waits for a key and removes it.
    virtual key_code read_key() = 0;
};

// Installs the device used by key_waiting and read_key; returns the one it
// replaces. A null device has no keys.
keyboard_device* set_keyboard(keyboard_device* device);

bool key_waiting();
key_code read_key();

// Headless keyboard for tests: keys come from a script. Reading past the end
// of the script throws, so a test that expects more keys than it gave fails
// instead of blocking.
class scripted_keyboard : public keyboard_device {
public:
    scripted_keyboard() = default;
    scripted_keyboard(std::initializer_list<key_code> keys) : keys_(keys) {}

    void push(key_code key) { keys_.push_back(key); }
    std::size_t remaining() const { return keys_.size(); }

    bool key_waiting() override { return !keys_.empty(); }
    key_code read_key() override;

private:
    std::deque<key_code> keys_;
};

}  // namespace eep
