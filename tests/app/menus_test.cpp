/*
 * Drives dialog_menu_bar and menu_system with scripted keys over the desktop's menu bar and status
 * line, then checks the screen photographs taken while each key was awaited. dialog_menu_bar
 * returns a code for the chosen item, as the cases show: 10-14 File, 20-21 Radio, 30-32 Options
 * and 40-42 Help, or -1 after Esc. menu_system runs the command behind the choice and returns 1,
 * or 0 for Exit. Help requests go to help_stand_in, which records their links, and the port opener
 * always fails with EBUSY. That way Read and Write stop before any serial traffic. SetUp resets
 * the program state, draws the bar and row 24, and saves that screen in before, which every test
 * expects to get back.
 */
#include "app/menus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/help_stand_in.h"
#include "app/startup.h"
#include "cua/help_hook.h"
#include "files/table_file.h"
#include "radio/transfer.h"
#include "support/keyloop_fixture.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {


constexpr key_code any_key = key::space;

// The stand-in viewer shows this line and takes one key.
constexpr std::string_view help_stub = help_shown;


// Read and Write get no further than the port, which is always busy here.
constexpr std::string_view port_busy = "In use by another program";

// busy_port ignores the port name and leaves the device pointer untouched. It reports EBUSY with
// the text that Read and Write then show.
port_outcome busy_port(const std::string&, std::unique_ptr<interruptible_serial_device>&) {
    return port_outcome::failed(EBUSY, std::string(port_busy));
}

// The menus over the desktop's menu bar and key-hint line, with the toolkit
// set up as the program sets it up (no toolkit hint lines on row 24).
class Menus : public keyloop_test {
protected:
    // The order matters. State is reset before keyloop_test::SetUp, is_help_line is cleared before
    // drawing, and before is taken last, so it holds both the bar and row 24.
    void SetUp() override {
        reset_program_state();
        keyloop_test::SetUp();
        is_help_line = 0;
        display_menu_bar();
        display_status_line();
        help_links().clear();
        set_help_hook(help_stand_in);
        set_port_opener(busy_port);
        before = video_buffer;
    }
    // The program state is reset again after each test, as in SetUp.
    void TearDown() override { reset_program_state(); }

    // Each case gets a new recording_keyboard loaded with its keys.
    void script(const std::vector<key_code>& keys) {
        keyboard = recording_keyboard{};
        for (key_code k : keys) keyboard.push(k);
    }

    // before is compared with video_buffer after every menu and command, rows 0-23 or the whole
    // screen.
    screen_cells before;
};

// Every bar item: its first column on row 0 and the left column of its
// pull-down window.
struct bar_place {
    char letter;
    int bar_x;
    int menu_left;
};
// Each pull-down starts two columns left of its bar item: File at 2 opens at 0, Radio at 8 at 6,
// Options at 15 at 13, and Help at 24 at 22.
constexpr bar_place bar_places[] = {{'f', 2, 0}, {'r', 8, 6}, {'o', 15, 13}, {'h', 24, 22}};

// One letter per photograph: the highlighted bar item, upper case while its
// pull-down is open; '-' when nothing is highlighted and '?' when the open
// pull-down is not the highlighted item's.
char menu_state(const frame& f) {
    // A bar item counts as highlighted when its first cell has attribute "H". A pull-down counts
    // as open when row 1 at its left column holds 0xDA. Radio highlighted and open gives 'R'; File
    // highlighted with nothing open gives 'f'.
    int highlighted = -1;
    int open = -1;
    for (int i = 0; i < 4; ++i) {
        if (attrs(f.cells, 0, bar_places[i].bar_x, 1) == "H") highlighted = i;
        if (f.cells[screen_columns + bar_places[i].menu_left].ch == 0xDA) open = i;
    }
    // '?' catches a pull-down left on screen after the highlight has moved to another item.
    if (open >= 0 && open != highlighted) return '?';
    if (highlighted < 0) return '-';
    const char letter = bar_places[highlighted].letter;
    return open >= 0 ? static_cast<char>(std::toupper(letter)) : letter;
}

// One letter per frame. For example, "frR" reads: File highlighted, then Radio highlighted, then
// Radio open.
std::string menu_states(const std::vector<frame>& frames) {
    std::string states;
    for (const frame& f : frames) states += menu_state(f);
    return states;
}

// cp437() with the two divider ends of a menu, which its table lacks.
std::string menu_row(std::string_view picture) {
    // Each of the two glyphs becomes its single byte directly, and the text between them goes
    // through cp437().
    static constexpr std::pair<std::string_view, char> ends[] = {{"├", '\xC3'}, {"┤", '\xB4'}};
    std::string bytes;
    std::size_t plain = 0;
    // At each glyph, the plain text since the last glyph is converted and the glyph's byte is
    // added. i then skips the glyph's remaining UTF-8 bytes. For example, "├──┤" gives the byte,
    // cp437("──"), then the byte.
    for (std::size_t i = 0; i < picture.size(); ++i) {
        for (const auto& [glyph, code] : ends) {
            if (picture.substr(i, glyph.size()) != glyph) continue;
            bytes += cp437(picture.substr(plain, i - plain)) + code;
            i += glyph.size() - 1;
            plain = i + 1;
        }
    }
    // The text after the last glyph, or the whole picture if there is none, is converted here.
    return bytes + cp437(picture.substr(plain));
}

// Rows first to last, both included, must match in character and attribute. With 0 and 23, row
// 24's status text is left out.
bool same_rows(const screen_cells& a, const screen_cells& b, int first, int last) {
    for (int i = first * screen_columns; i < (last + 1) * screen_columns; ++i)
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    return true;
}

// Item 0 starts in the bar with File highlighted, as after F10. Items 1-4 open their menu at once,
// and any other item starts in the bar like 0. states has one letter per key the menu waited for,
// so a choice that ends the menu adds no letter.
TEST_F(Menus, BarNavigationAndChoices) {
    struct case_ {
        const char* name;
        int item;
        std::vector<key_code> keys;
        int result;
        const char* states;
    };
    const case_ cases[] = {
        {"F10 highlights File; Esc leaves", 0, {key::esc}, -1, "f"},
        {"Enter opens the highlighted menu", 0, {key::enter, key::esc}, -1, "fF"},
        {"Down opens it too", 0, {key::right, key::down, key::esc}, -1, "frR"},
        {"grey Down opens it too", 0, {key::grey_down, key::esc}, -1, "fF"},
        {"Right, Right, Enter opens Options", 0, {key::right, key::right, key::enter, key::esc}, -1, "froO"},
        {"Left from File goes to Help without opening", 0, {key::left, key::esc}, -1, "fh"},
        {"Right from Help wraps to File", 0, {key::left, key::grey_right, key::esc}, -1, "fhf"},
        {"grey Left steps back", 0, {key::grey_left, key::grey_left, key::esc}, -1, "fho"},
        {"a typed letter opens its menu", 0, {typed('h'), key::esc}, -1, "fH"},
        {"a shifted letter too", 0, {typed('F'), key::esc}, -1, "fF"},
        {"Alt-letter opens its menu", 0, {alt('o'), key::esc}, -1, "fO"},
        {"other keys stay in the bar", 0, {typed('z'), key::f5, typed('1'), key::esc}, -1, "ffff"},
        {"a letter in the bar, then one in the menu", 0, {typed('o'), typed('c')}, 30, "fO"},
        {"items outside 1-4 start in the bar", 7, {key::esc}, -1, "f"},

        {"Alt-F opens File at once", 1, {key::esc}, -1, "F"},
        {"Alt-R opens Radio", 2, {key::esc}, -1, "R"},
        {"Alt-O opens Options", 3, {key::esc}, -1, "O"},
        {"Alt-H opens Help", 4, {key::esc}, -1, "H"},
        {"Right in Help opens File", 4, {key::right, key::esc}, -1, "HF"},
        {"Left in File opens Help", 1, {key::grey_left, key::esc}, -1, "FH"},
        {"Right walks all menus", 1, {key::right, key::right, key::right, key::grey_right, key::esc}, -1, "FROHF"},

        {"File: n chooses New", 1, {typed('n')}, 10, "F"},
        {"File: o chooses Open", 1, {typed('o')}, 11, "F"},
        {"File: F3 chooses Open", 1, {key::f3}, 11, "F"},
        {"File: s chooses Save", 1, {typed('s')}, 12, "F"},
        {"File: F2 chooses Save", 1, {key::f2}, 12, "F"},
        {"File: a chooses Save as", 1, {typed('a')}, 13, "F"},
        {"File: x chooses Exit", 1, {typed('x')}, 14, "F"},
        {"File: Alt-X chooses Exit", 1, {alt('x')}, 14, "F"},
        {"File: Down passes over the divider", 1, {key::down, key::down, key::down, key::down, key::enter}, 14,
         "FFFFF"},
        {"File: Up from New wraps to Exit", 1, {key::up, key::enter}, 14, "FF"},
        {"File: a letter of another menu does nothing", 1, {typed('w'), key::esc}, -1, "FF"},
        {"Radio: Enter chooses Read", 2, {key::enter}, 20, "R"},
        {"Radio: w chooses Write", 2, {typed('w')}, 21, "R"},
        {"Options: Enter chooses Com Port", 3, {key::enter}, 30, "O"},
        {"Options: a chooses Call Channel", 3, {typed('a')}, 31, "O"},
        {"Options: r chooses Send Range", 3, {typed('r')}, 32, "O"},
        {"Help: Enter chooses Help on Help", 4, {key::enter}, 40, "H"},
        {"Help: t chooses Table of Contents", 4, {typed('t')}, 41, "H"},
        {"Help: i chooses Index", 4, {typed('i')}, 42, "H"},
    };
    // Every case must use all its keys and return the expected code. It must also put the bar and
    // pull-downs back, leaving rows 0-23 as they were.
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.keys);
        EXPECT_EQ(dialog_menu_bar(c.item), c.result);
        EXPECT_EQ(keyboard.remaining(), 0u);
        EXPECT_EQ(menu_states(frames()), c.states);
        EXPECT_TRUE(same_rows(video_buffer, before, 0, 23)) << "bar and pull-downs are put back";
    }
}

// Each pull-down is opened and photographed once, and its picture is compared row by row from row
// 1 at its left column.
TEST_F(Menus, PullDownWindows) {
    struct case_ {
        int item;
        int left;
        std::vector<const char*> picture;  // from row 1
    };
    const case_ cases[] = {
        {1, 0, {"┌──────────────┐", "│ New          │", "│ Open... <F3> │", "│ Save    <F2> │", "│ Save as...   │",
                "├──────────────┤", "│ Exit <ALT-X> │", "└──────────────┘"}},
        {2, 6, {"┌───────┐", "│ Read  │", "│ Write │", "└───────┘"}},
        {3, 13, {"┌─────────────────┐", "│ Com Port...     │", "│ Call Channel... │", "│ Send Range...   │",
                 "└─────────────────┘"}},
        {4, 22, {"┌───────────────────┐", "│ Help on Help      │", "│ Table of Contents │", "│ Index             │",
                 "└───────────────────┘"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.item);
        script({key::esc});
        dialog_menu_bar(c.item);
        ASSERT_EQ(frames().size(), 1u);
        for (std::size_t i = 0; i < c.picture.size(); ++i) {
            const std::string row = menu_row(c.picture[i]);
            EXPECT_EQ(text(frames()[0].cells, 1 + static_cast<int>(i), c.left, static_cast<int>(row.size())), row);
        }
        EXPECT_EQ(frames()[0].cells[(2 + static_cast<int>(c.picture.size())) * screen_columns + c.left].ch, ' ')
            << "nothing below the window";
    }
}

// Row 24 follows the highlight. There is one frame per awaited key, so each case lists as many
// texts as it has keys.
TEST_F(Menus, StatusTextsFollowTheHighlight) {
    struct case_ {
        int item;
        std::vector<key_code> keys;
        std::vector<const char*> texts;  // row 24 while each key is awaited
    };
    const case_ cases[] = {
        {0,
         {key::right, key::right, key::right, key::esc},
         {"File management commands.", "Radio interface commands.", "Set defaults for the EEP software package.",
          "Access online help."}},
        {1,
         {key::down, key::down, key::down, key::down, key::esc},
         {"Create a new channel table.", "Locate and open a channel table.", "Save the current channel table.",
          "Save the current channel table under a new name.", "Exit the EEP software package and return to DOS."}},
        {2,
         {key::down, key::esc},
         {"Read all channels from the radio into the channel table.",
          "Write all channels from the channel table to the radio."}},
        {3,
         {key::down, key::down, key::esc},
         {"Specify the com port that the PGM-6 is connected to.", "Specify Call Channel for the radio.",
          "Specify the range of send frequency in sending."}},
        {4,
         {key::down, key::down, key::esc},
         {"Explain the online help system.", "Show the table of contents for the online help.",
          "Show the index for the online help."}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.item);
        script(c.keys);
        dialog_menu_bar(c.item);
        ASSERT_EQ(frames().size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // The expected row is padded to the full width, so characters left over from a longer
            // earlier text would fail the check.
            std::string expected = " F1 Help \xB3 " + std::string(c.texts[i]);
            expected.resize(screen_columns, ' ');
            EXPECT_EQ(text(frames()[i].cells, 24, 0, screen_columns), expected);
        }
    }
}

TEST_F(Menus, HelpChapters) {
    struct case_ {
        int item;
        std::vector<key_code> keys;
        const char* chapter;
    };
    // F1 on a highlighted entry sends "<MENU>%<entry>". For example, three Downs in File go New,
    // Open, Save, Save as, so F1 asks for "FILE_MENU%Save as...".
    const case_ cases[] = {
        {1, {key::down, key::down, key::down, key::f1, any_key, key::esc}, "FILE_MENU%Save as..."},
        {1, {key::up, key::f1, any_key, key::esc}, "FILE_MENU%Exit"},
        {2, {key::down, key::f1, any_key, key::esc}, "RADIO_MENU%Write"},
        {3, {key::f1, any_key, key::esc}, "OPTION_MENU%Com Port..."},
        {4, {key::down, key::f1, any_key, key::esc}, "HELP_MENU%Table of Contents"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.chapter);
        help_links().clear();
        script(c.keys);
        EXPECT_EQ(dialog_menu_bar(c.item), -1) << "the menu stays open after help";
        EXPECT_EQ(help_links(), std::vector<std::string>{c.chapter});
    }
}

TEST_F(Menus, F1InTheBarShowsHelpAndStaysInTheBar) {
    script({key::f1, any_key, key::esc});
    EXPECT_EQ(dialog_menu_bar(0), -1);
    // While the help line is shown, no bar item is highlighted ('-'). File is highlighted again
    // once help returns.
    EXPECT_EQ(menu_states(frames()), "f-f");
    EXPECT_TRUE(shows(frames()[1].cells, help_stub));
    EXPECT_EQ(help_links(), std::vector<std::string>{"MENU"});
}

// ---- menu_system: the commands behind the results ----

constexpr std::string_view main_hints = " F1 Help  F2 Save  F3 Open  Del Blank Channel";

// Each command must run after the menus are gone: its panel shows in the last frame with no bar
// item highlighted. Row 24 shows the command's own hints, and the whole screen returns to before
// afterwards.
TEST_F(Menus, ChosenCommandsRunOnTheRestoredScreen) {
    struct case_ {
        const char* name;
        int item;
        std::vector<key_code> keys;  // the last one is taken by the command's panel
        const char* shown;           // in the command's panel
        std::string_view row_24;     // beginning of row 24 while it waits
    };
    const case_ cases[] = {
        {"Open", 1, {typed('o'), key::esc}, "OPEN FILE", " F1 Help  Tab Next Field"},
        {"Save by F2 over an existing file", 1, {key::f2, typed('n')}, "File Exists.  Overwrite?", main_hints},
        {"Save as", 1, {typed('a'), key::esc}, "SAVE FILE AS", " F1 Help  Tab Next Field"},
        {"Read", 2, {typed('r'), any_key}, port_busy.data(), main_hints},
        {"Write", 2, {typed('w'), any_key}, port_busy.data(), main_hints},
        {"Com Port", 3, {typed('c'), key::esc}, "Select the PGM-6 com port:", " F1 Help  Tab Next Field"},
        {"Call Channel", 3, {typed('a'), key::esc}, "Call Channel", " F1 Help  Del Blank Channel"},
        {"Send Range", 3, {typed('r'), key::esc}, "Send Frq. Range", " F1 Help  Del Blank Channel"},
        {"Help on Help", 4, {typed('h'), any_key}, help_stub.data(), main_hints},
        {"Table of Contents", 4, {typed('t'), any_key}, help_stub.data(), main_hints},
        {"Index", 4, {typed('i'), any_key}, help_stub.data(), main_hints},
    };
    // Save finds its file there already and asks before replacing it.
    const temporary_directory dir{"eep-menus"};
    // filename points at an existing file. Save by F2 therefore asks before overwriting, 'n'
    // answers No, and the file must still read "kept" at the end.
    const std::string existing = dir.write("EEP-MENUS.TXT", "kept\n");
    const std::string previous_filename = filename;
    filename = existing;
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.keys);
        EXPECT_EQ(menu_system(c.item), 1);
        EXPECT_EQ(keyboard.remaining(), 0u);
        const frame& last = frames().back();
        EXPECT_TRUE(shows(last.cells, c.shown));
        EXPECT_EQ(menu_state(last), '-') << "the menus are gone before the command runs";
        EXPECT_EQ(text(last.cells, 24, 0, static_cast<int>(c.row_24.size())), c.row_24);
        EXPECT_TRUE(same_screen(video_buffer, before));
    }
    // The previous name is put back so that later tests do not save over the scratch file.
    filename = previous_filename;
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n") << "No keeps the file";
}

TEST_F(Menus, EscRunsNothing) {
    for (int item = 0; item <= 4; ++item) {
        SCOPED_TRACE(item);
        script({key::esc});
        // Esc from every starting item returns 1 after a single wait and runs no command.
        EXPECT_EQ(menu_system(item), 1);
        EXPECT_EQ(frames().size(), 1u);
        EXPECT_TRUE(same_screen(video_buffer, before)) << "row 24 is given back";
    }
}

// Rows as a file or the radio would have left them.
void fill_tables() {
    // One row is filled in each of the three tables: channel 5, call row 0 and send range 3.
    merge_channel(channel_list[5], 5, "145.0000", "145.6000", 2, 1);
    merge_call(call_list[0], "007.1000", "007.1000", 1, 2);
    merge_band(band_list[3], 3, "014.0000", "014.3500");
}

// New blanks only the channel list: call and send-range rows survive in every case. After a
// renewal the tables count as saved; after No or Esc, is_saved keeps its 0.
TEST_F(Menus, NewDropsOnlyTheMemoryChannels) {
    const std::string question = "Channel Table Not Saved.  Are You Sure?";
    struct case_ {
        const char* name;
        int saved;
        std::vector<key_code> keys;
        bool asked;
        bool renewed;
    };
    const case_ cases[] = {
        {"saved tables: no question", 1, {typed('n')}, false, true},
        {"unsaved, No keeps them", 0, {typed('n'), typed('n')}, true, false},
        {"unsaved, Esc keeps them", 0, {typed('n'), key::esc}, true, false},
        {"unsaved, Yes renews", 0, {typed('n'), typed('y')}, true, true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new channel list before filling, so a renewal in one case does
        // not carry into the next.
        new_channel_list();
        fill_tables();
        is_saved = c.saved;
        // Copies of the whole call and band tables are taken, so that a change to any row would
        // show.
        const auto call_before = call_list;
        const auto band_before = band_list;
        const std::string channel_before = channel_list[5];

        script(c.keys);
        EXPECT_EQ(menu_system(1), 1);
        EXPECT_EQ(keyboard.remaining(), 0u);
        EXPECT_EQ(shows(frames().back().cells, question), c.asked);
        EXPECT_EQ(channel_list[5], c.renewed ? blank_channel_row(5) : channel_before);
        EXPECT_EQ(call_list, call_before);
        EXPECT_EQ(band_list, band_before);
        EXPECT_EQ(is_saved, c.renewed ? 1 : 0) << "after New nothing counts as unsaved";
    }
}

TEST_F(Menus, ExitAsksNothingItself) {
    for (key_code choose : {typed('x'), alt('x')}) {
        fill_tables();
        is_saved = 0;
        script({choose});
        // Exit returns 0 from menu_system without a question and leaves is_saved at 0. Asking
        // about unsaved tables is left to the main loop.
        EXPECT_EQ(menu_system(1), 0);
        EXPECT_EQ(keyboard.remaining(), 0u);
        EXPECT_EQ(is_saved, 0) << "the main loop asks its own question";
        EXPECT_TRUE(same_screen(video_buffer, before));
    }
}

}  // namespace
}  // namespace eep::test
