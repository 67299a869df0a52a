// What the terminal backend sends: bytes for the first full paint, for moving
// the selection of a list by one row and for an unchanged screen, and the
// time one present takes.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "cua/dialog.h"
#include "cua/list.h"
#include "cua/screen.h"
#include "platform/keyboard.h"
#include "platform/terminal_writer.h"
#include "platform/video.h"
#include "tables/channel_table.h"

namespace eep {
namespace {

// A display that runs the real writer and keeps the size of every frame.
class measuring_display : public display_device {
public:
    explicit measuring_display(terminal_capabilities capabilities) : writer_(capabilities) {}
    void present(const screen_cells& cells, const cursor_state& cursor) override {
        frames.push_back(writer_.frame(cells, cursor).size());
    }
    bool is_monochrome() const override { return false; }
    std::vector<std::size_t> frames;

private:
    terminal_writer writer_;
};

// The main list as the program shows it: desktop, a dialog, 100 channel rows;
// the keys move the selection down by one and leave.
std::vector<std::size_t> frames_of_one_row_move() {
    measuring_display display{terminal_capabilities{}};
    display_device* previous_display = set_display(&display);
    scripted_keyboard keys{key::down, key::esc};
    keyboard_device* previous_keys = set_keyboard(&keys);

    init_tcua(0, 0);
    exploding_boxes = 0;
    clear_screen(0xB0, reverse_attribute(color_data.menu_text_color));
    new_channel_list();
    std::array<key_code, 1> key_list{key::esc};
    Dialog dialog = create_dialog(1, 1, 12, 50, "UNTITLED", key_list.data(), 1);
    int start = 1, selected = 1;
    List list = create_list(dialog, 2, 1, 9, 48, channel_list.data(), channel_count, &start, &selected, "");
    dialog_list(list);
    present_screen();  // the list as it looks after losing the focus
    present_screen();  // nothing changed since
    remove_list(list);
    remove_dialog(dialog);

    set_keyboard(previous_keys);
    set_display(previous_display);
    return display.frames;
}

void BM_TerminalBytes(benchmark::State& state) {
    std::vector<std::size_t> frames;
    for (auto _ : state) frames = frames_of_one_row_move();
    // Waits: before Down (the first paint), before Esc (the move), then two
    // presents at the end of which the second has nothing to send.
    state.counters["first_paint_bytes"] = static_cast<double>(frames.at(0));
    state.counters["one_row_move_bytes"] = static_cast<double>(frames.at(1));
    state.counters["unchanged_bytes"] = static_cast<double>(frames.at(3));
}
BENCHMARK(BM_TerminalBytes)->Iterations(1);

screen_cells patterned_screen(std::uint8_t seed) {
    screen_cells cells{};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].ch = static_cast<std::uint8_t>(0x20 + (i * 7 + seed) % 0xDF);
        cells[i].attr = static_cast<std::uint8_t>((i / 80 + seed) & 0x7F);
    }
    return cells;
}

// One present of a screen where every cell changed: the worst case.
void BM_PresentFullChange(benchmark::State& state) {
    terminal_writer writer{terminal_capabilities{}};
    const screen_cells a = patterned_screen(1), b = patterned_screen(2);
    cursor_state cursor{};
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(writer.frame(flip ? a : b, cursor));
        flip = !flip;
    }
}
BENCHMARK(BM_PresentFullChange);

// One present of an unchanged screen: the common case while waiting.
void BM_PresentUnchanged(benchmark::State& state) {
    terminal_writer writer{terminal_capabilities{}};
    const screen_cells a = patterned_screen(1);
    cursor_state cursor{};
    writer.frame(a, cursor);
    for (auto _ : state) benchmark::DoNotOptimize(writer.frame(a, cursor));
}
BENCHMARK(BM_PresentUnchanged);

}  // namespace
}  // namespace eep
