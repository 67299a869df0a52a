/*
 * Forwards tone, silence and pause requests to the installed sound device, and does nothing when
 * none is installed; tones and pauses present the screen first.
 */
#include "platform/sound.h"

#include "platform/video.h"

namespace eep {

namespace {
sound_device* current_sound = nullptr;
}

// Returns the device it replaces, so the caller can restore it.
sound_device* set_sound(sound_device* device) {
    sound_device* previous = current_sound;
    current_sound = device;
    return previous;
}

void sound_tone(unsigned hertz) {
    present_screen();
    if (current_sound != nullptr) current_sound->tone(hertz);
}

void sound_silence() {
    if (current_sound != nullptr) current_sound->silence();
}

void delay_ms(unsigned milliseconds) {
    present_screen();
    if (current_sound != nullptr) current_sound->delay(milliseconds);
}

}  // namespace eep
