/*
 * Covers PORTS.CFG handling. ports_cfg_device reads the device named for COM1 or COM2 from the
 * file text, and ports_cfg_with gives new text with one port's line set. com_device_of resolves
 * each port from the EEP_COMn variable, then PORTS.CFG in the EEP_HOME directory, then a built-in
 * default. The ComDevices fixture points EEP_HOME at a temporary directory of its own and passes
 * nullptr for both port variables. Saving is checked for keeping other lines, creating missing
 * directories and leaving a PORTS.CFG it cannot read untouched.
 */
#include "platform/port_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/scratch.h"

namespace eep::test {
namespace {

// Reads in binary mode, so CR bytes and a missing final newline reach the comparison unchanged.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct parse_case {
    const char* name;
    std::string text;
    std::optional<std::string> com1;
    std::optional<std::string> com2;
};

// 18 + 300 + 11 characters give a 329-character path, used by both tables so parsing and rewriting
// are tried on a long line.
const std::string long_path = "/dev/serial/by-id/" + std::string(300, 'x') + "-if00-port0";

// The rows fix the parse rules. A line must begin with exactly "COMn Device: " in that letter
// case, with one space after the colon. Everything after that up to the line end is the device,
// with a trailing CR dropped and trailing spaces kept. A later line for the same port overrides an
// earlier one, an empty device counts as none, and any other line is skipped.
const parse_case parse_cases[] = {
    {"empty", "", std::nullopt, std::nullopt},
    {"one port", "COM2 Device: /dev/ttyUSB0\n", std::nullopt, "/dev/ttyUSB0"},
    {"both", "COM1 Device: /dev/ttyS0\nCOM2 Device: /dev/ttyACM0\n", "/dev/ttyS0", "/dev/ttyACM0"},
    {"cr lf", "COM1 Device: /dev/ttyUSB1\r\nCOM2 Device: /dev/ttyUSB2\r\n", "/dev/ttyUSB1", "/dev/ttyUSB2"},
    {"no line end", "COM1 Device: /dev/ttyUSB1", "/dev/ttyUSB1", std::nullopt},
    {"unknown lines around", "# kept by eep\nBaud: 9600\nCOM1 Device: /dev/ttyUSB3\n\n", "/dev/ttyUSB3",
     std::nullopt},
    {"last line wins", "COM1 Device: /dev/old\nCOM1 Device: /dev/new\n", "/dev/new", std::nullopt},
    {"empty path names nothing", "COM1 Device: \n", std::nullopt, std::nullopt},
    {"other case is another line", "com1 device: /dev/ttyUSB0\nCOM1 Device:/dev/ttyUSB0\n", std::nullopt,
     std::nullopt},
    {"spaces belong to the path", "COM1 Device: /dev/my port \n", "/dev/my port ", std::nullopt},
    {"very long path", "COM2 Device: " + long_path + "\n", std::nullopt, long_path},
};

TEST(PortsCfg, LinesNameTheDevicesOfBothPorts) {
    for (const parse_case& c : parse_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ports_cfg_device(c.text, 1), c.com1);
        EXPECT_EQ(ports_cfg_device(c.text, 2), c.com2);
    }
}

struct rewrite_case {
    const char* name;
    std::string before;
    int port;
    std::string device;
    std::string after;
};

// The rows fix the rewrite rules. The first line for the port is replaced where it stands, and
// later duplicates of it are dropped. Every other line is kept, and CR LF endings become LF. An
// unterminated last line gets its newline before a missing port line is appended at the end.
const rewrite_case rewrite_cases[] = {
    {"new file", "", 2, "/dev/ttyUSB0", "COM2 Device: /dev/ttyUSB0\n"},
    {"other port kept", "COM1 Device: /dev/ttyS0\n", 2, "/dev/ttyUSB0",
     "COM1 Device: /dev/ttyS0\nCOM2 Device: /dev/ttyUSB0\n"},
    {"replaced in place", "COM1 Device: /dev/a\n# note\nCOM2 Device: /dev/b\n", 1, "/dev/c",
     "COM1 Device: /dev/c\n# note\nCOM2 Device: /dev/b\n"},
    {"duplicates go", "COM1 Device: /dev/a\nCOM1 Device: /dev/b\nx\n", 1, "/dev/c", "COM1 Device: /dev/c\nx\n"},
    {"cr lf becomes lf", "# note\r\nCOM2 Device: /dev/b\r\n", 2, "/dev/d", "# note\nCOM2 Device: /dev/d\n"},
    {"last line without end", "# note", 1, "/dev/e", "# note\nCOM1 Device: /dev/e\n"},
    {"very long path", "", 1, long_path, "COM1 Device: " + long_path + "\n"},
};

TEST(PortsCfg, RewritingKeepsEveryOtherLine) {
    for (const rewrite_case& c : rewrite_cases) {
        SCOPED_TRACE(c.name);
        const std::string after = ports_cfg_with(c.before, c.port, c.device);
        EXPECT_EQ(after, c.after);
        // Reading the rewritten text back must give the saved device, so writer and parser agree
        // on the line format, the 329-character path included.
        EXPECT_EQ(ports_cfg_device(after, c.port), c.device);
    }
}

// The environment first, then PORTS.CFG in the configuration directory,
// then the built-in ports.
class ComDevices : public ::testing::Test {
protected:
    // Writes into the temporary directory that EEP_HOME names, which is where com_device_of and
    // save_com_device find PORTS.CFG.
    void write_ports_cfg(const std::string& text) { home.write("PORTS.CFG", text); }

    // Declared before eep_home because members are built in declaration order, so home.path is
    // ready when the variable is set; destruction runs in reverse.
    temporary_directory home{"eep-ports"};
    scoped_env eep_home{"EEP_HOME", home.path};
    // With nullptr for both variables, values from the shell running the tests cannot decide the
    // environment rows; the "nothing set" row expects built-in defaults.
    scoped_env com1{"EEP_COM1", nullptr};
    scoped_env com2{"EEP_COM2", nullptr};
};

TEST_F(ComDevices, EachComesFromTheFirstPlaceThatNamesIt) {
    struct source_case {
        const char* name;
        const char* env_com1;
        const char* env_com2;
        std::string ports_cfg;  // empty: no file
        com_device_choice com1;
        com_device_choice com2;
    };
    const source_case cases[] = {
        {"nothing set", nullptr, nullptr, "", {"/dev/ttyS0", device_source::builtin}, {"/dev/ttyS1", device_source::builtin}},
        {"file for one", nullptr, nullptr, "COM2 Device: /dev/ttyUSB0\n", {"/dev/ttyS0", device_source::builtin},
         {"/dev/ttyUSB0", device_source::ports_cfg}},
        {"environment wins", "/dev/ttyACM0", nullptr, "COM1 Device: /dev/ttyUSB0\nCOM2 Device: /dev/ttyUSB1\n",
         {"/dev/ttyACM0", device_source::environment}, {"/dev/ttyUSB1", device_source::ports_cfg}},
        {"empty variable is unset", "", "", "COM1 Device: /dev/ttyUSB0\n", {"/dev/ttyUSB0", device_source::ports_cfg},
         {"/dev/ttyS1", device_source::builtin}},
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.name);
        scoped_env env1("EEP_COM1", c.env_com1);
        scoped_env env2("EEP_COM2", c.env_com2);
        // Each row starts without a file; filesystem::remove just returns false when there is
        // none. An empty ports_cfg therefore means no file, not an empty one.
        std::filesystem::remove(home.file("PORTS.CFG"));
        if (!c.ports_cfg.empty()) write_ports_cfg(c.ports_cfg);
        for (int port : {1, 2}) {
            const com_device_choice& expected = port == 1 ? c.com1 : c.com2;
            const com_device_choice got = com_device_of(port);
            EXPECT_EQ(got.device, expected.device) << "COM" << port;
            EXPECT_EQ(got.source, expected.source) << "COM" << port;
            // com_device must give the same device that com_device_of reports, for every row and
            // both ports.
            EXPECT_EQ(com_device(port), expected.device);
        }
    }
    // Port 7 gets the same device as COM1.
    EXPECT_EQ(com_device(7), com_device(1));
}

TEST_F(ComDevices, SourcesHaveNames) {
    EXPECT_EQ(device_source_name(device_source::environment, 2), "EEP_COM2");
    EXPECT_EQ(device_source_name(device_source::ports_cfg, 1), "PORTS.CFG");
    EXPECT_EQ(device_source_name(device_source::builtin, 1), "default");
}

TEST_F(ComDevices, SavingKeepsTheOtherPortAndUnknownLines) {
    write_ports_cfg("# mine\nCOM1 Device: /dev/ttyS4\nCOM2 Device: /dev/ttyS5\n");
    // Only COM2's line changes; the comment and the COM1 line stay. The reads that follow see the
    // new device at once.
    ASSERT_TRUE(save_com_device(2, "/dev/serial/by-id/usb-x").ok());
    EXPECT_EQ(file_text(home.file("PORTS.CFG")),
              "# mine\nCOM1 Device: /dev/ttyS4\nCOM2 Device: /dev/serial/by-id/usb-x\n");
    EXPECT_EQ(com_device(2), "/dev/serial/by-id/usb-x");
    EXPECT_EQ(com_device(1), "/dev/ttyS4");
}

TEST_F(ComDevices, SavingMakesTheConfigurationDirectory) {
    // home.path ends in a separator, so this names three directories under it that do not exist
    // yet. This scoped_env overrides the fixture's EEP_HOME for this test only.
    scoped_env deeper("EEP_HOME", home.path + "not/yet/there/");
    ASSERT_TRUE(save_com_device(1, "/dev/ttyUSB0").ok());
    EXPECT_EQ(file_text(home.path + "not/yet/there/PORTS.CFG"), "COM1 Device: /dev/ttyUSB0\n");
}

// A PORTS.CFG that is there but cannot be read (here a folder of that
// name) is not replaced: its other lines would be lost.
TEST_F(ComDevices, WhatCannotBeReadIsNotReplaced) {
    // A directory with the file's name makes reading fail with EISDIR, and reason() gives that
    // error's standard message text.
    std::filesystem::create_directory(home.file("PORTS.CFG"));
    const save_outcome status = save_com_device(2, "/dev/ttyUSB0");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.reason(), "Is a directory");
    // The directory is still there, so nothing was written in its place.
    EXPECT_TRUE(std::filesystem::is_directory(home.file("PORTS.CFG")));
}

}  // namespace
}  // namespace eep::test
