/*
 * Tests the serial trace log written by headless transfers and by the Radio menu. Each line is a
 * timestamp with microseconds followed by text: "> " for a sent byte, "< " for a received byte or
 * a mark such as "timeout" or "stopped", and "#" for the header, driver notes, open failures and
 * the end result. The Trace fixture builds a memory image and the frame of its first page, uses a
 * 250 ms time-out and clears EEP_TRACE, so that the trace file comes from the option passed to
 * write or read. The helpers check and strip timestamps and build the expected lines from bytes.
 * The tests cover failing exchanges, whole writes, appending, driver notes, file mode, the choice
 * of file, files that cannot be opened and the menu path.
 */
#include "radio/serial_trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <ctime>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "radio/headless_transfer.h"
#include "support/transfer_fixture.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;

// The device path here is the one named in every expected header line.
const port_choice usb_port{"", "/dev/ttyUSB0"};

std::string hex(std::uint8_t byte) {
    char text[3];
    // Two upper-case hex digits, as trace lines show bytes. The array holds the digits and the
    // terminator.
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// The lines of a trace without their timestamps, each checked to begin
// with one of the right shape, and the times checked not to go back.
std::vector<std::string> trace_texts(const std::string& text) {
    // Group 1 is the fixed-width timestamp and group 2 the text after the single space.
    static const std::regex shape(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}) (.*)$)");
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    std::string previous;
    while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, shape)) {
            ADD_FAILURE() << "not a trace line: " << line;
            continue;
        }
        // Fixed-width timestamps sort as strings in time order, and the empty starting value sorts
        // before any of them.
        EXPECT_LE(previous, match[1].str()) << "time went back at: " << line;
        previous = match[1];
        lines.push_back(match[2]);
    }
    // Every line, the last included, must end in a newline.
    EXPECT_TRUE(text.empty() || text.ends_with('\n'));
    return lines;
}

std::vector<std::string> read_trace(const std::string& path) { return trace_texts(file_contents(path)); }

// The lines of bytes sent, each answered by the box with the same byte.
std::vector<std::string> echoed(const bytes& sent) {
    std::vector<std::string> lines;
    for (std::uint8_t b : sent) {
        lines.push_back("> " + hex(b));
        lines.push_back("< " + hex(b));
    }
    return lines;
}

std::vector<std::string> received(const bytes& data) {
    std::vector<std::string> lines;
    for (std::uint8_t b : data) lines.push_back("< " + hex(b));
    return lines;
}

// Concatenates the parts in the order given.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// --- Transfers ---------------------------------------------------------------

class Trace : public transfer_test {
protected:
    void SetUp() override {
        transfer_test::SetUp();
        // page0 is the framed first page, whose bytes predict the start of every write trace.
        set_keyboard(nullptr);  // headless, as on the command line
        image = encode_image();
        page0 = frame_of(page_message(image, 0));
    }

    bool write(std::string_view trace_option) {
        // True only when the transfer ends done. Failing transfers give false but still leave a
        // trace.
        return headless_write(usb_port, err, progress_style::lines, trace_option) == transfer_end::done;
    }
    bool read(std::string_view trace_option) {
        return headless_read(usb_port, err, progress_style::lines, backup, trace_option) == transfer_end::done;
    }

    temporary_directory dir;
    std::string path = dir.path + "trace.log";
    // An empty EEP_TRACE leaves the choice of file to the option alone.
    scoped_env no_trace{"EEP_TRACE", ""};
    // This 250 ms appears in every expected header line.
    scoped_env timeout{"EEP_SERIAL_TIMEOUT_MS", "250"};
    memory_image image{};
    bytes page0;
    std::ostringstream err;
    std::string backup;
};

// A write whose 11th byte goes unanswered, and a read whose radio starts
// after two empty waits and breaks off its first page after the count.
TEST_F(Trace, ShortExchangesGiveOneLinePerByteAndMarkTimeouts) {
    struct exchange_case {
        const char* name;
        std::function<bool()> run;
        std::vector<std::string> lines;
    };
    // The box echoes each byte it takes. With a lost answer, the 11th byte (index 10) gets no
    // echo, so the trace holds ten pairs and then a time-out.
    const bytes first_ten(page0.begin(), page0.begin() + 10);
    const exchange_case cases[] = {
        {"write",
         [this] {
             box.fault = box_fault::lost_answer;
             return write(path);
         },
         joined({{"# write /dev/ttyUSB0, timeout 250 ms"},
                 echoed(first_ten),
                 {"> " + hex(page0[10]), "< timeout", "# end: Write Failed ( Time Out Error )"}})},
        {"read",
         [this] {
             box.memory = image;
             box.fault = box_fault::page_cut;
             // Two empty waits come before the radio starts, giving the two leading time-outs. The
             // cut page then gives STX, '1', '0' and a time-out.
             box.press_ptt(2);
             return read(path);
         },
         joined({{"# read /dev/ttyUSB0, timeout 250 ms", "< timeout", "< timeout"},
                 received({0x02, '1', '0'}),
                 {"< timeout", "# end: Read Failed ( Time Out Error )"}})},
    };
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Traces append, so the file is removed before each case.
        std::remove(path.c_str());
        box = fake_pgm6{};
        EXPECT_FALSE(c.run());
        EXPECT_EQ(read_trace(path), c.lines);
    }
}

TEST_F(Trace, EveryByteOfAWholeWriteIsTraced) {
    ASSERT_TRUE(write(path));
    const std::vector<std::string> lines = read_trace(path);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "# write /dev/ttyUSB0, timeout 250 ms");
    EXPECT_EQ(lines.back(), "# end: OK");
    std::size_t sent = 0;
    // Each sent-byte line adds 1, so the count must equal the bytes the box recorded.
    for (const std::string& line : lines) sent += line.starts_with("> ");
    EXPECT_EQ(sent, box.sent.size());
    EXPECT_EQ(box.memory, image);
}

TEST_F(Trace, TransfersAppendAfterWhatIsThereAndFailedPortsAreNoted) {
    { std::ofstream(path) << "kept\n"; }
    ::mode_t old_mask = ::umask(022);
    // The port open fails, so the first transfer's trace is a header followed by the open failure
    // and no end line.
    open_error = port_outcome::failed(EACCES, "Permission denied", "dialout");
    EXPECT_FALSE(write(path));
    ::umask(old_mask);
    open_error.reset();
    box.fault = box_fault::lost_answer;
    // The lost answer hits the first page, giving the same ending as in the short write case.
    box.fault_page = 0;
    EXPECT_FALSE(write(path));

    const std::string text = file_contents(path);
    ASSERT_TRUE(text.starts_with("kept\n"));
    // substr(5) skips the five characters of "kept\n".
    const std::vector<std::string> lines = trace_texts(text.substr(5));
    const std::vector<std::string> expected = joined(
        {{"# write /dev/ttyUSB0, timeout 250 ms", "# Cannot open /dev/ttyUSB0: Permission denied",
          "# write /dev/ttyUSB0, timeout 250 ms"},
         echoed(bytes(page0.begin(), page0.begin() + 10)),
         {"> " + hex(page0[10]), "< timeout", "# end: Write Failed ( Time Out Error )"}});
    EXPECT_EQ(lines, expected);
}

// What the port's driver did with the request for low latency follows the
// transfer's first line; a port with no hardware behind it is refused.
TEST_F(Trace, TheDriversAnswerToLowLatencyIsNoted) {
    struct driver_case {
        const char* name;
        driver_facts facts;
        std::vector<std::string> first_lines;
    };
    // A value-initialised driver_facts gives no low-latency line, so the first byte follows the
    // header. A third field of 0 makes the port be refused as having no hardware.
    const driver_case cases[] = {
        {"on", {low_latency_result::on, "", 4}, {"# write /dev/ttyUSB0, timeout 250 ms", "# low latency: on"}},
        {"pty", {low_latency_result::unsupported, "", std::nullopt},
         {"# write /dev/ttyUSB0, timeout 250 ms", "# low latency: unsupported"}},
        {"refused", {low_latency_result::refused, "Operation not permitted", 4},
         {"# write /dev/ttyUSB0, timeout 250 ms", "# low latency: refused (Operation not permitted)"}},
        {"a test's device", {}, {"# write /dev/ttyUSB0, timeout 250 ms", "> 02"}},
        {"no hardware", {low_latency_result::on, "", 0},
         {"# write /dev/ttyUSB0, timeout 250 ms", "# Cannot open /dev/ttyUSB0: No serial port hardware"}},
    };
    for (const driver_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        box = fake_pgm6{};
        box.driver = c.facts;
        write(path);
        std::vector<std::string> lines = read_trace(path);
        // Only the leading lines are compared, and a shorter trace is compared whole.
        lines.resize(std::min(lines.size(), c.first_lines.size()));
        EXPECT_EQ(lines, c.first_lines);
    }
}

TEST_F(Trace, NewFileIsReadableByAllWritableByTheUser) {
    ::mode_t old_mask = ::umask(0);
    ASSERT_TRUE(write(path));
    ::umask(old_mask);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits, so any extra bit fails.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// Which file a transfer traces to: --trace wins over EEP_TRACE; neither
// means no file at all.
TEST_F(Trace, OptionOverridesTheEnvironmentAndNeitherMeansNoTrace) {
    struct choice_case {
        const char* name;
        const char* environment;  // file name in dir, or empty
        const char* option;
        const char* traced;  // the one file that must appear, or empty
    };
    const choice_case cases[] = {
        {"none", "", "", ""},
        {"environment", "env.log", "", "env.log"},
        {"option", "", "opt.log", "opt.log"},
        {"option_wins", "env.log", "opt.log", "opt.log"},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so listing it shows only the files this case made.
        const std::string where = dir.path + c.name + "/";
        fs::create_directory(where);
        // A non-empty name selects a file in the case's folder; an empty one sets EEP_TRACE to
        // empty.
        scoped_env variable("EEP_TRACE", *c.environment ? where + c.environment : "");
        const std::string option = *c.option ? where + c.option : "";
        // The chosen path, or empty when neither source names a file.
        EXPECT_EQ(trace_file_choice(option), *c.traced ? where + c.traced : "");
        box = fake_pgm6{};
        ASSERT_TRUE(write(option));
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(where)) files.push_back(entry.path().filename());
        // Exactly the one expected file appears, or none.
        EXPECT_EQ(files, *c.traced ? std::vector<std::string>{c.traced} : std::vector<std::string>{});
    }
}

// A trace file that cannot be opened is reported and the transfer goes on.
TEST_F(Trace, UnopenableFileIsReportedAndTheTransferGoesOn) {
    const std::string fifo = dir.path + "fifo";
    // Opening this FIFO to write while no reader holds it open gives the reason in the third case,
    // and the test expects that failure.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct unopenable_case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const unopenable_case cases[] = {
        {"missing_folder", dir.path + "no/such/trace.log", "No such file or directory"},
        {"folder", dir.path, "Is a directory"},
        {"fifo_without_reader", fifo, "No such device or address"},
    };
    for (const unopenable_case& c : cases) {
        SCOPED_TRACE(c.name);
        box = fake_pgm6{};
        err.str("");
        // The write still succeeds and fills the memory, and the reason goes to the error stream.
        ASSERT_TRUE(write(c.path));
        EXPECT_EQ(box.memory, image);
        EXPECT_TRUE(err.str().starts_with("eep: Cannot open trace file " + c.path + ": " + c.reason +
                                          "; going on without a trace\n"))
            << err.str();
    }
}

// --- The Radio menu --------------------------------------------------------

class MenuTrace : public transfer_test {
protected:
    temporary_directory dir;
    std::string path = dir.path + "trace.log";
    // An empty time-out variable leaves the 1000 ms default shown in the menu trace header.
    scoped_env timeout{"EEP_SERIAL_TIMEOUT_MS", ""};
};

// The key that stops a read waiting for the radio reaches the port through
// the trace, and the cut-short wait is told from a time-out.
TEST_F(MenuTrace, EnvironmentTracesTheMenusAndAKeyStopIsMarked) {
    scoped_env variable("EEP_TRACE", path);
    box.memory = encode_image();
    box.press_ptt(0, 5);
    // The key is pressed once the box has waited at least one slice, so the read is stopped during
    // its wait for the radio.
    keys.press_when = [&] { return box.slices_waited > 0; };
    read_all();
    EXPECT_TRUE(keys.panels.empty());
    EXPECT_EQ(box.cut_waits, 1);
    // Exactly one wait was cut short, and no breaker is left on the box once the read ends.
    EXPECT_FALSE(box.has_breaker());
    EXPECT_EQ(read_trace(path), (std::vector<std::string>{"# read COM1 (/dev/fake-com1), timeout 1000 ms",
                                                                "< stopped", "# end: stopped by a key"}));
}

TEST_F(MenuTrace, UnopenableFileGetsAPanelThatFitsAndTheWriteGoesOn) {
    // The 60-character folder doesn't exist, and its name makes the message too long for the
    // panel, so it is shortened with "..." and keeps its end.
    const std::string deep = dir.path + std::string(60, 'd') + "/trace.log";
    scoped_env variable("EEP_TRACE", deep);
    write_all();
    EXPECT_EQ(box.memory, encode_image());
    ASSERT_EQ(keys.panels.size(), 1u);
    const std::string& row = keys.panels[0].rows[10];
    EXPECT_NE(row.find("Cannot open trace file ..."), std::string::npos) << row;
    EXPECT_NE(row.find("d/trace.log: No such file or directory"), std::string::npos) << row;
    // At width 68 the message comes out exactly 68 characters long.
    EXPECT_EQ(trace_failure_message(deep, "No such file or directory", 68).size(), 68u);
}

}  // namespace
}  // namespace eep::test
