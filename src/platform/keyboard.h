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
inline constexpr key_code ctrl_c = 0x2E03;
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
// The keys that rearrange the rows of the channel and send-range lists.
// Ctrl-Up, Ctrl-Down and Ctrl-Ins are the PC's codes (0xE0 in the low byte
// from the grey keys). The PC gives Shift-Ins and Shift-Del no codes of
// their own, so these two take unused extended codes.
inline constexpr key_code ctrl_up = 0x8D00;
inline constexpr key_code ctrl_down = 0x9100;
inline constexpr key_code ctrl_insert = 0x9200;
inline constexpr key_code grey_ctrl_up = 0x8DE0;
inline constexpr key_code grey_ctrl_down = 0x91E0;
inline constexpr key_code grey_ctrl_insert = 0x92E0;
inline constexpr key_code shift_insert = 0xA700;
inline constexpr key_code shift_del = 0xA800;
inline constexpr key_code ctrl_d = 0x2004;
inline constexpr key_code ctrl_u = 0x1615;
inline constexpr key_code ctrl_v = 0x2F16;
inline constexpr key_code ctrl_x = 0x2D18;
inline constexpr key_code ctrl_y = 0x1519;
// Alt with a letter or digit: the key's scan code with no character. Buttons,
// radio sets and menus also turn a typed letter into its Alt code.
inline constexpr key_code alt_a = 0x1E00;
inline constexpr key_code alt_b = 0x3000;
inline constexpr key_code alt_c = 0x2E00;
inline constexpr key_code alt_d = 0x2000;
inline constexpr key_code alt_e = 0x1200;
inline constexpr key_code alt_f = 0x2100;
inline constexpr key_code alt_g = 0x2200;
inline constexpr key_code alt_h = 0x2300;
inline constexpr key_code alt_i = 0x1700;
inline constexpr key_code alt_j = 0x2400;
inline constexpr key_code alt_k = 0x2500;
inline constexpr key_code alt_l = 0x2600;
inline constexpr key_code alt_m = 0x3200;
inline constexpr key_code alt_n = 0x3100;
inline constexpr key_code alt_o = 0x1800;
inline constexpr key_code alt_p = 0x1900;
inline constexpr key_code alt_q = 0x1000;
inline constexpr key_code alt_r = 0x1300;
inline constexpr key_code alt_s = 0x1F00;
inline constexpr key_code alt_t = 0x1400;
inline constexpr key_code alt_u = 0x1600;
inline constexpr key_code alt_v = 0x2F00;
inline constexpr key_code alt_w = 0x1100;
inline constexpr key_code alt_x = 0x2D00;
inline constexpr key_code alt_y = 0x1500;
inline constexpr key_code alt_z = 0x2C00;
inline constexpr key_code alt_0 = 0x8100;
inline constexpr key_code alt_1 = 0x7800;
inline constexpr key_code alt_2 = 0x7900;
inline constexpr key_code alt_3 = 0x7A00;
inline constexpr key_code alt_4 = 0x7B00;
inline constexpr key_code alt_5 = 0x7C00;
inline constexpr key_code alt_6 = 0x7D00;
inline constexpr key_code alt_7 = 0x7E00;
inline constexpr key_code alt_8 = 0x7F00;
inline constexpr key_code alt_9 = 0x8000;
}  // namespace key

// A key as a device queues it: whether it came from a paste decides whether
// it survives a panel opening or closing before it is read.
struct input_key {
    key_code code = 0;
    bool pasted = false;
    bool operator==(const input_key&) const = default;
};

class keyboard_device {
public:
    virtual ~keyboard_device() = default;
    // True when a key is waiting; never blocks.
    virtual bool key_waiting() = 0;
    // Waits for a key and removes it.
    virtual key_code read_key() = 0;
    // Forgets the pasted keys not read yet, and the rest of a paste still
    // coming in; typed keys stay.
    virtual void drop_pasted_keys() {}
};

// Installs the device used by key_waiting and read_key; returns the one it
// replaces. A null device has no keys.
keyboard_device* set_keyboard(keyboard_device* device);

bool key_waiting();
key_code read_key();

// The toolkit calls this whenever a panel opens or closes: text pasted into
// one panel never types into the next, so a paste, however long, ends with
// the panel it was meant for.
void drop_pasted_keys();

// Headless keyboard for tests: keys come from a script. Reading past the end
// of the script throws, so a test that expects more keys than it gave fails
// instead of blocking.
class scripted_keyboard : public keyboard_device {
public:
    scripted_keyboard() = default;
    scripted_keyboard(std::initializer_list<key_code> keys) {
        for (key_code key : keys) push(key);
    }

    void push(key_code key) { keys_.push_back({key, false}); }
    // A key as a paste delivers it.
    void push_pasted(key_code key) { keys_.push_back({key, true}); }
    std::size_t remaining() const { return keys_.size(); }

    bool key_waiting() override { return !keys_.empty(); }
    key_code read_key() override;
    void drop_pasted_keys() override;

private:
    std::deque<input_key> keys_;
};

}  // namespace eep
