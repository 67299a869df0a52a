/*
 * Passes the program's key calls to whichever device set_keyboard installed last, and gives the
 * scripted test queue its reading and its dropping of pasted keys.
 */
#include "platform/keyboard.h"

#include <stdexcept>

#include "platform/video.h"

namespace eep {

namespace {
keyboard_device* current_keyboard = nullptr;
}

keyboard_device* set_keyboard(keyboard_device* device) {
    keyboard_device* previous = current_keyboard;
    current_keyboard = device;
    return previous;
}

bool key_waiting() {
    // Both queries call present_screen first, so drawing done since the last key is shown before
    // the program checks for or waits on input.
    present_screen();
    return current_keyboard != nullptr && current_keyboard->key_waiting();
}

key_code read_key() {
    present_screen();
    if (current_keyboard == nullptr) throw std::logic_error("no keyboard installed");
    return current_keyboard->read_key();
}

void drop_pasted_keys() {
    if (current_keyboard != nullptr) current_keyboard->drop_pasted_keys();
}

key_code scripted_keyboard::read_key() {
    if (keys_.empty()) throw std::logic_error("key script exhausted");
    const key_code key = keys_.front().code;
    keys_.pop_front();
    return key;
}

void scripted_keyboard::drop_pasted_keys() {
    // Only keys marked pasted are removed; typed keys stay in their order, and keys given by push
    // or the initializer list are never removed.
    std::erase_if(keys_, [](const input_key& key) { return key.pasted; });
}

}  // namespace eep
