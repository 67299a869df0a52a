/*
 * Checks how the program starts and ends. start_up paints the desktop, menu bar, key line, status
 * box and heading from the colour table, and chooses the desktop colour from the display. It also
 * resets the tables, wires the toolkit to help and the critical-error panel, and takes the serial
 * port from the first line of EEP.CFG in the program home. Screen tests read cells and attributes
 * of the shared video buffer after start_up or after a scripted screen_program run. The last tests
 * fork the built binary with no terminal, to see how main divides options between the command line
 * and the screen.
 */
#include "app/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "cua/help_hook.h"
#include "cua/screen.h"
#include "files/table_file.h"
#include "help/help.h"
#include "platform/dos_fs.h"
#include "platform/file_io.h"
#include "platform/keyboard.h"
#include "platform/program_paths.h"
#include "radio/serial_link.h"
#include "stdpanel/cerror.h"
#include "support/child.h"
#include "support/fresh_state.h"
#include "support/keys.h"
#include "support/scratch.h"
#include "support/screen_text.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;


void write_config(const temporary_home& home, const std::string& text) {
    // Binary mode keeps each \r\n exactly as the case wrote it.
    std::ofstream(home.file("EEP.CFG"), std::ios::binary) << text;
}

// Answers "monochrome" to the video-mode query, as a terminal without
// colours does.
class monochrome_display : public display_device {
public:
    // Frames are discarded, since only the monochrome answer matters to the tests.
    void present(const screen_cells&, const cursor_state&) override {}
    bool is_monochrome() const override { return true; }
};

// One letter per cell: t menu text, h highlight, b bold; '?' anything else.
std::string colours(int y, int x, int n) {
    std::string letters;
    for (int i = x; i < x + n; ++i) {
        // Any attribute that is not one of the three menu colours shows as '?', so a wrong colour
        // fails visibly instead of matching by chance.
        const std::uint8_t a = screen_attr(y, i);
        letters += a == color_data.menu_text_color        ? 't'
                   : a == color_data.menu_highlight_color ? 'h'
                   : a == color_data.menu_bold_color      ? 'b'
                                                          : '?';
    }
    return letters;
}

class StartUp : public fresh_program_test {
protected:
    // Each test gets a home of its own, so an EEP.CFG written by one never reaches another.
    temporary_home home;
};

TEST_F(StartUp, PaintsTheDesktop) {
    start_up();
    const std::string shade = cp437("░");
    EXPECT_EQ(screen_row_text(0), "  File  Radio  Options  Help" + std::string(52, ' '));
    // The bold letters sit at columns 2, 8 and 15: the F of File, the R of Radio and the O of
    // Options.
    EXPECT_EQ(colours(0, 0, 16), "ttbtttttbttttttb");
    EXPECT_EQ(screen_row_text(24), " F1 Help  F2 Save  F3 Open  Del Blank Channel  \x11\xC4\xD9 Edit  Alt-X Exit  F10 Menu" +
                           std::string(3, ' '));
    // The key names F1 and F2 are bold and their descriptions plain.
    EXPECT_EQ(colours(24, 0, 12), "tbbtttttttbb");
    EXPECT_EQ(colours(24, 47, 9), "bbbtttttt") << "the Enter symbol is a marked key name";

    EXPECT_EQ(text(4, 56, 20), shade + shade + cp437("┌────STATUS────┐") + shade + shade);
    EXPECT_EQ(text(5, 58, 16), cp437("│Com Port: COM1│"));
    EXPECT_EQ(text(6, 58, 16), cp437("└──────────────┘"));
    // Inside the box only the port name, columns 69 to 72, is bold.
    EXPECT_EQ(colours(5, 59, 14), "ttttttttttbbbb");

    const std::vector<std::string> heading_rows = {
        cp437("╔══════════════════════════════════════════╗"),
        cp437("║") + "\x09       EEPROM Programmer Software       \x09" + cp437("║"),
        cp437("║") + "         For EEPROM Writer PGM-6          " + cp437("║"),
        cp437("║") + std::string(42, ' ') + cp437("║"),
        cp437("║") + "          Version 1.00 (QM-358)           " + cp437("║"),
        cp437("║") + std::string(42, ' ') + cp437("║"),
    };
    // The heading box spans rows 15 to 22 and columns 17 to 60.
    for (std::size_t i = 0; i < heading_rows.size(); ++i) EXPECT_EQ(text(15 + int(i), 17, 44), heading_rows[i]);
    EXPECT_EQ(text(21, 17, 3), cp437("║") + "\x09 ") << "the maker's notice starts at column 20";
    EXPECT_NE(text(21, 20, 5), "     ");
    EXPECT_EQ(text(21, 59, 2), "\x09" + cp437("║"));
    EXPECT_EQ(text(22, 17, 44), cp437("╚══════════════════════════════════════════╝"));
    EXPECT_EQ(colours(15, 17, 44), std::string(44, 'h'));
    EXPECT_EQ(colours(21, 17, 44), std::string(44, 'h'));
    // shade is a single byte after cp437, so its first character fills all 80 cells of row 23.
    EXPECT_EQ(screen_row_text(23), std::string(80, shade[0]));
}

// The pattern's colour is the highlight colour turned round, intensity and
// blink dropped: blue-on-white in colour, white-on-black (not black-on-white)
// on a monochrome screen.
TEST_F(StartUp, DesktopColourFollowsTheDetectedScreen) {
    struct { const char* what; bool monochrome; std::uint8_t desktop; } cases[] = {
        {"colour", false, 0x71},
        {"monochrome", true, 0x07},
    };
    for (const auto& c : cases) {
        monochrome_display mono;
        // mono lives for one iteration only, so the previous device is put back right after
        // start_up, before mono is destroyed and before later cases use the display.
        display_device* previous = set_display(c.monochrome ? &mono : nullptr);
        start_up();
        set_display(previous);
        EXPECT_EQ(screen_attr(12, 70), c.desktop) << c.what;
        EXPECT_EQ(text(12, 70, 1), cp437("░")) << c.what;
    }
}

TEST_F(StartUp, PreparesTablesToolkitAndHelp) {
    // The state is spoiled first, so that each reset done by start_up can be seen.
    channel_list[5] = "dirty";
    is_saved = 0;
    exploding_boxes = 1;
    start_up();
    EXPECT_TRUE(is_blank_channel_list() && is_blank_call_list() && is_blank_band_list());
    EXPECT_EQ(is_saved, 1);
    EXPECT_EQ(exploding_boxes, 0);
    EXPECT_EQ(is_help_line, 0) << "the program paints its own row 24";
    EXPECT_EQ(help_file, default_dir("QELMR358.HLP"));
    // set_help_hook returns the hook it replaces, which shows what start_up installed; the
    // critical-error handler below is checked the same way.
    EXPECT_EQ(set_help_hook(nullptr), &help_system) << "F1 in toolkit controls reaches the help viewer";
    EXPECT_EQ(set_critical_error_handler(nullptr), &cerror_panel) << "device errors ask the user";
}

struct config_case {
    const char* text;
    int current;
    int expected;
};

// Only a first line that starts with exactly "Default Com Port: COM" names a port, and only the
// one character after it counts. A 2 gives COM2 (so COM22 is COM2), and anything else, end of text
// included, gives COM1. Text without that prefix, such as the unspaced one or another key, leaves
// the current port, and the first line wins over a later one.
TEST(ConfigText, OnlyTheExactPrefixOnTheFirstLineCounts) {
    const config_case cases[] = {
        {"Default Com Port: COM2\r\n", 1, 2},
        {"Default Com Port: COM2\n", 1, 2},
        {"Default Com Port: COM2", 1, 2},
        {"Default Com Port: COM22", 1, 2},
        {"Default Com Port: COM1\r\n", 2, 1},
        {"Default Com Port: COM3\r\n", 2, 1},  // any other character is COM1
        {"Default Com Port: COM\r\n", 2, 1},
        {"Default Com Port: COM", 2, 1},
        {"", 2, 2},  // nothing named: the port stays
        {"default com port: COM2", 1, 1},
        {"Default Com Port:COM2", 2, 2},
        {" Default Com Port: COM2", 1, 1},
        {"Default Com Port: COM1\nDefault Com Port: COM2\n", 1, 1},
        {"\nDefault Com Port: COM2\n", 1, 1},
        {"Port=COM2\n", 2, 2},
    };
    for (const config_case& c : cases)
        EXPECT_EQ(com_port_from_config(c.text, c.current), c.expected) << '"' << c.text << "\" from " << c.current;
}

TEST(ConfigText, IsTheOneLineTheReaderTakes) {
    EXPECT_EQ(config_text(1), "Default Com Port: COM1\n");
    EXPECT_EQ(config_text(2), "Default Com Port: COM2\n");
    // 3 - port is the other port, so the expected result can only come from the text.
    for (int port : {1, 2}) EXPECT_EQ(com_port_from_config(config_text(port), 3 - port), port);
}

TEST_F(StartUp, StatusBoxShowsThePortOfTheConfigFile) {
    struct { const char* what; std::optional<std::string> file; const char* shown; } cases[] = {
        {"COM2", "Default Com Port: COM2\r\n", "COM2"},
        {"COM2, Unix line end", "Default Com Port: COM2\n", "COM2"},
        {"COM1", "Default Com Port: COM1\r\n", "COM1"},
        {"COM3", "Default Com Port: COM3\r\n", "COM1"},
        {"another prefix", "Port: COM2\r\n", "COM1"},
        {"empty file", "", "COM1"},
        {"COM2 on the second line", "\r\nDefault Com Port: COM2\r\n", "COM1"},
        {"no file", std::nullopt, "COM1"},
    };
    for (const auto& c : cases) {
        // The file is removed before each case, so the no-file case finds nothing left over.
        fs::remove(home.file("EEP.CFG"));
        if (c.file) write_config(home, *c.file);
        // Reset to COM1 each time, so a case that keeps the current port shows COM1 and not the
        // previous case's port.
        com_port = 1;
        start_up();
        EXPECT_EQ(text(5, 59, 14), std::string("Com Port: ") + c.shown) << c.what;
        // The digit is the fourth character of the shown name, so "COM2" gives 2.
        EXPECT_EQ(com_port, c.shown[3] - '0') << c.what;
    }
}

// Start-up reads EEP.CFG in a child with a deadline: a configuration that
// is a pipe or a device must neither be waited for nor read without end.
TEST_F(StartUp, UnreadableConfigIsNotAnError) {
    struct config_case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const config_case cases[] = {
        {"a directory", [](const std::string& path) { fs::create_directory(path); }},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to an endless device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
        {"beyond the size limit",
         [](const std::string& path) {
             std::ofstream(path) << "Default Com Port: COM2\r\n";
             // Padding past the limit keeps a valid COM2 line at the start. COM1 being shown
             // proves the whole file is refused, not read up to the limit.
             fs::resize_file(path, file_size_limit + 1);
         }},
    };
    for (const config_case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all, because the previous case may have left a directory at this path.
        fs::remove_all(home.file("EEP.CFG"));
        c.make(home.file("EEP.CFG"));
        // Run in a child, so a start-up that blocks on the pipe or reads the device without end
        // shows up as finished being false instead of holding up the test run.
        const child_outcome done = run_in_child([] {
            start_up();
            return text(5, 59, 14);
        });
        ASSERT_TRUE(done.finished) << "start-up waited for its configuration";
        EXPECT_EQ(done.output, "Com Port: COM1");
    }
}

TEST_F(StartUp, UpdateStatusRepaintsOnlyThePortName) {
    start_up();
    // A full copy of the cells, so every cell outside the port name can be compared afterwards.
    const screen_cells before = video_buffer;
    com_port = 2;
    update_status();
    EXPECT_EQ(text(5, 69, 4), "COM2");
    EXPECT_EQ(colours(5, 69, 4), "bbbb");
    screen_cells expected = before;
    // The expected screen takes only the four port cells of row 5 from the new buffer, indexed as
    // row times screen_columns plus column. Any other changed cell makes the screens differ.
    for (int x = 69; x < 73; ++x) expected[5 * screen_columns + x] = video_buffer[5 * screen_columns + x];
    EXPECT_TRUE(same_screen(video_buffer, expected));
}

// The whole program headless: after the loop the cursor shape is the one
// found at start and the screen is empty, ready for the closing message.
TEST_F(StartUp, ShutdownLeavesAnEmptyScreenAndTheCursorAsFound) {
    // A cursor position and shape unlike the program's own, so that restoring it can be told apart
    // from leaving it.
    video_cursor = {7, 9, 0x0D0E};
    scripted_keyboard keys{alt('x')};
    keyboard_device* previous = set_keyboard(&keys);
    screen_program("");
    set_keyboard(previous);
    // No key left over shows that Alt-X alone ended the loop.
    EXPECT_EQ(keys.remaining(), 0u);
    for (int y = 0; y < screen_rows; ++y) {
        EXPECT_EQ(screen_row_text(y), std::string(80, ' ')) << "row " << y;
        for (int x = 0; x < screen_columns; ++x) ASSERT_EQ(screen_attr(y, x), 0x07) << y << "," << x;
    }
    EXPECT_EQ(video_cursor.row, 0);
    EXPECT_EQ(video_cursor.column, 0);
    EXPECT_EQ(video_cursor.shape, 0x0D0E);
}

// ---- The built program, as a process ----

struct process_result {
    // The child's exit code, or -1 when it did not exit normally, for example on a signal.
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs eep in a session of its own, with no controlling terminal and no
// terminal on standard input or output.
process_result run_without_terminal(std::initializer_list<std::string> words, const temporary_home& scratch) {
    const std::string out = scratch.file("out"), err = scratch.file("err");
    // The strings own the argument text and argv only points into them, so they must outlive
    // execv; both are built before fork.
    std::vector<std::string> storage{EEP_BINARY};
    storage.insert(storage.end(), words);
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 127 reports a failed open or, once execv has returned, a failed exec. _exit skips the
        // atexit handlers and the stream buffers that fork copied from the parent.
        if (in < 0 || o < 0 || e < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches no expected status.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

TEST_F(StartUp, MainRoutesOptionsToTheCommandLineAndTheRestToTheScreen) {
    // Options are handled without a screen: --version prints and exits 0, and an unknown option
    // exits 2. Anything else, including a file name followed by an option, goes to the screen and
    // fails with status 1 for lack of a terminal.
    struct { std::initializer_list<std::string> words; int status; const char* out; const char* err; } cases[] = {
        {{"--version"}, 0, "eep 1.00", ""},
        {{"--nonsense"}, 2, "", "unknown option --nonsense"},
        {{}, 1, "", "no terminal"},
        {{"TABLE.TXT"}, 1, "", "no terminal"},
        {{"TABLE.TXT", "--version"}, 1, "", "no terminal"},  // further arguments are ignored
    };
    for (const auto& c : cases) {
        const process_result result = run_without_terminal(c.words, home);
        const std::string what = c.words.size() ? *c.words.begin() : "(no arguments)";
        EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
        // An empty expected text is found in any output, so only the non-empty ones check
        // something.
        EXPECT_NE(result.out.find(c.out), std::string::npos) << what;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << what << "\n" << result.err;
        if (c.status == 1) {
            EXPECT_EQ(result.out, "") << "no closing message without a screen";
        }
    }
}

}  // namespace
}  // namespace eep::test
