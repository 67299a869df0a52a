// Every module's state as a freshly started program has it. The tests of a
// test program share one process: a test that starts from this state and
// leaves it behind sees nothing another test did, whatever their order.
//
// The state is reset layer by layer, as the libraries are built: each
// function resets its layer and every layer below it, and a test uses the
// one its test program links (reset_program_state needs the whole program).
#pragma once

#include <gtest/gtest.h>

#include "app/main_screen.h"
#include "app/options.h"
#include "cua/dialog.h"
#include "cua/help_hook.h"
#include "cua/screen.h"
#include "files/open_save.h"
#include "files/table_file.h"
#include "help/help.h"
#include "help/misc_help.h"
#include "platform/dos_fs.h"
#include "platform/file_io.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/serial_driver.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "radio/headless_transfer.h"
#include "radio/serial_link.h"
#include "radio/transfer.h"
#include "tables/channel_table.h"
#include "tables/rearrange.h"
#include "tables/undo.h"

namespace eep::test {

// No keyboard, sound or display, the system's serial driver, no critical
// error handler, rescue hook or quit note, no failure injected, the screen
// and cursor as at start. The drives are the environment's: a test that
// mounts one (dos_tree.h) reads them again itself.
inline void reset_platform_state() {
    set_keyboard(nullptr);
    set_sound(nullptr);
    set_display(nullptr);
    set_serial_driver(nullptr);
    set_critical_error_handler(nullptr);
    set_rescue_hook(nullptr);
    set_quit_note(nullptr);
    inject_write_failure(0);
    inject_while_writing(nullptr);
    dos_inject_device_error(0);
    video_buffer.fill(screen_element{});
    video_cursor = cursor_state{};
}

// The toolkit started on a colour adapter with its settings at their
// defaults, no dialog open, no critical key list and no help hook; and the
// platform.
inline void reset_toolkit_state() {
    reset_platform_state();
    init_tcua(0, 1);
    default_insert_mode = 1;
    insert_status = 1;
    exploding_boxes = 1;
    beep_errors = 1;
    immediate_dirs = 1;
    dialog_level = 0;
    clear_critical_key_list();
    set_help_hook(nullptr);
}

// The three tables as New leaves them: blank, and nothing unsaved.
inline void blank_tables() {
    new_channel_list();
    new_call_list();
    new_band_list();
}

// Blank tables, no undo history, empty clipboards; and the toolkit.
inline void reset_table_state() {
    reset_toolkit_state();
    blank_tables();
    forget_changes();
    clear_clipboards();
}

// The table file and its panel; and the tables.
inline void reset_file_state() {
    reset_table_state();
    filename = "UNTITLED";
    filespec = "*.*";
    filename_history = {};
    forget_table_file();
    set_open_save_hooks(nullptr, nullptr);
}

// The port and its opener, no link device and the real clock; and the
// tables.
inline void reset_radio_state() {
    reset_table_state();
    com_port = 1;
    set_port_opener(nullptr);
    set_sio_device(nullptr);
    set_wait_clock(nullptr);
}

// No links on a page and no global help definitions; and the toolkit.
inline void reset_help_state() {
    reset_toolkit_state();
    destroy_link_chain(start_link);
    start_link = end_link = nullptr;
    unload_help_global_file();
}

// Everything the program keeps: all of the above, and the positions in the
// lists.
inline void reset_program_state() {
    reset_file_state();
    reset_radio_state();
    reset_help_state();
    channel_start = channel_select = 1;
    call_start = call_select = 1;
    band_start = band_select = 1;
}

// A test that starts from the fresh state of its layer and leaves it
// behind; a fixture that sets up more calls its SetUp first.
template <void (*reset)()>
class fresh_state_test : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
};
using fresh_toolkit_test = fresh_state_test<reset_toolkit_state>;
using fresh_table_test = fresh_state_test<reset_table_state>;
using fresh_file_test = fresh_state_test<reset_file_state>;
using fresh_radio_test = fresh_state_test<reset_radio_state>;
using fresh_help_test = fresh_state_test<reset_help_state>;
using fresh_program_test = fresh_state_test<reset_program_state>;

}  // namespace eep::test
