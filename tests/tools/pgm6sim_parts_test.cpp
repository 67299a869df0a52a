// The simulator's parts around the box: frames, the paced wire, the command
// line and the image file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pgm6sim/frame.h"
#include "pgm6sim/image_file.h"
#include "pgm6sim/options.h"
#include "pgm6sim/wire.h"
#include "support/scratch.h"

namespace eep::sim {
namespace {

using std::chrono::microseconds;

// --- Frames -------------------------------------------------------------------

TEST(Frame, AcknowledgementIsSevenBytes) {
    // Each message byte goes out as two ASCII hex digits between 0x02 and 0x03, then one check
    // byte: 0x01 0x77 becomes '0' '1' '7' '7', so 1 + 4 + 1 + 1 gives seven bytes, with 0x02 as
    // the check byte the encoder must produce.
    const std::uint8_t ack[] = {0x01, 0x77};
    EXPECT_EQ(encode_frame(ack), (byte_string{0x02, 0x30, 0x31, 0x37, 0x37, 0x03, 0x02}));
}

TEST(Frame, PageIsThirtySevenBytesOfUpperCaseHex) {
    // Brace initialisation makes a one-element string holding the count 16, not sixteen zero
    // bytes; the loop then adds the data bytes 0xA0 to 0xAF.
    byte_string message{16};
    for (int i = 0; i < 16; ++i) message.push_back(static_cast<std::uint8_t>(0xA0 + i));
    byte_string frame = encode_frame(message);
    // 17 message bytes give 34 hex digits; with the opening byte, etx and the check byte that is
    // 37.
    ASSERT_EQ(frame.size(), 37u);
    // Characters 1 to 6 are the count "10" and the first two data bytes "A0" "A1", which shows the
    // digits are upper case and the count leads.
    EXPECT_EQ(std::string(frame.begin() + 1, frame.begin() + 7), "10A0A1");
    // Index 35 is the last digit's successor, so etx sits just before the final check byte at
    // index 36.
    EXPECT_EQ(frame[35], etx);
}

// Feeds the bytes one at a time and keeps only the last frame the parser completed; it returns
// nothing when no frame finished, which the runaway test relies on.
std::optional<received_frame> parse(const byte_string& bytes, frame_parser& parser) {
    std::optional<received_frame> last;
    for (std::uint8_t b : bytes)
        if (auto f = parser.feed(b)) last = f;
    return last;
}

TEST(Frame, ParserReadsBackWhatIsEncodedAfterAnyNoise) {
    // A count of 3 followed by three data bytes, covering both extremes 0x00 and 0xFF.
    const std::uint8_t message[] = {3, 0x00, 0xFF, 0x3C};
    // The noise includes 0x03, the etx value, so a stray end byte outside a frame must not finish
    // or confuse anything.
    byte_string bytes = {0x00, 0x41, 0x03};
    byte_string frame = encode_frame(message);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    frame_parser parser;
    std::optional<received_frame> got = parse(bytes, parser);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->bcc_ok);
    EXPECT_EQ(got->message, byte_string(std::begin(message), std::end(message)));
    // After the check byte the parser must be back outside a frame, ready for the next opening
    // byte.
    EXPECT_FALSE(parser.in_frame());
}

TEST(Frame, MalformedFramesCarryNoMessage) {
    struct malformed {
        const char* name;
        byte_string bytes;
        bool bcc_ok;
    };
    // Wraps raw text in 0x02 and 0x03 and appends frame_bcc over those bytes, so every case except
    // the spoiled one carries a correct check byte.
    auto with_bcc = [](const std::string& text) {
        const std::string body = '\x02' + text + '\x03';
        byte_string f(body.begin(), body.end());
        f.push_back(frame_bcc(f));
        return f;
    };
    byte_string spoiled = with_bcc("0177");
    // Flipping one bit of a correct check byte makes the only case whose bcc_ok must come out
    // false.
    spoiled.back() ^= 0x20;
    // "0277" claims two data bytes but carries one, and "017777" claims one but carries two; the
    // remaining cases break the hex digits themselves.
    const malformed cases[] = {
        {"wrong check byte", spoiled, false},
        {"count larger than the data", with_bcc("0277"), true},
        {"count smaller than the data", with_bcc("017777"), true},
        {"lower-case digit", with_bcc("01a7"), true},
        {"odd number of characters", with_bcc("017"), true},
        {"no characters", with_bcc(""), true},
    };
    for (const malformed& c : cases) {
        SCOPED_TRACE(c.name);
        frame_parser parser;
        std::optional<received_frame> got = parse(c.bytes, parser);
        // Even a malformed frame is still reported, with bcc_ok set, so a caller can answer it;
        // only the decoded message stays empty.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bcc_ok, c.bcc_ok);
        EXPECT_FALSE(got->message);
    }
}

TEST(Frame, FrameWithoutEtxIsDroppedWithinTheReceiveArea) {
    frame_parser parser;
    // One opening byte, then resize pads with '0' digits to frame_limit + 5 bytes in all, with no
    // etx anywhere.
    byte_string runaway(1, stx);
    runaway.resize(frame_limit + 5, '0');
    EXPECT_FALSE(parse(runaway, parser));
    // The parser's buffered size staying under frame_limit shows it discarded the runaway frame
    // instead of growing without end.
    EXPECT_LT(parser.size(), frame_limit);
    const std::uint8_t ack[] = {0x01, 0x77};
    // After reset the same parser must read a good frame again, so the overflow leaves it usable.
    parser.reset();
    std::optional<received_frame> got = parse(encode_frame(ack), parser);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->message);
}

// --- Wire -------------------------------------------------------------------

TEST(Wire, ByteTimeIsTwelveBitsAt9600Baud) { EXPECT_EQ(line_byte_time, microseconds(1250)); }

TEST(Wire, WithoutByteTimeEverythingArrivesAtOnce) {
    // A pacer built without a byte time delivers every pushed byte at the moment it was pushed.
    wire_pacer wire;
    const time_point t0{};
    const std::uint8_t bytes[] = {1, 2, 3};
    wire.push(bytes, t0);
    EXPECT_EQ(wire.take_arrived(t0), (byte_string{1, 2, 3}));
    EXPECT_TRUE(wire.empty());
}

TEST(Wire, BytesFollowEachOtherOneByteTimeApart) {
    wire_pacer wire(line_byte_time);
    const time_point t0{};
    const std::uint8_t bytes[] = {1, 2, 3};
    wire.push(bytes, t0);
    // Byte n of a burst pushed at t0 arrives at t0 + n × 1250 µs: 1250, 2500, 3750.
    EXPECT_EQ(wire.next_arrival(), t0 + microseconds(1250));
    // One microsecond before the first arrival nothing is ready.
    EXPECT_EQ(wire.take_arrived(t0 + microseconds(1249)), byte_string{});
    EXPECT_EQ(wire.take_arrived(t0 + microseconds(2500)), (byte_string{1, 2}));
    // Sent while the third is still travelling: it queues behind it.
    const std::uint8_t more[] = {4};
    // Pushed at 2600 µs while byte 3 is due at 3750 µs, byte 4 is timed from that arrival, not
    // from its sending: 3750 + 1250 = 5000 rather than 3850.
    wire.push(more, t0 + microseconds(2600));
    auto third = wire.pop_arrived(t0 + microseconds(3750));
    ASSERT_TRUE(third);
    // pop_arrived hands back the byte together with its scheduled arrival time, not the time asked
    // about.
    EXPECT_EQ(third->second, t0 + microseconds(3750));
    EXPECT_EQ(wire.next_arrival(), t0 + microseconds(5000));
    // A byte sent on an idle line takes one byte time from its sending.
    wire.take_arrived(t0 + microseconds(5000));
    // With the line drained at 5000 µs, a byte pushed at 9000 µs is timed from its push: 9000 +
    // 1250 = 10250.
    wire.push(more, t0 + microseconds(9000));
    EXPECT_EQ(wire.next_arrival(), t0 + microseconds(10250));
}

// The box takes a byte as soon as it is read, stamped with its arrival.
TEST(Wire, NextByteComesEarlyWithItsArrivalTime) {
    wire_pacer wire(line_byte_time);
    const time_point t0{};
    const std::uint8_t bytes[] = {7, 8};
    wire.push(bytes, t0);
    // pop_next ignores the clock and returns the next queued byte with the arrival time it was
    // scheduled for, even though that lies in the future.
    auto first = wire.pop_next();
    auto second = wire.pop_next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, std::make_pair(std::uint8_t{7}, t0 + microseconds(1250)));
    EXPECT_EQ(*second, std::make_pair(std::uint8_t{8}, t0 + microseconds(2500)));
    // Once the queue is empty pop_next returns nothing.
    EXPECT_FALSE(wire.pop_next());
}

// --- Command line -------------------------------------------------------------

// How parse_options went, with the options it made.
struct parsed_line : outcome {
    sim_options options;
};
parsed_line parse_line(std::vector<std::string_view> args) {
    parsed_line line;
    // Assigns only the outcome base, leaving the options parse_options wrote untouched.
    static_cast<outcome&>(line) = parse_options(args, line.options);
    return line;
}

TEST(Options, Defaults) {
    parsed_line parsed = parse_line({});
    ASSERT_TRUE(parsed.ok());
    const sim_options& o = parsed.options;
    // With no arguments every optional setting stays empty, no fault is set and logging is normal.
    EXPECT_FALSE(o.image_path);
    EXPECT_FALSE(o.link_path);
    EXPECT_FALSE(o.ptt_after);
    EXPECT_FALSE(o.auto_ptt);
    EXPECT_FALSE(o.wire_time);
    EXPECT_EQ(o.fault.kind, fault_kind::none);
    EXPECT_EQ(o.log, verbosity::normal);
}

TEST(Options, EveryOptionInBothForms) {
    // Mixes the "--name value" and "--name=value" forms, and covers flags that take no value.
    parsed_line parsed = parse_line({"--image", "radio.img", "--link=/tmp/com1", "--ptt-after", "2.5",
                                        "--auto-ptt=200", "--wire-time", "--fault", "two-data-bytes",
                                        "--fault-page=127", "--verbose"});
    ASSERT_TRUE(parsed.ok()) << parsed.reason();
    const sim_options& o = parsed.options;
    EXPECT_EQ(o.image_path, "radio.img");
    EXPECT_EQ(o.link_path, "/tmp/com1");
    // --ptt-after is read in seconds and may be fractional: 2.5 s is 2500 ms.
    EXPECT_EQ(o.ptt_after, std::chrono::milliseconds(2500));
    EXPECT_EQ(o.auto_ptt, milliseconds(200));
    EXPECT_TRUE(o.wire_time);
    EXPECT_EQ(o.fault.kind, fault_kind::two_data_bytes);
    EXPECT_EQ(o.fault.page, 127u);
    EXPECT_EQ(o.log, verbosity::verbose);
}

TEST(Options, AutoPttWithoutValueWaitsTheDefault) {
    // --auto-ptt followed by another option takes no value and falls back to default_auto_ptt;
    // --quiet is parsed as its own option, not swallowed as a value.
    parsed_line parsed = parse_line({"--auto-ptt", "--quiet"});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.auto_ptt, default_auto_ptt);
    EXPECT_EQ(parsed.options.log, verbosity::quiet);
}

TEST(Options, EveryFaultHasItsName) {
    for (const char* name :
         {"lost-byte", "bad-bcc", "zero-count", "two-data-bytes", "stall", "hangup", "bad-cell"}) {
        SCOPED_TRACE(name);
        parsed_line parsed = parse_line({"--fault", name});
        ASSERT_TRUE(parsed.ok());
        // Each name parsed into a kind comes back unchanged from fault_name, and without
        // --fault-page the page is 0.
        EXPECT_EQ(fault_name(parsed.options.fault.kind), name);
        EXPECT_EQ(parsed.options.fault.page, 0u);
    }
}

TEST(Options, UsageErrorsSayWhatIsWrong) {
    struct bad_case {
        std::vector<std::string_view> args;
        const char* says;
    };
    // Each reason need only contain the given text; --fault-page must follow a --fault and must be
    // a whole number from 0 to 127, so 128, -1 and "1x" all fail.
    const bad_case cases[] = {
        {{"--image"}, "--image needs a value"},
        {{"--image="}, "--image needs a value"},
        {{"--fault", "smoke"}, "unknown fault smoke"},
        {{"--fault-page", "3"}, "--fault-page needs --fault"},
        {{"--fault", "stall", "--fault-page", "128"}, "0 to 127"},
        {{"--fault", "stall", "--fault-page", "-1"}, "0 to 127"},
        {{"--fault", "stall", "--fault-page", "1x"}, "0 to 127"},
        {{"--ptt-after", "soon"}, "--ptt-after takes seconds"},
        {{"--ptt-after", "-2"}, "--ptt-after takes seconds"},
        {{"--auto-ptt=fast"}, "--auto-ptt takes milliseconds"},
        {{"--wire-time=yes"}, "without a value"},
        {{"--baud", "4800"}, "unknown option --baud"},
        {{"radio.img"}, "unknown option radio.img"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        parsed_line parsed = parse_line(c.args);
        EXPECT_FALSE(parsed.ok());
        // The full reason is printed when the expected text is missing.
        EXPECT_NE(parsed.reason().find(c.says), std::string::npos) << parsed.reason();
    }
}

// --- Image file -----------------------------------------------------------------

class ImageFile : public ::testing::Test {
protected:

    // Reads the whole file as raw bytes; an unreadable file gives an empty string.
    byte_string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return byte_string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> entries() {
        std::vector<std::string> names;
        // Lists every name left in the scratch directory, which shows whether a temporary file was
        // left behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
        return names;
    }

    test::temporary_directory scratch{"pgm6sim-image"};
    // Declared after scratch because members start up in declaration order and this path comes
    // from it.
    std::string dir = scratch.plain_path();
};

TEST_F(ImageFile, MissingFileIsCreatedBlankWithItsHeader) {
    const std::string path = dir + "/radio.img";
    memory_image image{};
    // Loading a path that does not exist creates the file rather than failing.
    const outcome loaded = load_or_create_image(path, image);
    ASSERT_TRUE(loaded.ok()) << loaded.reason();
    EXPECT_EQ(image, blank_image());
    // The file on disk is all zero except three fixed header bytes at offsets 0, 1 and 8.
    byte_string expected(image_size, 0);
    expected[0] = 0xA5;
    expected[1] = 0x63;
    expected[8] = 0x59;
    EXPECT_EQ(contents(path), expected);
}

TEST_F(ImageFile, SavedImageLoadsBackAndLeavesNoTemporaryFile) {
    const std::string path = dir + "/radio.img";
    memory_image image{};
    // i × 31 truncated to a byte gives a pattern that differs from the blank image, for example i
    // = 9 gives 279 − 256 = 23.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
    // Saving once first makes the second save replace an existing file, the case where a temporary
    // copy could be left over.
    const outcome first = save_image(path, blank_image());
    ASSERT_TRUE(first.ok()) << first.reason();
    const outcome second = save_image(path, image);
    ASSERT_TRUE(second.ok()) << second.reason();
    memory_image loaded{};
    EXPECT_TRUE(load_or_create_image(path, loaded).ok());
    EXPECT_EQ(loaded, image);
    EXPECT_EQ(entries(), std::vector<std::string>{"radio.img"});
}

TEST_F(ImageFile, FileOfAnotherSizeIsRefused) {
    // Empty, one byte short and one byte long are all refused; the same path is rewritten on each
    // pass.
    for (std::size_t size : {std::size_t{0}, image_size - 1, image_size + 1}) {
        SCOPED_TRACE(size);
        const std::string path = dir + "/other.bin";
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        memory_image image{};
        const outcome loaded = load_or_create_image(path, image);
        EXPECT_FALSE(loaded.ok());
        EXPECT_NE(loaded.reason().find("not a memory image"), std::string::npos) << loaded.reason();
        // A refused file keeps its size, so loading never overwrites a file it does not recognise.
        EXPECT_EQ(contents(path).size(), size);  // left as it was
    }
}

TEST_F(ImageFile, UnwritablePlaceIsReported) {
    // The parent directories do not exist, so creating the blank file must fail.
    const std::string path = dir + "/no/such/dir/radio.img";
    memory_image image{};
    const outcome loaded = load_or_create_image(path, image);
    EXPECT_FALSE(loaded.ok());
    // The reason carries the system's error text for the missing directory.
    EXPECT_NE(loaded.reason().find("No such file or directory"), std::string::npos) << loaded.reason();
}

}  // namespace
}  // namespace eep::sim
