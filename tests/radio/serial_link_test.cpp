/*
 * Tests the serial link's byte services, frame sending and frame receiving against a fake box that
 * plays back scripted bytes and time-outs and records what was sent. Before each test the fixture
 * installs the fake box as the serial device and a scripted keyboard, then resets the receive work
 * area. Teardown detaches the box and puts back the earlier keyboard. The frame helpers build STX,
 * upper-case hex characters, ETX and an exclusive-OR check byte. The receive table runs one
 * receive function per case and checks its code, the caller's buffer, the bytes left unread and
 * RWORK. Keyboard cases use a key that appears after a set number of receives.
 */
#include "radio/serial_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "support/fake_box.h"

namespace eep::test {
namespace {

using bytes = std::vector<std::uint8_t>;
using wire = std::vector<wire_byte>;

// Every byte of the caller's buffer starts as this marker, so any write by a receive shows up when
// the whole buffer is compared.
constexpr std::uint8_t untouched = 0xEE;

// Joins scripted streams in order; `a` is taken by value, so it can be extended and returned.
wire operator+(wire a, const wire& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each character becomes one scripted byte, never a time-out.
wire chars(std::string_view text) { return wire(text.begin(), text.end()); }

// STX, the characters, ETX and the exclusive OR of everything after the STX.
wire frame(std::string_view text) {
    // For frame("0177"): 0x30^0x31^0x37^0x37^0x03 gives a check byte of 0x02, the last byte
    // expected in the seven-byte acknowledgement test.
    wire out = wire{STX} + chars(text) + wire{ETX};
    std::uint8_t bcc = 0;
    // Starting at index 1 leaves the STX out of the check but takes in the ETX.
    for (std::size_t i = 1; i < out.size(); ++i) bcc ^= *out[i];
    out.push_back(bcc);
    return out;
}

wire without_bcc(wire w) {
    // Dropping the check byte makes the receive meet the end of the script where it expects the
    // BCC.
    w.pop_back();
    return w;
}

wire with_bad_bcc(wire w) {
    // Flipping one bit keeps the byte present but makes the check fail.
    w.back() = static_cast<std::uint8_t>(*w.back() ^ 0x40);
    return w;
}

std::string repeat(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

bytes sent_frame(std::string_view text) {
    bytes out;
    // The frame holds no time-outs, so every element can be dereferenced to the byte the box
    // records as sent.
    for (wire_byte b : frame(text)) out.push_back(*b);
    return out;
}

// A key that is pressed once the box has been asked for a byte `after` times.
class key_after_receives : public keyboard_device {
public:
    key_after_receives(const fake_box& box, std::size_t after) : box_(box), after_(after) {}
    // The key shows as waiting once the box has counted `after_` receives, and stops waiting after
    // read_key has taken it once.
    bool key_waiting() override { return !consumed && box_.receive_count >= after_; }
    key_code read_key() override {
        consumed = true;
        return key::esc;
    }
    bool consumed = false;

private:
    const fake_box& box_;
    std::size_t after_;
};

class SerialLink : public ::testing::Test {
protected:
    // The receive work area is reset after the device is installed, so every test starts with an
    // empty RWORK. The old keyboard is kept for TearDown.
    void SetUp() override {
        set_sio_device(&box);
        previous_keyboard = set_keyboard(&keys);
        rwork_init();
    }
    void TearDown() override {
        // The box is a fixture member, so the device pointer is cleared before the box is
        // destroyed.
        set_sio_device(nullptr);
        set_keyboard(previous_keyboard);
    }

    // The caller's buffer is exactly as large as a receive may fill, so that
    // a sanitizer build catches any write past it.
    bytes buffer = bytes(message_buffer_size, untouched);
    fake_box box;
    scripted_keyboard keys;
    keyboard_device* previous_keyboard = nullptr;
};

// --- Serial services ----------------------------------------------------

TEST_F(SerialLink, ReceiveServicesReportTimeOutOnlyInTheWord) {
    // Script: a byte, a time-out, a byte, a time-out.
    box.reply({0x41, std::nullopt, 0x42, std::nullopt});
    EXPECT_EQ(in_sio_word(), 0x0041);
    // The word form reports a time-out as 0x8000, apart from any byte value.
    EXPECT_EQ(in_sio_word(), 0x8000);
    EXPECT_EQ(in_sio(), 0x42);
    // The byte form gives 0x00 on a time-out, the same as a received zero byte.
    EXPECT_EQ(in_sio(), 0x00);
}

TEST_F(SerialLink, WithoutADeviceEveryReceiveTimesOut) {
    // With no device, init and output still return, and every receive reports a time-out.
    set_sio_device(nullptr);
    init_sio();
    out_sio(0x41);
    EXPECT_EQ(in_sio_word(), 0x8000);
}

// --- Sending ----------------------------------------------------------------

TEST_F(SerialLink, AcknowledgementTravelsAsSevenBytes) {
    const std::uint8_t response[] = {0x01, 0x77};
    EXPECT_EQ(send_sequence(response), result_ok);
    // The count and each data byte go out as two hex characters, framed and checked.
    EXPECT_EQ(box.sent, (bytes{0x02, 0x30, 0x31, 0x37, 0x37, 0x03, 0x02}));
}

TEST_F(SerialLink, PageTravelsAsThirtySevenBytesEachAnswered) {
    // The first byte is the count, 16, and sixteen data bytes follow.
    const std::uint8_t page[] = {16,   0x00, 0x1B, 0x77, 0x40, 0x00, 0x1E, 0x84, 0x80,
                                 0xA5, 0x63, 0x59, 0xC7, 0x0F, 0xF0, 0x9A, 0xFF};
    box.answer_with = 0x15;  // what the box answers is not looked at
    EXPECT_EQ(send_sequence(page), result_ok);
    EXPECT_EQ(box.sent, sent_frame("10001B7740001E8480A56359C70FF09AFF"));
    // 37 = STX + 2 count characters + 32 data characters + ETX + BCC.
    EXPECT_EQ(box.sent.size(), 37u);
    // One receive per sent byte: every byte waits for the box's answer.
    EXPECT_EQ(box.receive_count, 37u);
}

TEST_F(SerialLink, MissingAnswerStopsTheFrame) {
    const std::uint8_t response[] = {0x01, 0x77};
    // The box answers only `answered` bytes, so sending stops at the first unanswered byte, and
    // sent is one more than answered.
    for (std::size_t answered : {0u, 3u, 6u}) {
        SCOPED_TRACE(answered);
        // A fresh box for each pass, so counts from the previous pass don't carry over.
        box = fake_box{};
        box.answer_limit = answered;
        EXPECT_EQ(send_sequence(response), result_timeout);
        EXPECT_EQ(box.sent.size(), answered + 1);
    }
}

TEST_F(SerialLink, EmptyMessageSendsNothing) {
    const std::uint8_t empty[] = {0};
    EXPECT_EQ(send_sequence(empty), result_ok);
    EXPECT_TRUE(box.sent.empty());
}

// Only the count byte exists: a message that claims more than a frame can
// carry must not be read, let alone expanded into SWORK.
TEST_F(SerialLink, OversizeMessageIsRefusedUnsent) {
    // 18 is one past the largest count of 17. The one-byte allocation makes any read past the
    // count byte visible to a sanitizer.
    for (std::uint8_t count : {std::uint8_t{18}, std::uint8_t{255}}) {
        SCOPED_TRACE(count);
        auto message = std::make_unique<std::uint8_t[]>(1);
        message[0] = count;
        EXPECT_EQ(send_sequence(message.get()), result_length_error);
        EXPECT_TRUE(box.sent.empty());
    }
}

TEST_F(SerialLink, LargestMessageFillsThirtyNineBytes) {
    // 17 data bytes give 1 + 2 + 34 + 1 + 1 = 39 bytes, the largest frame.
    bytes message(18, 0xAB);
    message[0] = 17;
    EXPECT_EQ(send_sequence(message.data()), result_ok);
    EXPECT_EQ(box.sent, sent_frame("11" + repeat("AB", 17)));
}

// --- Receiving --------------------------------------------------------------

TEST(SerialLinkCharacters, OnlyUpperCaseHexDigitsAreLetters) {
    struct pair_case {
        char high, low;
        std::uint8_t byte;
    };
    const pair_case cases[] = {
        {'0', '0', 0x00}, {'7', '7', 0x77}, {'F', 'F', 0xFF}, {'A', '9', 0xA9},
        {'0', 'a', 0x31},  // 'a' - 0x30
        {'a', '0', 0x10},  // (0x31 << 4) in 8 bits
        {'G', '0', 0x70},  // 'G' is no letter digit either: 0x17 << 4
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE((std::string{c.high, c.low}));
        // Only '0'–'9' and 'A'–'F' give their hex values. Any other character is offset by 0x30
        // alone, and the shifted high nibble is cut to 8 bits.
        EXPECT_EQ(rwork_chg_char_to_bin_sub(static_cast<std::uint8_t>(c.high), static_cast<std::uint8_t>(c.low)),
                  c.byte);
    }
}

using receive_fn = std::uint8_t (*)(std::uint8_t*);

// One row of the receive table. `unread` counts the scripted bytes still waiting after the call,
// including time-outs.
struct receive_case {
    const char* name;
    receive_fn receive;
    wire stream;
    std::uint8_t code;
    bytes message;       // what the caller's buffer starts with on code 1
    std::size_t unread;  // script bytes the receive must not have taken
};

// A count byte followed by `count` copies of one data byte.
bytes message_of(std::uint8_t count, std::uint8_t data) {
    // `count + 1u` is computed as unsigned int, so a count of 255 yields 256 bytes. message_of(16,
    // 0x55) gives 17 bytes, starting with 16.
    bytes m(count + 1u, data);
    m[0] = count;
    return m;
}

// "10" then 32 '5' characters is a count of 16 and sixteen 0x55 bytes, the same bytes as
// page_message.
const wire page_frame = frame("10" + repeat("5", 32));
const bytes page_message = message_of(16, 0x55);

// rev_sequence_1 reads a reply and rev_sequence_2 a page. A reply whose first byte is not STX
// fails at once and leaves the whole 7-byte frame unread, while a page skips noise until STX. A
// character left over after the counted pairs is ignored. With no ETX, reading stops after 39
// bytes, so 2 of the 41 stay unread.
const receive_case receive_cases[] = {
    {"reply", rev_sequence_1, frame("0177"), result_ok, {1, 0x77}, 0},
    {"reply with letters", rev_sequence_1, frame("02A5FF"), result_ok, {2, 0xA5, 0xFF}, 0},
    {"lower-case letter", rev_sequence_1, frame("010a"), result_ok, {1, 0x31}, 0},
    {"stray character after the data", rev_sequence_1, frame("01777"), result_ok, {1, 0x77}, 0},
    {"reply not starting with STX", rev_sequence_1, wire{0x06} + frame("0177"), result_stx_error, {}, 7},
    {"no reply", rev_sequence_1, wire{std::nullopt} + frame("0177"), result_stx_error, {}, 7},
    {"reply count 00", rev_sequence_1, frame("00"), result_length_error, {}, 0},
    {"reply count 00 with data", rev_sequence_1, frame("0077"), result_length_error, {}, 0},
    {"reply with wrong BCC", rev_sequence_1, with_bad_bcc(frame("0177")), result_bcc_error, {}, 0},
    // "0113" checks to 0x00, what a time-out reads as: a missing check byte
    // must still fail.
    {"reply without BCC", rev_sequence_1, without_bcc(frame("0113")), result_bcc_error, {}, 0},
    {"reply stopping mid-frame", rev_sequence_1, wire{STX, '0', '1', std::nullopt, '7'}, result_timeout, {}, 1},

    {"page", rev_sequence_2, page_frame, result_ok, page_message, 0},
    {"page after noise", rev_sequence_2, wire{0x00, 0x41, std::nullopt, ETX, 0xFF} + page_frame, result_ok,
     page_message, 0},
    {"page count 00", rev_sequence_2, frame("00"), result_length_error, {}, 0},
    {"page with wrong BCC", rev_sequence_2, with_bad_bcc(page_frame), result_bcc_error, {}, 0},
    {"page without BCC", rev_sequence_2, without_bcc(page_frame), result_bcc_error, {}, 0},
    {"page stopping mid-frame", rev_sequence_2, wire{STX, '1', '0', '5', std::nullopt}, result_timeout, {}, 0},

    // Frames that do not fit RWORK or do not hold what their count claims.
    {"largest frame", rev_sequence_1, frame("11" + repeat("2", 34)), result_ok, message_of(17, 0x22), 0},
    {"no ETX in 39 bytes", rev_sequence_1, wire{STX} + chars(repeat("0", 40)), result_length_error, {}, 2},
    {"no ETX in 39 bytes, read", rev_sequence_2, wire{STX} + chars(repeat("1", 40)), result_length_error, {}, 2},
    {"count 18", rev_sequence_1, frame("12" + repeat("0", 35)), result_length_error, {}, 0},
    {"count FF", rev_sequence_2, frame("FF00"), result_length_error, {}, 0},
    {"count beyond the pairs", rev_sequence_1, frame("03AABB"), result_length_error, {}, 0},
    {"count cut by ETX", rev_sequence_1, frame("0"), result_length_error, {}, 0},
    {"nothing between STX and ETX", rev_sequence_2, frame(""), result_length_error, {}, 0},
};

// Joins the serial fixture with a receive_case parameter.
class SerialReceive : public SerialLink, public ::testing::WithParamInterface<receive_case> {};

TEST_P(SerialReceive, GivesItsCodeAndTouchesTheBufferOnlyOnSuccess) {
    const receive_case& c = GetParam();
    box.reply(c.stream);
    EXPECT_EQ(c.receive(buffer.data()), c.code);
    bytes expected(message_buffer_size, untouched);
    // The buffer changes only on success, and then only as far as the message reaches.
    if (c.code == result_ok) std::copy(c.message.begin(), c.message.end(), expected.begin());
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(box.unread(), c.unread);
    if (c.code == result_ok || c.code == result_length_error) {
        // After success or a length error the receive leaves RWORK all zero and its write index at
        // 0.
        EXPECT_EQ(rwork_wptr, 0u);
        EXPECT_EQ(RWORK, decltype(RWORK){});
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SerialReceive, ::testing::ValuesIn(receive_cases),
                         [](const ::testing::TestParamInfo<receive_case>& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'.
                             std::string name;
                             for (char ch : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST_F(SerialLink, KeyWhileWaitingForAPageCancels) {
    box.reply({0x41, std::nullopt, 0x42, std::nullopt});
    box.reply(page_frame);
    // The key appears after the third receive (0x41, time-out, 0x42), before any byte of the page
    // is read.
    key_after_receives key(box, 3);
    set_keyboard(&key);
    EXPECT_EQ(rev_sequence_2(buffer.data()), result_cancelled);
    EXPECT_TRUE(key.consumed);
    // No receive happens after the key is seen.
    EXPECT_EQ(box.receive_count, 3u);
    EXPECT_EQ(buffer, bytes(message_buffer_size, untouched));
}

TEST_F(SerialLink, KeyDuringAPageCancelsAfterTheByteInHand) {
    box.reply(page_frame);
    // The key appears once STX, '1', '0' and '5' have been taken.
    key_after_receives key(box, 4);
    set_keyboard(&key);
    EXPECT_EQ(rev_sequence_2(buffer.data()), result_cancelled);
    EXPECT_TRUE(key.consumed);
    // The byte taken before the key is seen counts as read, and everything after it stays in the
    // script.
    EXPECT_EQ(box.unread(), page_frame.size() - 4);
    EXPECT_EQ(buffer, bytes(message_buffer_size, untouched));
}

TEST_F(SerialLink, KeyWaitingBeforeAPageIsReadAfterOneAttempt) {
    // With a key already waiting, the page receive still makes one attempt (a time-out on an empty
    // script) before it reads the key.
    keys.push(key::esc);
    EXPECT_EQ(rev_sequence_2(buffer.data()), result_cancelled);
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_EQ(box.receive_count, 1u);
}

// The reply to a written page is not cancelled by the keyboard; the key is
// left for the transfer to see between pages.
TEST_F(SerialLink, ReplyIgnoresTheKeyboard) {
    // The reply receive never calls the keyboard, so the pushed key stays queued.
    keys.push(key::esc);
    box.reply(frame("0106"));
    EXPECT_EQ(rev_sequence_1(buffer.data()), result_ok);
    EXPECT_EQ(keys.remaining(), 1u);
}

TEST_F(SerialLink, SuccessiveFramesStartAfresh) {
    box.reply(frame("0177") + frame("02ABCD"));
    EXPECT_EQ(rev_sequence_1(buffer.data()), result_ok);
    EXPECT_EQ(rev_sequence_1(buffer.data()), result_ok);
    // The second frame overwrites the first from the start. Byte 3 is untouched, because neither
    // message reached it.
    EXPECT_EQ(bytes(buffer.begin(), buffer.begin() + 4), (bytes{2, 0xAB, 0xCD, untouched}));
}

}  // namespace
}  // namespace eep::test
