/*
 * Checks the platform text helpers, the outcome type and write_fully against fixed examples. These
 * cover ASCII-only case changes and comparisons, digit tests, trimming, cutting and shortening
 * from the start, outcome reasons built from words or an errno, and full writes through a pipe.
 * Table-driven tests run each row under SCOPED_TRACE, so a failure names the row it came from.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/descriptor_io.h"
#include "platform/outcome.h"

namespace eep {
namespace {

// Case is ASCII's alone: code page 437 letters (0x84 a-umlaut, 0x8E its
// capital) and box glyphs pass as they are.
TEST(Text, CaseChangesOnlyAsciiLetters) {
    struct case_case {
        std::string text;
        std::string upper;
        std::string lower;
    };
    const case_case cases[] = {
        {"hf.txt", "HF.TXT", "hf.txt"},
        {"C:\\Home\\Anna", "C:\\HOME\\ANNA", "c:\\home\\anna"},
        {"\x84\x8E\xB3 z@[`{", "\x84\x8E\xB3 Z@[`{", "\x84\x8E\xB3 z@[`{"},
        {"", "", ""},
    };
    for (const case_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(upper_case(c.text), c.upper);
        EXPECT_EQ(lower_case(c.text), c.lower);
        // This holds for every row because both columns come from the same text, and in the code
        // page 437 row the high bytes are identical on both sides.
        EXPECT_TRUE(same_ignoring_case(c.upper, c.lower));
    }
    // A match at the start is not equality: the lengths differ, so the comparison must fail.
    EXPECT_FALSE(same_ignoring_case("COM1", "COM10"));
    // These bytes are one letter's two cases in code page 437, but case folding covers ASCII only,
    // so they stay different.
    EXPECT_FALSE(same_ignoring_case("\x84", "\x8E"));
    EXPECT_TRUE(begins_ignoring_case("com2", "COM"));
    // A text shorter than the prefix cannot begin with it, even though "CO" matches as far as it
    // goes.
    EXPECT_FALSE(begins_ignoring_case("CO", "COM"));
    EXPECT_TRUE(ends_ignoring_case("qelmr358.hlp", ".HLP"));
    EXPECT_FALSE(ends_ignoring_case("HLP", ".HLP"));
    // Characters held in ints: a byte keeps its value, an end mark too.
    EXPECT_EQ(upper(int{'q'}), 'Q');
    // 0xE4 held in an int is above ASCII and must come back unchanged; -1 on the next line must
    // come back as -1.
    EXPECT_EQ(upper(0xE4), 0xE4);
    EXPECT_EQ(upper(-1), -1);
}

TEST(Text, DigitsAreTheTenAsciiDigits) {
    EXPECT_TRUE(is_digit('0'));
    EXPECT_TRUE(is_digit('9'));
    EXPECT_FALSE(is_digit('/'));
    EXPECT_FALSE(is_digit(':'));
    EXPECT_FALSE(is_digit(-1));
    // The low byte here is '5', so a helper that truncated its argument to a byte would wrongly
    // report a digit.
    EXPECT_FALSE(is_digit(0x100 + '5')) << "an int beyond a byte is no digit";
    EXPECT_TRUE(all_digits("007"));
    EXPECT_TRUE(all_digits("")) << "no character is anything but a digit";
    EXPECT_FALSE(all_digits("7.1"));
    EXPECT_FALSE(all_digits(" 7"));
}

TEST(Text, TrimmingCuttingAndShortening) {
    EXPECT_EQ(trimmed("  LSB  "), "LSB");
    EXPECT_EQ(trimmed(" \t50 W\t", " \t"), "50 W");
    // With no set given, the leading tab stays, so the default set is narrower than the explicit "
    // \t" used above.
    EXPECT_EQ(trimmed("\tx"), "\tx") << "only the blanks asked for";
    EXPECT_EQ(trimmed("    "), "");
    EXPECT_EQ(cut_to("QELMR358.HLP", 8), "QELMR358");
    EXPECT_EQ(cut_to("HF", 8), "HF");

    struct shortening_case {
        std::string text;
        std::size_t room;
        std::string shown;
    };
    const shortening_case cases[] = {
        {"/dev/ttyUSB0", 12, "/dev/ttyUSB0"},
        {"/dev/ttyUSB0", 11, ".../ttyUSB0"},
        {"/dev/ttyUSB0", 4, "...0"},
        {"/dev/ttyUSB0", 3, "/dev/ttyUSB0"},  // no room for anything but the dots
    };
    for (const shortening_case& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(shortened_at_start(c.text, c.room), c.shown);
    }
}

TEST(Outcome, SaysWhyInWords) {
    EXPECT_TRUE(outcome().ok());
    EXPECT_EQ(outcome().reason(), "");
    const outcome refused = outcome::failure("Not a regular file");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.reason(), "Not a regular file");
    EXPECT_EQ(outcome::system_failure(ENOENT).reason(), std::strerror(ENOENT));
    EXPECT_EQ(outcome::system_failure(EACCES, "/dev/ttyS0").reason(),
              std::string("/dev/ttyS0: ") + std::strerror(EACCES));
    EXPECT_FALSE(outcome::failure("").ok()) << "a failure is one whatever its words";
}

// A pipe takes a limited amount at a time: a blocking write goes on until a
// reader has taken everything; a non-blocking one stops where the pipe is
// full and says how far it got.
TEST(WriteFully, GoesOnAfterShortWritesAndStopsAtAnError) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // One MiB is more than a pipe takes at once, so write_fully has to keep writing after short
    // writes.
    const std::string data(1 << 20, 'x');
    std::string got;
    // The reader drains until read returns 0, which happens only once ends[1] is closed below.
    // Closing it must therefore come before join, or the join never returns.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
    });
    std::size_t written = 0;
    EXPECT_TRUE(write_fully(ends[1], data, &written));
    EXPECT_EQ(written, data.size());
    ::close(ends[1]);
    reader.join();
    EXPECT_EQ(got, data);
    ::close(ends[0]);

    // No reader drains this non-blocking pipe, so writes fill it and then fail with EAGAIN.
    // written then counts only what fit.
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    EXPECT_FALSE(write_fully(ends[1], data, &written));
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, data.size());
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace eep
