// Speaker tone, silence and pauses. Without a device (the headless platform)
// they do nothing and never sleep; tests install a recorder to see them.
#pragma once

namespace eep {

class sound_device {
public:
    virtual ~sound_device() = default;
    virtual void tone(unsigned hertz) = 0;
    virtual void silence() = 0;
    virtual void delay(unsigned milliseconds) = 0;
};

sound_device* set_sound(sound_device* device);

// Each presents the screen first: the program waits here.
void sound_tone(unsigned hertz);
void sound_silence();
void delay_ms(unsigned milliseconds);

}  // namespace eep
