// eep --ports: the serial devices found, the devices of COM1 and COM2 with
// where each comes from, and the folders of the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/command_runner.h"
#include "support/device_tree.h"
#include "support/scratch.h"

namespace eep::test {
namespace {

// Splits output into lines without their newlines. A last line with no newline still counts, and
// empty text gives no lines, so callers check the size before indexing.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test gets a fresh scratch home and device tree. EEP_COM1 and EEP_COM2 are held through
// scoped_env with nullptr, so the defaults case sees no setting from outside the test.
class PortsOption : public ::testing::Test {
protected:
    temporary_home home;
    device_tree devices;
    scoped_env com1{"EEP_COM1", nullptr};
    scoped_env com2{"EEP_COM2", nullptr};
};

TEST_F(PortsOption, ListsDevicesPortsAndFolders) {
    // Only ttyS0 gets a nonzero value. The other three built-in ports are expected folded into the
    // single "ttyS1 ... ttyS3" summary line instead of listed one by one.
    devices.add_builtin("ttyS0", 4);
    for (const char* empty : {"ttyS1", "ttyS2", "ttyS3"}) devices.add_builtin(empty, 0);
    devices.add_usb({"ttyUSB0", "ftdi_sio", "FTDI", "FT232R USB UART", "A50285BI", "usb-FTDI_A50285BI-port0"});
    // COM2 names the adapter by this by-id path. The report shows both the path and ttyUSB0, which
    // it resolves to.
    const std::string adapter = devices.by_id("usb-FTDI_A50285BI-port0");
    // COM1 comes from the environment while COM2 comes from PORTS.CFG, so one run checks both
    // source labels. This overrides the fixture's com1 until the test ends.
    scoped_env from_environment("EEP_COM1", devices.node("ttyS0"));
    std::ofstream(home.file("PORTS.CFG")) << "COM2 Device: " << adapter << "\n";

    const run_result result = run({"--ports"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Folder paths are built as home.path() plus "backups/", so the expected text takes
    // home.path() to end with a separator.
    EXPECT_EQ(result.out,
              "Serial devices:\n"
              "  ttyS0    driver serial8250\n"
              "           " + devices.node("ttyS0") + "\n"
              "  ttyUSB0  USB: FTDI FT232R USB UART, serial A50285BI (ftdi_sio)\n"
              "           " + adapter + "\n"
              "  and 3 built-in ports with no hardware behind them (ttyS1 ... ttyS3)\n"
              "\n"
              "COM1 and COM2:\n"
              "  COM1  " + devices.node("ttyS0") + "\n"
              "        from the environment (EEP_COM1); ttyS0, driver serial8250\n"
              "  COM2  " + adapter + "\n"
              "        from PORTS.CFG; ttyUSB0, FTDI FT232R USB UART\n"
              "\n"
              "Folders:\n"
              "  settings  " + home.path() + "\n"
              "  backups   " + home.path() + "backups/\n"
              "  rescue    " + home.path() + "rescue/\n");
}

// A port whose device is not there, or has no hardware behind it, says
// so; with no serial device at all the list says that.
TEST_F(PortsOption, PortsThatCannotWorkAreMarked) {
    devices.add_builtin("ttyS1", 0);
    std::ofstream(home.file("PORTS.CFG")) << "COM1 Device: " << devices.node("ttyUSB5") << "\n"
                                          << "COM2 Device: " << devices.node("ttyS1") << "\n";
    // The indexes follow the layout: 0 header, 1 "none found", 2 summary, 3 blank, 4 "COM1 and
    // COM2:", 5 and 6 COM1's device and source, 7 and 8 COM2's.
    const std::vector<std::string> lines = lines_of(run({"--ports"}).out);
    // ASSERT rather than EXPECT stops the test before lines[8] could read past the end.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[1], "  none found");
    EXPECT_EQ(lines[2], "  1 built-in port with no hardware behind it (ttyS1)");
    EXPECT_EQ(lines[6], "        from PORTS.CFG; no such device");
    EXPECT_EQ(lines[8], "        from PORTS.CFG; ttyS1, no hardware behind it");
}

TEST_F(PortsOption, DefaultsAreNamedAsSuch) {
    const std::vector<std::string> lines = lines_of(run({"--ports"}).out);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[4], "  COM1  /dev/ttyS0");
    EXPECT_TRUE(lines[5].starts_with("        the default; ")) << lines[5];
    EXPECT_EQ(lines[6], "  COM2  /dev/ttyS1");
}

// Every line fits 80 columns; a value that cannot goes on a line of its
// own. Names from settings files and sysfs reach the terminal without
// control bytes.
TEST_F(PortsOption, FitsEightyColumnsAndShowsNoControlBytes) {
    // The link alone is 75 characters, so "  COM1  " and its full path cannot fit 80 columns. The
    // expected output therefore puts the path on its own line, indented four spaces.
    const std::string long_link = "usb-" + std::string(60, 'L') + "-if00-port0";
    // The manufacturer carries ESC and BEL bytes and the product is 90 characters, testing both
    // control-byte removal and wrapping.
    devices.add_usb({"ttyUSB0", "ftdi_sio", "Maker\x1b]0;x\x07", std::string(90, 'P'), "", long_link});
    std::ofstream(home.file("PORTS.CFG")) << "COM1 Device: " << devices.by_id(long_link) << "\n"
                                          << "COM2 Device: /dev/tty\x1b[2JS1\n";
    const run_result result = run({"--ports"});
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(result.out.find('\x07'), std::string::npos);
    const std::vector<std::string> lines = lines_of(result.out);
    for (const std::string& line : lines) {
        if (line.find(long_link) != std::string::npos) continue;  // a path is never cut
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_NE(result.out.find("  COM1\n    " + devices.by_id(long_link) + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  COM2  /dev/tty?[2JS1\n"), std::string::npos) << result.out;
}

TEST_F(PortsOption, TakesNoArguments) {
    const run_result result = run({"--ports", "COM1"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--ports takes no arguments"), std::string::npos);
}

TEST(HelpText, NamesPortsAndFitsEightyColumns) {
    const run_result help = run({"--help"});
    EXPECT_NE(help.out.find("  eep --ports "), std::string::npos);
    // The files section at the end holds paths of this machine.
    const std::string commands = help.out.substr(0, help.out.find("\nFiles:"));
    for (const std::string& line : lines_of(commands)) EXPECT_LE(line.size(), 80u) << line;
    const run_result usage = run({"--no-such-option"});
    // An unknown option prints the usage to standard error, and that usage must list the --ports
    // form.
    EXPECT_NE(usage.err.find("eep --ports\n"), std::string::npos);
    for (const std::string& line : lines_of(usage.err)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace eep::test
