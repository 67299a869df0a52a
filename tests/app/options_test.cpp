/*
 * Tests for the COM PORT option panel and the Call Channel and Send Frq. Range list panels. Each
 * test drives a panel with scripted keys and checks the frames it drew, the screen left after it
 * closes, and the program globals it changed: com_port, is_saved, list rows and list positions.
 * The COM PORT tests also check the EEP.CFG file the panel writes. The Options fixture paints a
 * desktop for a given port and keeps it as `before`, so a test can require the panel to restore
 * the screen exactly. Table-driven tests run all their cases in one fixture instance, so each case
 * resets the file, port, tables and positions it depends on.
 */
#include "app/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_stand_in.h"
#include "app/startup.h"
#include "cua/help_hook.h"
#include "platform/file_io.h"
#include "radio/serial_link.h"
#include "support/keyloop_fixture.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;

constexpr key_code any_key = key::space;

// The stand-in viewer shows this line and takes one key.
constexpr std::string_view help_stub = help_shown;

// Binary mode returns CR and LF exactly as stored. nullopt means the file could not be opened,
// which the tests read as "nothing was written" after an earlier fs::remove.
std::optional<std::string> file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The panels over the desktop's key-hint line and STATUS port, with the
// toolkit set up as the program sets it up, and "EEP.CFG" kept in a
// directory of the test's own.
class Options : public keyloop_test {
protected:
    void SetUp() override {
        reset_program_state();
        keyloop_test::SetUp();
        is_help_line = 0;
        set_help_hook(help_stand_in);
        help_links().clear();
        set_port(1);
    }
    // Resetting again keeps ports, tables and flags that a panel changed from reaching later
    // tests.
    void TearDown() override { reset_program_state(); }

    // The desktop with this port in the STATUS box, remembered as `before`.
    void set_port(int port) {
        com_port = port;
        clear_screen(' ', background);
        display_status_line();
        update_status();
        // The snapshot is taken after the STATUS box shows the port. same_screen(video_buffer,
        // before) can hold only if the panel restored the desktop and left the port unchanged.
        before = video_buffer;
    }

    // A fresh recorder means keys and shown text from an earlier case cannot carry over;
    // remaining() then counts only this script's unread keys.
    void script(const std::vector<key_code>& keys) {
        keyboard = recording_keyboard{};
        for (key_code k : keys) keyboard.push(k);
    }

    fs::path config() const { return home / "EEP.CFG"; }

    // EEP_HOME: the tests may point it elsewhere; it is put back afterwards.
    temporary_home home_dir{"eep-options"};
    // This is declared after home_dir, so its initializer reads a directory that is already
    // constructed; swapping the two members would call path() on an unbuilt object.
    fs::path home = home_dir.path();
    screen_cells before;
};

// ---- COM PORT ----

TEST_F(Options, ComPortPanelLayout) {
    // Esc alone closes the panel after its first frame, so frames().at(0) is the panel as first
    // drawn.
    script({key::esc});
    com_port_panel();
    const frame& f = frames().at(0);
    // Row i is screen row 7 + i, starting at column 22. The nullptr rows (i = 7, 8) are skipped
    // because the buttons on row 14 are checked by their text below.
    const char* picture[] = {
        "┌────────────COM PORT─────────────╖",
        "│ Select the PGM-6 com port:      ║",
        "│                                 ║",
        "│ (*) Communication Port 1 (COM1) ║",
        "│ ( ) Communication Port 2 (COM2) ║",
        "│                                 ║",
        "│                                 ║",
        nullptr,  // the buttons, below
        nullptr,
        "╘═════════════════════════════════╝",
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        if (picture[i] == nullptr) continue;
        std::string row = cp437(picture[i]);
        // Index 3 is the '*' in "│ (*)", since each picture character takes one cell; only the
        // COM1 row is patched because the fixture starts on port 1.
        if (i == 3) row[3] = '\x07';  // the bullet of the chosen port
        EXPECT_EQ(text(f.cells, 7 + i, 22, static_cast<int>(row.size())), row);
    }
    EXPECT_EQ(text(f.cells, 14, 23, 9), "OK<ENTER>");
    EXPECT_EQ(text(f.cells, 14, 34, 11), "Cancel<ESC>");
    EXPECT_EQ(text(f.cells, 14, 47, 8), "Help<F1>");
    // The key-hint line fills row 24, so trailing blanks are part of what is compared.
    std::string hints = " F1 Help  Tab Next Field  Shift-Tab Previous Field";
    hints.resize(screen_columns, ' ');
    EXPECT_EQ(text(f.cells, 24, 0, screen_columns), hints);
    EXPECT_TRUE(same_screen(video_buffer, before));
}

TEST_F(Options, ComPortPanelKeys) {
    struct case_ {
        const char* name;
        int initial;
        std::vector<key_code> keys;
        int port;
        bool written;
        bool help;
    };
    // Example trace for "Enter on Help": Down selects COM2, Shift-Tab wraps from the set to Help,
    // Enter shows help, and any_key closes it. Tab wraps back to the set, the next Tab reaches OK,
    // and Enter accepts port 2 with the file written.
    const case_ cases[] = {
        {"Esc leaves everything", 1, {key::esc}, 1, false, false},
        {"a moved selection is dropped by Esc", 1, {key::down, key::esc}, 1, false, false},
        {"Alt-2 then Esc", 1, {alt('2'), key::esc}, 1, false, false},
        {"Alt-2 then Enter", 1, {alt('2'), key::enter}, 2, true, false},
        {"Alt-2 on a button focuses the set, where Enter accepts", 1, {key::tab, key::tab, alt('2'), key::enter}, 2,
         true, false},
        {"Alt-1 likewise", 2, {key::tab, key::tab, alt('1'), key::enter}, 1, true, false},
        {"Down in the set moves the selection", 1, {key::down, key::enter}, 2, true, false},
        {"Space in the set too", 1, {key::space, key::enter}, 2, true, false},
        {"OK without a change still writes the file", 2, {key::enter}, 2, true, false},
        {"Enter on OK accepts", 1, {key::down, key::tab, key::enter}, 2, true, false},
        {"Space on OK accepts", 1, {key::down, key::tab, key::space}, 2, true, false},
        {"Enter on Cancel cancels", 1, {key::down, key::tab, key::tab, key::enter}, 1, false, false},
        {"Esc on a button cancels", 1, {key::down, key::tab, key::esc}, 1, false, false},
        {"Enter on Help shows help and stays open", 1,
         {key::down, key::shift_tab, key::enter, any_key, key::tab, key::tab, key::enter}, 2, true, true},
        {"F1 in the set", 1, {key::f1, any_key, key::enter}, 1, true, true},
        {"Tab from Help wraps to the set", 1, {key::tab, key::tab, key::tab, key::tab, key::down, key::enter}, 2,
         true, false},
        {"Right from Help wraps to OK", 1, {key::down, key::shift_tab, key::right, key::enter}, 2, true, false},
        {"Left from OK wraps to Help", 1, {key::down, key::tab, key::left, key::enter, any_key, key::esc}, 1, false,
         true},
        {"Up from Cancel goes to OK", 1, {key::down, key::tab, key::tab, key::grey_up, key::enter}, 2, true, false},
        {"Down from OK goes to Cancel", 1, {key::down, key::tab, key::grey_down, key::enter}, 1, false, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file lets has_value() below reflect only this case's run.
        fs::remove(config());
        set_port(c.initial);
        script(c.keys);

        com_port_panel();

        // Zero means the panel read every scripted key: it neither closed early nor was left
        // waiting for more.
        EXPECT_EQ(keyboard.remaining(), 0u);
        EXPECT_EQ(com_port, c.port);
        // This reads the live screen, so it checks that the STATUS box was redrawn with the new
        // port and not only that com_port changed.
        EXPECT_EQ(text(5, 69, 4), c.port == 2 ? "COM2" : "COM1") << "STATUS box";
        EXPECT_EQ(keyboard.showed(help_stub), c.help);
        const std::optional<std::string> written = file_text(config());
        // ASSERT ends the whole test, not just this case, on a mismatch; the remaining cases are
        // not run.
        ASSERT_EQ(written.has_value(), c.written);
        if (written) {
            // For example port 2 must give exactly "Default Com Port: COM2\n", with no CR.
            EXPECT_EQ(*written, "Default Com Port: COM" + std::to_string(c.port) + "\n") << "one line, ended by LF";
        }
        // When the port changed, the STATUS box differs from `before`, so full-screen equality is
        // checked only for unchanged ports.
        if (c.port == c.initial) {
            EXPECT_TRUE(same_screen(video_buffer, before));
        }
    }
}

TEST_F(Options, ComPortFileWinsTheNextRun) {
    script({alt('2'), key::enter});
    com_port_panel();
    // A missing file becomes empty text via value_or, leaving only 1 as the fallback port the call
    // is given.
    EXPECT_EQ(com_port_from_config(file_text(config()).value_or(""), 1), 2);
}

// The port in use changes even when it cannot be kept for later runs.
TEST_F(Options, ComPortFileThatCannotBeWritten) {
    struct case_ {
        const char* name;
        void (*arrange)(const fs::path& home);
    };
    const case_ cases[] = {
        {"configuration directory cannot be made",
         [](const fs::path& home) {
             // A regular file stands where EEP_HOME's parent directory would be, so a directory
             // cannot be created under it. config() still names the old file, which must survive.
             std::ofstream(home / "plain-file") << "x";
             setenv("EEP_HOME", (home / "plain-file" / "eep").c_str(), 1);
         }},
        {"writing fails", [](const fs::path&) { inject_write_failure(EIO); }},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // CRLF line endings, written in binary mode, make any rewrite detectable even if it
        // produced the same words.
        const std::string old_file = "Default Com Port: COM1\r\n";
        std::ofstream(config(), std::ios::binary) << old_file;
        set_port(1);
        c.arrange(home);
        // any_key answers the "Cannot Save" message, so the script is fully read only if that
        // message waited for a key.
        script({alt('2'), key::enter, any_key});

        com_port_panel();

        EXPECT_EQ(keyboard.remaining(), 0u);
        // The last frame drawn is expected to be the error message.
        EXPECT_TRUE(shows(frames().back().cells, "Cannot Save Com Port Setting"));
        EXPECT_EQ(com_port, 2);
        EXPECT_EQ(text(5, 69, 4), "COM2");
        EXPECT_EQ(file_text(config()), old_file) << "the old file stays whole";
        // EEP_HOME is pointed back at the test's home before the next case arranges its own
        // failure.
        setenv("EEP_HOME", home.c_str(), 1);
    }
}

// ---- Call Channel and Send Frq. Range ----

TEST_F(Options, ListPanelLayouts) {
    struct case_ {
        void (*panel)();
        int left;
        // Row i is compared at screen row 3 + i, starting at column `left`.
        std::vector<const char*> picture;  // from row 3
    };
    const case_ cases[] = {
        {call_option, 10,
         {"┌─────────────Call Channel─────────────╖",
          "│  Recv_Frq │ Send_Frq │ MODE  │ POWER ║",
          "│►          │          │       │      │║",
          "╘══════════════════════════════════════╝"}},
        {band_option, 10,
         {"┌─────────Send Frq. Range─────────╖",
          "│ Band No │ Low_Edge │ High_Edqe  ║",
          "│►  000   │          │           │║",
          "││  001   │          │           │║",
          "││  002   │          │           │║",
          "││  003   │          │           │║",
          "││  004   │          │           │║",
          "││  005   │          │           │║",
          "││  006   │          │           │║",
          "││  007   │          │           │║",
          "││  008   │          │           │║",
          "││  009   │          │           │║",
          "╘═════════════════════════════════╝"}},
    };
    for (const case_& c : cases) {
        script({key::esc});
        c.panel();
        const frame& f = frames().at(0);
        for (std::size_t i = 0; i < c.picture.size(); ++i) {
            SCOPED_TRACE(c.picture[i]);
            const std::string row = cp437(c.picture[i]);
            EXPECT_EQ(text(f.cells, 3 + static_cast<int>(i), c.left, static_cast<int>(row.size())), row);
        }
        std::string hints = " F1 Help  Del Blank Channel  \x11\xC4\xD9 Edit  ESC Exit  ";
        hints.resize(screen_columns, ' ');
        EXPECT_EQ(text(f.cells, 24, 0, screen_columns), hints);
        EXPECT_TRUE(same_screen(video_buffer, before));
    }
}

// Gives a row non-blank content, so Del must ask for confirmation before blanking it.
void fill_call() { merge_call(call_list[0], "007.1000", "007.1200", 2, 1); }
void fill_band_3() { merge_band(band_list[3], 3, "014.0000", "014.3500"); }

TEST_F(Options, ListPanelKeys) {
    // Starting from band_select = 1, three Downs select band_list[3], the row shown as "003".
    constexpr key_code to_band_3[] = {key::down, key::down, key::down};
    auto band_keys = [&](std::initializer_list<key_code> keys) {
        std::vector<key_code> all(std::begin(to_band_3), std::end(to_band_3));
        all.insert(all.end(), keys);
        return all;
    };
    struct case_ {
        const char* name;
        void (*panel)();
        // Compared with &call_list[0] below to choose which blank column to test.
        std::string* row;
        void (*fill)();  // null: the row starts blank
        std::vector<key_code> keys;
        bool asked;
        bool blank_after;
        const char* shown;  // in some photograph, or null
    };
    const case_ cases[] = {
        {"call: Del on the blank row asks nothing", call_option, &call_list[0], nullptr, {key::del, key::esc}, false,
         true, nullptr},
        {"call: Del, Yes blanks", call_option, &call_list[0], fill_call, {key::del, typed('y'), key::esc}, true, true,
         nullptr},
        {"call: keypad Del, No keeps", call_option, &call_list[0], fill_call, {key::keypad_del, typed('n'), key::esc},
         true, false, nullptr},
        {"call: Enter edits, accepted", call_option, &call_list[0], nullptr, {key::enter, key::enter, key::esc}, false,
         false, "Recv_Frq.:"},
        {"call: Enter edits, cancelled", call_option, &call_list[0], nullptr, {key::enter, key::esc, key::esc}, false,
         true, "Recv_Frq.:"},
        {"call: F1 shows help", call_option, &call_list[0], nullptr, {key::f1, any_key, key::esc}, false, true,
         help_stub.data()},
        {"band: Del on a blank row asks nothing", band_option, &band_list[3], nullptr,
         band_keys({key::keypad_del, key::esc}), false, true, nullptr},
        {"band: Del, Yes blanks the selected row", band_option, &band_list[3], fill_band_3,
         band_keys({key::del, typed('y'), key::esc}), true, true, nullptr},
        {"band: Del, No keeps it", band_option, &band_list[3], fill_band_3, band_keys({key::del, typed('n'), key::esc}),
         true, false, nullptr},
        {"band: Enter edits the selected row", band_option, &band_list[3], nullptr,
         band_keys({key::enter, key::enter, key::esc}), false, false, "Band Number: 003"},
        {"band: F1 shows help", band_option, &band_list[3], nullptr, {key::f1, any_key, key::esc}, false, true,
         help_stub.data()},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        blank_tables();
        // Positions start at the top for every case, so the to_band_3 prefix lands on the same row
        // each time.
        call_start = call_select = band_start = band_select = 1;
        if (c.fill != nullptr) c.fill();
        // Setting the flag first lets the test see whether the panel cleared it.
        is_saved = 1;
        const std::string row_before = *c.row;
        script(c.keys);

        c.panel();

        EXPECT_EQ(keyboard.remaining(), 0u);
        EXPECT_EQ(keyboard.showed("Blank Channel?"), c.asked);
        // A space in the list's blank column is how a blank row is recognised.
        EXPECT_EQ(c.row->at(c.row == &call_list[0] ? call_blank_column : band_blank_column) == ' ', c.blank_after);
        const bool changed = *c.row != row_before;
        // is_saved must drop to 0 exactly when the row text changed. "Del, Yes" on a filled row
        // and an accepted edit of a blank row both clear it; Del on a blank row leaves it 1.
        EXPECT_EQ(is_saved, changed ? 0 : 1);
        if (c.shown != nullptr) {
            EXPECT_TRUE(keyboard.showed(c.shown));
        }
        // The last frame must show the row's current text, so the list was redrawn after the edit
        // or blanking.
        EXPECT_TRUE(shows(frames().back().cells, *c.row)) << "the list shows the row as it is now";
        EXPECT_TRUE(same_screen(video_buffer, before));
    }
}

TEST_F(Options, ListPositionsSurviveThePanel) {
    script({key::end, key::enter, key::esc, key::esc});
    band_option();
    EXPECT_TRUE(keyboard.showed("Band Number: 009"));
    // End reaches band row 009, the tenth row, so the 1-based band_select is 10 after the panel
    // closes.
    EXPECT_EQ(band_select, 10);

    script({key::enter, key::esc, key::esc});
    band_option();
    // Enter with no movement edits the remembered row, proving the position outlived the first
    // panel.
    EXPECT_TRUE(keyboard.showed("Band Number: 009")) << "reopened on the same row";
}

}  // namespace
}  // namespace eep::test
