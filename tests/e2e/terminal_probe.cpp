// A known screen on the real terminal session, for the end-to-end test of
// the terminal backend. It paints, writes its process id to the file named
// by its argument, and then acts on keys:
//   q  stop the session and return 0      x  exit(4) without stopping it
//   e  end_program(5)                      t  throw past main (terminate)
//   w  shown, then a second of work without reading input
// Any other key is shown as "KEY xxxx" and the probe waits again.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

using namespace eep;

void put(int row, int column, std::string_view text, std::uint8_t attr) {
    for (char c : text) video_buffer[row * screen_columns + column++] = {static_cast<std::uint8_t>(c), attr};
}

void paint() {
    video_buffer.fill({' ', 0x07});
    put(0, 0, "EEP terminal probe", 0x1F);
    const std::uint8_t top[] = {0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF};
    const std::uint8_t bottom[] = {0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xD9};
    for (int i = 0; i < 6; ++i) {
        video_buffer[2 * screen_columns + 2 + i] = {top[i], 0x70};
        video_buffer[4 * screen_columns + 2 + i] = {bottom[i], 0x70};
    }
    put(3, 2, "\xB3" "BOX " "\xB3", 0x70);
    put(6, 0, "ESC:", 0x07);
    video_buffer[6 * screen_columns + 4] = {0x1B, 0x4F};
    put(8, 0, "KEY ----", 0x07);
    put(24, 0, "last row", 0x07);
    video_buffer[24 * screen_columns + 79] = {'Z', 0x0F};
    video_cursor = {8, 4, 0x0607};
}

void show_key(key_code key) {
    char text[9];
    std::snprintf(text, sizeof text, "KEY %04X", key);
    put(8, 0, text, 0x07);
}

void write_pid(const char* path) {
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", static_cast<int>(getpid()));
        std::fclose(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!start_terminal()) {
        std::fputs("terminal_probe: no terminal\n", stderr);
        return 2;
    }
    paint();
    if (argc > 1) write_pid(argv[1]);
    for (;;) {
        key_code key = read_key();
        switch (key & 0xFF) {
        case 'q': stop_terminal(); return 0;
        case 'x': std::exit(4);
        case 'e': end_program(5);
        case 't': throw std::runtime_error("probe: uncaught on purpose");
        case 'w':
            show_key(key);
            delay_ms(1000);
            break;
        default: show_key(key);
        }
    }
}
