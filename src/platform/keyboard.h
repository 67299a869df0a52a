// The keyboard as the program sees it: key codes with the scan code in the
// high byte and the character in the low byte. The device behind it is
// chosen at start-up: the terminal decoder, or a scripted queue in tests.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace eep {

using key_code = std::uint16_t;

// The key codes the program acts on: scan code in the high byte, the typed
// character (0, or 0xE0 for the grey cursor keys) in the low byte.
namespace key {
inline constexpr key_code enter = 0x1C0D;
inline constexpr key_code keypad_enter = 0xE00D;
inline constexpr key_code esc = 0x011B;
inline constexpr key_code tab = 0x0F09;
inline constexpr key_code shift_tab = 0x0F00;
inline constexpr key_code backspace = 0x0E08;
inline constexpr key_code ctrl_backspace = 0x0E7F;
inline constexpr key_code space = 0x3920;
inline constexpr key_code f1 = 0x3B00;
inline constexpr key_code f2 = 0x3C00;
inline constexpr key_code f3 = 0x3D00;
inline constexpr key_code f4 = 0x3E00;
inline constexpr key_code f5 = 0x3F00;
inline constexpr key_code f6 = 0x4000;
inline constexpr key_code f7 = 0x4100;
inline constexpr key_code f8 = 0x4200;
inline constexpr key_code f9 = 0x4300;
inline constexpr key_code f10 = 0x4400;
inline constexpr key_code up = 0x4800;
inline constexpr key_code down = 0x5000;
inline constexpr key_code left = 0x4B00;
inline constexpr key_code right = 0x4D00;
inline constexpr key_code home = 0x4700;
inline constexpr key_code end = 0x4F00;
inline constexpr key_code pgup = 0x4900;
inline constexpr key_code pgdn = 0x5100;
inline constexpr key_code insert = 0x5200;
inline constexpr key_code del = 0x5300;
// The grey-key and keypad forms that mean the same keys.
inline constexpr key_code grey_up = 0x48E0;
inline constexpr key_code grey_down = 0x50E0;
inline constexpr key_code grey_left = 0x4BE0;
inline constexpr key_code grey_right = 0x4DE0;
inline constexpr key_code grey_home = 0x47E0;
inline constexpr key_code grey_end = 0x4FE0;
inline constexpr key_code grey_pgup = 0x49E0;
inline constexpr key_code grey_pgdn = 0x51E0;
inline constexpr key_code keypad_insert = 0x5230;
inline constexpr key_code keypad_del = 0x532E;
}  // namespace key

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
