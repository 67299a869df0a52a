/*
 * Tests for key_decoder, which turns terminal input bytes into the PC-style key codes the program
 * uses: a scan code in the high byte and, for typed characters, the character in the low byte.
 * Each test feeds bytes with the time they arrived and calls poll with a later time to settle
 * anything still pending, such as a lone ESC or an unfinished paste, while deadline tells when
 * such a poll is due. Helpers render decoded keys as hex strings, so a failure prints the codes as
 * the key tables write them. expect_rows runs each row three ways: all at once, one byte per read,
 * and followed by an 'x'.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace eep {
namespace {

using keys = std::vector<key_code>;

// Key lists as "0x1579 0x011B", so a failure shows the codes as the key
// table writes them.
std::string hex(const keys& codes) {
    // An empty list gives an empty string, which is why the tests compare against "" to mean that
    // no key came out.
    std::string text;
    for (key_code code : codes) {
        char buffer[8];
        // "0x%04X" pads to four hex digits so 0x0231 prints the way the literals are written; the
        // buffer fits the six characters and the terminator.
        std::snprintf(buffer, sizeof buffer, "0x%04X", code);
        // The separator goes only between codes, never before the first.
        text += text.empty() ? "" : " ";
        text += buffer;
    }
    return text;
}

// The codes of decoded keys, paste or not.
keys codes(const std::vector<input_key>& decoded) {
    keys result;
    // The pasted flag is dropped here; PastedKeysSayTheyArePasted compares whole input_key values
    // when the flag matters.
    for (const input_key& key : decoded) result.push_back(key.code);
    return result;
}

// Gathers keys from several feed and poll calls into one list, in the order they came out.
void append(keys& to, const std::vector<input_key>& more) { for (const input_key& key : more) to.push_back(key.code); }

// All bytes in one read, then long enough for any escape delay.
keys decode_at_once(std::string_view bytes, bool utf8 = true) {
    // The first argument is the escape delay (25 here), as TheDelayIsTheDecodersOwn shows; utf8
    // chooses between reading high bytes as UTF-8 and reading them as Meta.
    key_decoder decoder(25, utf8);
    // Everything arrives at time 0, so no gap can split a sequence.
    keys result = codes(decoder.feed(bytes, 0));
    // A poll at 1000 is long past the 25 delay, so a trailing lone ESC or an unfinished sequence
    // settles here.
    append(result, decoder.poll(1000));
    return result;
}

// One byte per read, each within the escape delay of the one before, as a
// slow link delivers a sequence.
keys decode_byte_by_byte(std::string_view bytes, bool utf8 = true) {
    key_decoder decoder(25, utf8);
    keys result;
    // Arrival times go 20, 40, 60, and so on: every gap is 20, below the 25 delay, so a sequence
    // must stay one key.
    std::uint64_t now = 0;
    // The string_view points at the loop's own copy of the byte and is only used during this one
    // feed call.
    for (char byte : bytes) append(result, decoder.feed(std::string_view(&byte, 1), now += 20));
    // A late poll settles whatever the last byte left pending.
    append(result, decoder.poll(now + 1000));
    return result;
}

// Builds a typed key code: the scan code shifted into the high byte, the character in the low
// byte. For example, typed('y', 0x15) gives 0x1500 | 0x79 = 0x1579. The unsigned char cast keeps a
// high character from sign-extending into the scan byte.
constexpr key_code typed(char c, std::uint8_t scan) {
    return static_cast<key_code>(scan << 8 | static_cast<unsigned char>(c));
}
// Appended after every row in expect_rows; if a row's bytes left anything behind, this 'x' would
// come out changed or not at all.
constexpr key_code x_key = typed('x', 0x2D);
constexpr key_code f11 = 0x8500;
constexpr key_code f12 = 0x8600;

// One table row: a label for SCOPED_TRACE, the input bytes, and the codes they must give.
struct key_case {
    const char* what;
    std::string bytes;
    keys expected;
};

// Every row must give its keys read at once and read byte by byte, and must
// consume exactly its own bytes: an 'x' after it stays an 'x'.
void expect_rows(const std::vector<key_case>& rows, bool utf8 = true) {
    for (const key_case& row : rows) {
        SCOPED_TRACE(row.what);
        // The expected keys with the trailing 'x' key added, for the third check.
        keys followed = row.expected;
        followed.push_back(x_key);
        // All bytes in one read.
        EXPECT_EQ(hex(decode_at_once(row.bytes, utf8)), hex(row.expected));
        // One byte per read, 20 apart, so the decoder must keep a partial sequence across reads.
        EXPECT_EQ(hex(decode_byte_by_byte(row.bytes, utf8)), hex(row.expected));
        // With 'x' appended in the same read, for example "\x1b[A" + "x" must give Up and then
        // 'x', so the decoder may neither stop early nor read past the sequence.
        EXPECT_EQ(hex(decode_at_once(row.bytes + "x", utf8)), hex(followed));
    }
}

// ---------------------------------------------------------------------------
// Typed characters

// A US keyboard, row by row: scan codes run in order along each row.
struct keyboard_row {
    // Scan code of the row's leftmost key; each key to its right adds one.
    std::uint8_t first_scan;
    // plain and shifted line up index by index, and the two characters at the same index share one
    // key and scan code.
    std::string_view plain;
    std::string_view shifted;
};

// The backslash row starts at 0x2B, so 'z' at index 1 gets 0x2C; space is a one-key row at 0x39.
const keyboard_row us_keyboard[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

TEST(KeyDecoderTyping, EveryPrintableCharacterCarriesTheScanCodeOfItsKey) {
    // Collects every character tried, so the final count proves the table covers all printable
    // ASCII.
    std::set<char> seen;
    for (const keyboard_row& row : us_keyboard) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            // For example, 'e' is index 2 in the row that starts at 0x10, so its scan is 0x12 and
            // it must decode to 0x1265.
            const auto scan = static_cast<std::uint8_t>(row.first_scan + i);
            // Shifted and plain characters must carry the same scan code.
            for (char c : {row.plain[i], row.shifted[i]}) {
                SCOPED_TRACE(std::string("character ") + c);
                EXPECT_EQ(hex(decode_at_once(std::string(1, c))), hex({typed(c, scan)}));
                seen.insert(c);
            }
        }
    }
    // Printable ASCII runs from 0x20 to 0x7E, 95 characters: 24 + 24 + 24 + 22 from the four rows
    // plus space, which the set counts once.
    EXPECT_EQ(seen.size(), 95u) << "the rows cover all printable ASCII";
}

// Alt-key codes of the PC: the top row 1..= has codes of its own
// (0x78..0x83); every other key is its scan code with low byte 0, Shift or
// not. Space with Alt still types a space, as on the PC.
key_code pc_alt_code(const keyboard_row& row, std::size_t i) {
    // Top-row keys count up from 0x78: '1' at index 0 gives 0x7800, '9' at index 8 gives 0x8000,
    // '=' at index 11 gives 0x8300.
    if (row.first_scan == 0x02) return static_cast<key_code>((0x78 + i) << 8);
    // Alt-Space has no code of its own and stays the plain space key.
    if (row.first_scan == 0x39) return key::space;
    // Every other key is its scan code alone: 'y' is index 5 of the row at 0x10, so Alt-y gives
    // 0x1500.
    return static_cast<key_code>((row.first_scan + i) << 8);
}

TEST(KeyDecoderTyping, AltWithEveryPrintableKeyByEscapePrefixAndByMetaBit) {
    for (const keyboard_row& row : us_keyboard) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            for (char c : {row.plain[i], row.shifted[i]}) {
                SCOPED_TRACE(std::string("Alt with ") + c);
                // Plain and shifted characters share one Alt code, so Alt-y and Alt-Shift-Y both
                // give 0x1500.
                const keys expected{pc_alt_code(row, i)};
                // ESC before the character is how a terminal with meta-sends-escape reports Alt.
                EXPECT_EQ(hex(decode_at_once(std::string("\x1b") + c)), hex(expected));
                // The other Alt form sets the high bit of the byte; the decoder is built without
                // UTF-8 so that the byte reads as Meta rather than as a UTF-8 lead byte.
                const char meta = static_cast<char>(c | 0x80);
                EXPECT_EQ(hex(decode_at_once(std::string(1, meta), false)), hex(expected));
            }
        }
    }
}

TEST(KeyDecoderTyping, LettersTypedAndWithAltAreTheSameHotKey) {
    for (char c = 'a'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string("letter ") + c);
        // The Alt form of the letter, used as the hot-key code to match against.
        const key_code alt = decode_at_once(std::string("\x1b") + c).at(0);
        // Masking off the character leaves the scan byte, which must equal the Alt code for lower
        // case.
        EXPECT_EQ(decode_at_once(std::string(1, c)).at(0) & 0xFF00, alt);
        // The same holds for the upper-case letter, since Shift does not change the scan code.
        EXPECT_EQ(decode_at_once(std::string(1, static_cast<char>(c - 'a' + 'A'))).at(0) & 0xFF00, alt);
        // The Alt code carries no character, so a match needs nothing but the scan byte.
        EXPECT_EQ(alt & 0x00FF, 0);
    }
}

TEST(KeyDecoderTyping, KeysTheProgramNamesByCode) {
    // Concrete codes the program compares against: for example "1" gives 0x0231, with scan 0x02
    // and character 0x31, and Alt-0 is index 9 of the top row, 0x78 + 9 = 0x81.
    expect_rows({
        {"y", "y", {0x1579}},         {"Y", "Y", {0x1559}},          {"1", "1", {0x0231}},
        {"0", "0", {0x0B30}},         {"a", "a", {0x1E61}},          {"Space", " ", {key::space}},
        {"Alt-Y", "\x1by", {0x1500}}, {"Alt-Shift-Y", "\x1bY", {0x1500}},
        {"Alt-1", "\x1b" "1", {0x7800}}, {"Alt-2", "\x1b" "2", {0x7900}},
        {"Alt-9", "\x1b" "9", {0x8000}}, {"Alt-0", "\x1b" "0", {0x8100}},
    });
}

// ---------------------------------------------------------------------------
// Control bytes

// Ctrl-A to Ctrl-Z as the PC gives them, in letter order.
const key_code pc_ctrl_letters[26] = {
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x2308, 0x1709,
    0x240A, 0x250B, 0x260C, 0x320D, 0x310E, 0x180F, 0x1910, 0x1011, 0x1312,
    0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117, 0x2D18, 0x1519, 0x2C1A,
};

TEST(KeyDecoderControl, CtrlLettersExceptTheBytesThatAreTabEnterAndBackspace) {
    for (int letter = 0; letter < 26; ++letter) {
        // Ctrl-A is byte 0x01, Ctrl-B is 0x02, and so on up to Ctrl-Z at 0x1A.
        const char byte = static_cast<char>(letter + 1);
        // These four bytes decode as other keys, as BackspaceAndEveryWayToCtrlBackspace and
        // BytesWithKeysOfTheirOwn check: 0x08 as Ctrl-Backspace, 0x09 as Tab, 0x0A and 0x0D as
        // Enter.
        if (byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D) continue;
        SCOPED_TRACE(std::string("Ctrl-") + static_cast<char>('A' + letter));
        EXPECT_EQ(hex(decode_at_once(std::string(1, byte))), hex({pc_ctrl_letters[letter]}));
    }
}

TEST(KeyDecoderControl, CtrlLettersReportedAsModifiedKeysAreAllDistinct) {
    // Terminals that report modified keys (CSI letter;5u) tell Ctrl-H, Ctrl-I,
    // Ctrl-J and Ctrl-M apart from Backspace, Tab and Enter.
    for (int letter = 0; letter < 26; ++letter) {
        SCOPED_TRACE(std::string("Ctrl-") + static_cast<char>('A' + letter));
        // The letter goes in as its decimal code and 5 is the Ctrl modifier, so Ctrl-A is sent as
        // "\x1b[97;5u".
        const std::string report = "\x1b[" + std::to_string('a' + letter) + ";5u";
        // Here even Ctrl-H, Ctrl-I, Ctrl-J and Ctrl-M must give the table's Ctrl-letter codes.
        EXPECT_EQ(hex(decode_at_once(report)), hex({pc_ctrl_letters[letter]}));
    }
}

TEST(KeyDecoderControl, BytesWithKeysOfTheirOwn) {
    // Ctrl-Space sends a NUL byte, built with std::string(1, '\0') because a string literal would
    // end at the NUL and give an empty row.
    expect_rows({
        {"Tab", "\t", {key::tab}},
        {"Enter as CR", "\r", {key::enter}},
        {"Enter as LF", "\n", {key::enter}},
        {"Ctrl-Space", std::string(1, '\0'), {0x0300}},
        {"Ctrl-Backslash", "\x1c", {0x2B1C}},
        {"Ctrl-]", "\x1d", {0x1B1D}},
        {"Ctrl-^", "\x1e", {0x071E}},
        {"Ctrl-_", "\x1f", {0x0C1F}},
    });
}

TEST(KeyDecoderControl, BackspaceAndEveryWayToCtrlBackspace) {
    // Ctrl-Backspace and Alt-Backspace share one code however they arrive: BS, an ESC prefix, CSI
    // u with modifier 5 (Ctrl) or 3 (Alt), or modifyOtherKeys. A CSI u report with no modifier
    // stays plain Backspace.
    expect_rows({
        {"Backspace: DEL (xterm, tmux, Linux console)", "\x7f", {key::backspace}},
        {"Ctrl-Backspace: BS (xterm, rxvt)", "\x08", {key::ctrl_backspace}},
        {"Alt-Backspace: ESC DEL", "\x1b\x7f", {key::ctrl_backspace}},
        {"Alt-Backspace where Backspace is BS: ESC BS", "\x1b\x08", {key::ctrl_backspace}},
        {"Ctrl-Backspace as CSI u", "\x1b[127;5u", {key::ctrl_backspace}},
        {"Alt-Backspace as CSI u", "\x1b[127;3u", {key::ctrl_backspace}},
        {"Ctrl-Backspace as modifyOtherKeys", "\x1b[27;5;127~", {key::ctrl_backspace}},
        {"Ctrl-Backspace as CSI u of BS", "\x1b[8;5u", {key::ctrl_backspace}},
        {"plain Backspace as CSI u", "\x1b[127u", {key::backspace}},
    });
    // Without UTF-8, 0xFF is DEL with the high bit set, so Meta-DEL, which also gives
    // Ctrl-Backspace.
    EXPECT_EQ(hex(decode_at_once("\xff", false)), hex({key::ctrl_backspace})) << "Meta-DEL";
    // 0x88 is BS with the high bit set.
    EXPECT_EQ(hex(decode_at_once("\x88", false)), hex({key::ctrl_backspace})) << "Meta-BS";
}

// ---------------------------------------------------------------------------
// Terminal sequences, one row per terminal quirk

TEST(KeyDecoderTerminals, Xterm) {
    // Function keys arrive as SS3 or CSI-number-tilde forms. Modified cursor and function keys
    // carry a ";modifier" parameter, and apart from Ctrl-Up they all give the unmodified key:
    // Shift-Left is still Left, Shift-F1 still F1. CSI u reports for Esc, Enter, Shift-Tab and
    // Alt-y give the same codes as their plain forms.
    expect_rows({
        {"F1 SS3 P", "\x1bOP", {key::f1}},         {"F2 SS3 Q", "\x1bOQ", {key::f2}},
        {"F3 SS3 R", "\x1bOR", {key::f3}},         {"F4 SS3 S", "\x1bOS", {key::f4}},
        {"F5 CSI 15~", "\x1b[15~", {key::f5}},     {"F6 CSI 17~", "\x1b[17~", {key::f6}},
        {"F7 CSI 18~", "\x1b[18~", {key::f7}},     {"F8 CSI 19~", "\x1b[19~", {key::f8}},
        {"F9 CSI 20~", "\x1b[20~", {key::f9}},     {"F10 CSI 21~", "\x1b[21~", {key::f10}},
        {"F11 CSI 23~", "\x1b[23~", {f11}},        {"F12 CSI 24~", "\x1b[24~", {f12}},
        {"Up", "\x1b[A", {key::grey_up}},               {"Down", "\x1b[B", {key::grey_down}},
        {"Right", "\x1b[C", {key::grey_right}},         {"Left", "\x1b[D", {key::grey_left}},
        {"Home CSI H", "\x1b[H", {key::grey_home}},     {"End CSI F", "\x1b[F", {key::grey_end}},
        {"Up, cursor keys mode", "\x1bOA", {key::grey_up}},
        {"Down, cursor keys mode", "\x1bOB", {key::grey_down}},
        {"Right, cursor keys mode", "\x1bOC", {key::grey_right}},
        {"Left, cursor keys mode", "\x1bOD", {key::grey_left}},
        {"Home, cursor keys mode", "\x1bOH", {key::grey_home}},
        {"End, cursor keys mode", "\x1bOF", {key::grey_end}},
        {"Insert", "\x1b[2~", {key::insert}},      {"Delete", "\x1b[3~", {key::del}},
        {"PgUp", "\x1b[5~", {key::grey_pgup}},          {"PgDn", "\x1b[6~", {key::grey_pgdn}},
        {"Shift-Tab", "\x1b[Z", {key::shift_tab}},
        {"keypad Enter", "\x1bOM", {key::keypad_enter}},
        {"Ctrl-Up", "\x1b[1;5A", {key::ctrl_up}},      {"Shift-Left", "\x1b[1;2D", {key::grey_left}},
        {"Alt-Home", "\x1b[1;3H", {key::grey_home}},    {"Ctrl-End", "\x1b[1;5F", {key::grey_end}},
        {"Shift-F1", "\x1b[1;2P", {key::f1}},      {"Ctrl-F4", "\x1b[1;5S", {key::f4}},
        {"Shift-F5", "\x1b[15;2~", {key::f5}},     {"Ctrl-PgDn", "\x1b[6;5~", {key::grey_pgdn}},
        {"Ctrl-Delete", "\x1b[3;5~", {key::del}},
        {"Alt-y, meta sends escape", "\x1by", {0x1500}},
        {"Shift-Tab as CSI u", "\x1b[9;2u", {key::shift_tab}},
        {"Alt-y as CSI u", "\x1b[121;3u", {0x1500}},
        {"Esc as CSI u", "\x1b[27u", {key::esc}},
        {"Enter as CSI u", "\x1b[13u", {key::enter}},
        {"Ctrl-C as modifyOtherKeys", "\x1b[27;5;99~", {0x2E03}},
    });
}

TEST(KeyDecoderTerminals, Tmux) {
    // tmux sends Home and End as CSI 1~ and 4~. The last row checks that a focus report is
    // swallowed whole and the 'y' behind it in the same read still comes out.
    expect_rows({
        {"Home CSI 1~", "\x1b[1~", {key::grey_home}},   {"End CSI 4~", "\x1b[4~", {key::grey_end}},
        {"F1 SS3 P", "\x1bOP", {key::f1}},         {"F10 CSI 21~", "\x1b[21~", {key::f10}},
        {"Alt-1", "\x1b" "1", {0x7800}},           {"Alt-r", "\x1br", {0x1300}},
        {"Shift-Tab", "\x1b[Z", {key::shift_tab}}, {"Backspace", "\x7f", {key::backspace}},
        {"Ctrl-Right, xterm-keys", "\x1b[1;5C", {key::grey_right}},
        {"focus in, then a key", "\x1b[Iy", {0x1579}},
    });
}

TEST(KeyDecoderTerminals, LinuxConsole) {
    // The Linux console sends F1 to F5 as CSI [ and a letter. Shift-F1 arrives as CSI 25~, for
    // which no key exists; it and an unknown CSI [ sequence give nothing and leave no bytes
    // behind.
    expect_rows({
        {"F1 CSI [A", "\x1b[[A", {key::f1}},       {"F2 CSI [B", "\x1b[[B", {key::f2}},
        {"F3 CSI [C", "\x1b[[C", {key::f3}},       {"F4 CSI [D", "\x1b[[D", {key::f4}},
        {"F5 CSI [E", "\x1b[[E", {key::f5}},       {"F6 CSI 17~", "\x1b[17~", {key::f6}},
        {"F10 CSI 21~", "\x1b[21~", {key::f10}},
        {"Home CSI 1~", "\x1b[1~", {key::grey_home}},   {"End CSI 4~", "\x1b[4~", {key::grey_end}},
        {"Insert", "\x1b[2~", {key::insert}},      {"Delete", "\x1b[3~", {key::del}},
        {"Up", "\x1b[A", {key::grey_up}},
        {"Alt-y", "\x1by", {0x1500}},
        {"Alt-Backspace", "\x1b\x7f", {key::ctrl_backspace}},
        {"Shift-F1 (F13) is no key", "\x1b[25~", {}},
        {"unknown console key", "\x1b[[Z", {}},
    });
}

TEST(KeyDecoderTerminals, Rxvt) {
    // rxvt marks modifiers with lower-case final letters (CSI a, SS3 a) and with the suffixes $, ^
    // and @ in place of ~. Alt adds a second ESC in front, and the application keypad sends SS3 p
    // to y, which give the typed digits, point and minus.
    expect_rows({
        {"F1 CSI 11~", "\x1b[11~", {key::f1}},     {"F2 CSI 12~", "\x1b[12~", {key::f2}},
        {"F3 CSI 13~", "\x1b[13~", {key::f3}},     {"F4 CSI 14~", "\x1b[14~", {key::f4}},
        {"F5 CSI 15~", "\x1b[15~", {key::f5}},
        {"Home CSI 7~", "\x1b[7~", {key::grey_home}},   {"End CSI 8~", "\x1b[8~", {key::grey_end}},
        {"Shift-Up CSI a", "\x1b[a", {key::grey_up}},   {"Shift-Left CSI d", "\x1b[d", {key::grey_left}},
        {"Ctrl-Up SS3 a", "\x1bOa", {key::ctrl_up}},    {"Ctrl-Right SS3 c", "\x1bOc", {key::grey_right}},
        {"Shift-Insert CSI 2$", "\x1b[2$", {key::shift_insert}},
        {"Ctrl-Delete CSI 3^", "\x1b[3^", {key::del}},
        {"Ctrl-F1 CSI 11^", "\x1b[11^", {key::f1}},
        {"Ctrl-Shift-PgUp CSI 5@", "\x1b[5@", {key::grey_pgup}},
        {"Alt-Up ESC ESC [A", "\x1b\x1b[A", {key::grey_up}},
        {"Alt-F2 ESC ESC [12~", "\x1b\x1b[12~", {key::f2}},
        {"Ctrl-Backspace", "\x08", {key::ctrl_backspace}},
        {"keypad 0, application keypad", "\x1bOp", {typed('0', 0x0B)}},
        {"keypad 9, application keypad", "\x1bOy", {typed('9', 0x0A)}},
        {"keypad point, application keypad", "\x1bOn", {typed('.', 0x34)}},
        {"keypad minus, application keypad", "\x1bOm", {typed('-', 0x0C)}},
    });
}

// A terminal's cursor keys are the PC's grey cursor block in every form a
// terminal sends them: the codes with 0xE0 in the low byte, as the key table
// writes them (the critical error panel moves its focus on these alone).
// Insert and Delete have no such form and keep their plain codes.
TEST(KeyDecoderTerminals, TheCursorBlockGivesTheGreyCodes) {
    // One cursor key: its code, and every byte form listed for it, across terminals and modifiers.
    struct cursor_key {
        const char* name;
        key_code code;
        std::vector<std::string> forms;
    };
    // Every grey key has 0xE0 as its low byte; Insert and Delete keep 0x00.
    const cursor_key cursor_keys[] = {
        {"Up", 0x48E0, {"\x1b[A", "\x1bOA", "\x1b[1;2A", "\x1b[a", "\x1b\x1b[A"}},
        {"Down", 0x50E0, {"\x1b[B", "\x1bOB", "\x1b[1;2B", "\x1b[b"}},
        {"Left", 0x4BE0, {"\x1b[D", "\x1bOD", "\x1b[1;3D", "\x1b[d", "\x1bOd"}},
        {"Right", 0x4DE0, {"\x1b[C", "\x1bOC", "\x1b[1;5C", "\x1b[c", "\x1bOc"}},
        {"Home", 0x47E0, {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x1b[1;5H", "\x1b[7^"}},
        {"End", 0x4FE0, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x1b[1;5F", "\x1b[8$"}},
        {"PgUp", 0x49E0, {"\x1b[5~", "\x1b[5;5~", "\x1b[5@"}},
        {"PgDn", 0x51E0, {"\x1b[6~", "\x1b[6;2~", "\x1b[6^"}},
        {"Insert", 0x5200, {"\x1b[2~", "\x1b[2;3~"}},
        {"Delete", 0x5300, {"\x1b[3~", "\x1b[3;5~", "\x1b[3^"}},
    };
    // Rows are built per key so that a failure's trace names the key the form belongs to.
    for (const cursor_key& k : cursor_keys) {
        std::vector<key_case> rows;
        // Each form becomes a row, so it is also checked byte by byte and followed by 'x'.
        for (const std::string& form : k.forms) rows.push_back({k.name, form, {k.code}});
        expect_rows(rows);
    }
}

// The keys that rearrange the lists have codes of their own with Ctrl or
// Shift held; every other modifier, and these keys with Alt, still give the
// plain key.
TEST(KeyDecoderTerminals, CtrlAndShiftFormsOfTheRearrangingKeys) {
    // Only Ctrl-Up, Ctrl-Down, Ctrl-Insert, Shift-Insert and Shift-Delete get codes of their own,
    // in both xterm and rxvt forms; Ctrl-Shift still counts as Ctrl. Alt forms and the other
    // modified keys fall back to the plain key.
    expect_rows({
        {"Ctrl-Up, xterm and tmux", "\x1b[1;5A", {key::ctrl_up}},
        {"Ctrl-Down, xterm and tmux", "\x1b[1;5B", {key::ctrl_down}},
        {"Ctrl-Shift-Up", "\x1b[1;6A", {key::ctrl_up}},
        {"Ctrl-Insert CSI 2;5~", "\x1b[2;5~", {key::ctrl_insert}},
        {"Shift-Insert CSI 2;2~", "\x1b[2;2~", {key::shift_insert}},
        {"Shift-Delete CSI 3;2~", "\x1b[3;2~", {key::shift_del}},
        {"rxvt Ctrl-Up SS3 a", "\x1bOa", {key::ctrl_up}},
        {"rxvt Ctrl-Down SS3 b", "\x1bOb", {key::ctrl_down}},
        {"rxvt Ctrl-Insert CSI 2^", "\x1b[2^", {key::ctrl_insert}},
        {"rxvt Shift-Insert CSI 2$", "\x1b[2$", {key::shift_insert}},
        {"rxvt Shift-Delete CSI 3$", "\x1b[3$", {key::shift_del}},
        {"rxvt Ctrl-Shift-Insert CSI 2@", "\x1b[2@", {key::ctrl_insert}},
        {"Shift-Up: Up", "\x1b[1;2A", {key::grey_up}},
        {"Alt-Up: Up", "\x1b[1;3A", {key::grey_up}},
        {"Ctrl-Alt-Down: Down", "\x1b[1;7B", {key::grey_down}},
        {"Alt-Insert: Insert", "\x1b[2;3~", {key::insert}},
        {"Ctrl-Delete: Delete", "\x1b[3;5~", {key::del}},
        {"rxvt Shift-Up CSI a: Up", "\x1b[a", {key::grey_up}},
        {"rxvt Ctrl-Delete CSI 3^: Delete", "\x1b[3^", {key::del}},
        {"Ctrl-Right: Right", "\x1b[1;5C", {key::grey_right}},
        {"Ctrl-PgUp: PgUp", "\x1b[5;5~", {key::grey_pgup}},
        // The names the lists use for the Ctrl-letters every terminal sends.
        {"Ctrl-U", "\x15", {key::ctrl_u}},
        {"Ctrl-D", "\x04", {key::ctrl_d}},
        {"Ctrl-C", "\x03", {key::ctrl_c}},
        {"Ctrl-V", "\x16", {key::ctrl_v}},
        {"Ctrl-X", "\x18", {key::ctrl_x}},
        {"Ctrl-Y", "\x19", {key::ctrl_y}},
    });
}

TEST(KeyDecoderTerminals, SeveralKeysInOneRead) {
    // "Esc Esc then Alt-y": of three ESCs, the two unpaired ones are Esc keys and the third pairs
    // with 'y'. "Esc then Up": ESC ESC [A is rxvt's Alt-Up, so only one Esc is left before it. An
    // unfinished CSI cut off by CR is dropped, and the CR is still Enter.
    expect_rows({
        {"arrows and letters", "\x1b[Aab\x1bOB", {key::grey_up, typed('a', 0x1E), typed('b', 0x30), key::grey_down}},
        {"Esc Esc then Alt-y", "\x1b\x1b\x1by", {key::esc, key::esc, 0x1500}},
        {"Esc then Up", "\x1b\x1b\x1b[A", {key::esc, key::grey_up}},
        {"a sequence cut short by Enter", "\x1b[1\r", {key::enter}},
    });
}

// ---------------------------------------------------------------------------
// Whatever is no key is swallowed whole

TEST(KeyDecoderSwallowed, ReportsAndUnknownSequencesGiveNoKeyAndLeakNoBytes) {
    // Focus and mouse reports, device replies and unknown sequences must give no key, and the
    // trailing 'x' check in expect_rows proves each is consumed to its last byte. The X10 mouse
    // report takes exactly three bytes after "[M".
    expect_rows({
        {"focus in", "\x1b[I", {}},
        {"focus out", "\x1b[O", {}},
        {"SGR mouse press", "\x1b[<0;10;5M", {}},
        {"SGR mouse release", "\x1b[<0;10;5m", {}},
        {"X10 mouse", "\x1b[M #A", {}},
        {"urxvt mouse", "\x1b[32;10;5M", {}},
        {"device attributes reply", "\x1b[?1;2c", {}},
        {"unknown numbered key", "\x1b[99~", {}},
        {"keypad 5 CSI E", "\x1b[E", {}},
        {"keypad 5 SS3 E", "\x1bOE", {}},
        {"unknown modified key", "\x1b[1;5X", {}},
        {"paste end without a paste", "\x1b[201~", {}},
        {"Alt with a non-ASCII letter", "\x1b\xc3\xa9", {}},
    });
}

// ---------------------------------------------------------------------------
// The escape delay

TEST(KeyDecoderEscape, LoneEscIsEscOnlyOnceTheDelayHasPassed) {
    key_decoder decoder(25);
    // ESC at time 1000 gives nothing yet: it may start a sequence.
    EXPECT_EQ(hex(codes(decoder.feed("\x1b", 1000))), "");
    // The deadline is the arrival time plus the delay: 1000 + 25 = 1025.
    EXPECT_EQ(decoder.deadline(), std::optional<std::uint64_t>(1025));
    // One tick before the deadline the ESC still waits.
    EXPECT_EQ(hex(codes(decoder.poll(1024))), "");
    // At the deadline itself the ESC becomes the Esc key.
    EXPECT_EQ(hex(codes(decoder.poll(1025))), hex({key::esc}));
    // With nothing pending, no deadline is set.
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    // A second poll does not give the Esc again.
    EXPECT_EQ(hex(codes(decoder.poll(2000))), "");
}

TEST(KeyDecoderEscape, EscThenALetterWithinTheDelayIsAlt) {
    key_decoder decoder(25);
    EXPECT_EQ(hex(codes(decoder.feed("\x1b", 1000))), "");
    EXPECT_EQ(hex(codes(decoder.poll(1010))), "");
    // 'y' arrives 24 after ESC, inside the 25 delay, so the pair is Alt-y, 0x1500.
    EXPECT_EQ(hex(codes(decoder.feed("y", 1024))), hex({0x1500}));
}

TEST(KeyDecoderEscape, EscThenALetterAfterTheDelayIsEscAndTheLetterEvenUnpolled) {
    key_decoder decoder(25);
    EXPECT_EQ(hex(codes(decoder.feed("\x1b", 1000))), "");
    // 'y' arrives exactly 25 after ESC; feed itself settles the expired ESC as Esc before reading
    // 'y', with no poll in between.
    EXPECT_EQ(hex(codes(decoder.feed("y", 1025))), hex({key::esc, 0x1579}));
}

TEST(KeyDecoderEscape, TheDelayIsTheDecodersOwn) {
    key_decoder slow(100);
    EXPECT_EQ(hex(codes(slow.feed("\x1b", 0))), "");
    // With a delay of 100, the deadline for ESC at 0 is 100.
    EXPECT_EQ(slow.deadline(), std::optional<std::uint64_t>(100));
    // 'y' at 90 is still inside the slow decoder's delay.
    EXPECT_EQ(hex(codes(slow.feed("y", 90))), hex({0x1500}));

    key_decoder instant(0);
    // A delay of 0 still keeps a sequence whole when all of it is in one read.
    EXPECT_EQ(hex(codes(instant.feed("\x1b[A", 0))), hex({key::grey_up})) << "one read is still one sequence";
    // Even with delay 0, a lone ESC waits for a poll rather than coming out of feed.
    EXPECT_EQ(hex(codes(instant.feed("\x1b", 5))), "");
    // The deadline is 5 + 0, so a poll at 5 settles it.
    EXPECT_EQ(hex(codes(instant.poll(5))), hex({key::esc}));
}

TEST(KeyDecoderEscape, TheDelayCountsFromTheNewestByte) {
    // Over a slow link a sequence may trickle in; it stays one key as long as
    // no gap reaches the delay.
    key_decoder decoder(25);
    // Bytes arrive at 0, 20, 40, 60 and 80, each gap below 25.
    EXPECT_EQ(hex(codes(decoder.feed("\x1b", 0))), "");
    EXPECT_EQ(hex(codes(decoder.feed("[", 20))), "");
    EXPECT_EQ(hex(codes(decoder.feed("1", 40))), "");
    // The last byte came at 40, so the deadline is 65; counted from the ESC at 0 it would have
    // passed at 25 and split the sequence.
    EXPECT_EQ(hex(codes(decoder.poll(60))), "");
    EXPECT_EQ(hex(codes(decoder.feed("5", 60))), "");
    EXPECT_EQ(hex(codes(decoder.feed("~", 80))), hex({key::f5}));
}

TEST(KeyDecoderEscape, WhatAStalledSequenceBecomes) {
    // What a sequence left unfinished becomes once the delay passes: ESC alone and ESC followed by
    // [ or O are keys, while longer partial sequences, mouse reports and partial UTF-8 after ESC
    // are dropped.
    const std::vector<key_case> rows = {
        {"ESC alone", "\x1b", {key::esc}},
        {"ESC ESC", "\x1b\x1b", {key::esc, key::esc}},
        {"ESC [ alone is Alt-[", "\x1b[", {0x1A00}},
        {"ESC O alone is Alt-O", "\x1bO", {0x1800}},
        {"half a CSI is dropped", "\x1b[15", {}},
        {"half a console key is dropped", "\x1b[[", {}},
        {"half a mouse report is dropped", "\x1b[M #", {}},
        {"Esc before half a CSI", "\x1b\x1b[1", {key::esc}},
        {"Alt with half a UTF-8 letter is dropped", "\x1b\xc3", {}},
    };
    for (const key_case& row : rows) {
        SCOPED_TRACE(row.what);
        key_decoder decoder(25);
        // The whole row arrives at time 0 and must wait.
        EXPECT_EQ(hex(codes(decoder.feed(row.bytes, 0))), "");
        // The poll at exactly 0 + 25 settles it.
        EXPECT_EQ(hex(codes(decoder.poll(25))), hex(row.expected));
        // Nothing may stay pending after the poll.
        EXPECT_EQ(decoder.deadline(), std::nullopt);
        // An 'x' just after proves none of the row's bytes are kept.
        EXPECT_EQ(hex(codes(decoder.feed("x", 26))), hex({x_key})) << "nothing of it is left";
    }
}

// ---------------------------------------------------------------------------
// Bracketed paste

TEST(KeyDecoderPaste, PastedTextIsTypedTextNeverAShortcut) {
    // Between the start and end marks only text comes out: Tab, line ends and other control bytes
    // are dropped, ESC sequences turn into their characters, and UTF-8 characters with a glyph are
    // kept. Keys outside the marks decode as usual.
    expect_rows({
        {"text", "\x1b[200~Hi 7\x1b[201~", {typed('H', 0x23), typed('i', 0x17), key::space, typed('7', 0x08)}},
        {"Tab is dropped: it would leave the field", "\x1b[200~a\tb\x1b[201~", {typed('a', 0x1E), typed('b', 0x30)}},
        {"line ends are dropped", "\x1b[200~a\r\nb\n\x1b[201~", {typed('a', 0x1E), typed('b', 0x30)}},
        {"other control bytes are dropped", "\x1b[200~\x01\x08\x7f\x03\x1a\x1b[201~", {}},
        {"ESC y is no Alt-Y", "\x1b[200~\x1by\x1b[201~", {0x1579}},
        {"an arrow's bytes are text", "\x1b[200~\x1b[A\x1b[201~", {typed('[', 0x1A), typed('A', 0x1E)}},
        {"UTF-8 text", "\x1b[200~\xc3\xa9\xe4\xb8\xad\x1b[201~", {0x0082}},
        {"keys before and after", "\x1by\x1b[200~y\x1b[201~\x1by", {0x1500, 0x1579, 0x1500}},
        {"an empty paste", "\x1b[200~\x1b[201~", {}},
    });
}

TEST(KeyDecoderPaste, PastedKeysSayTheyArePasted) {
    key_decoder decoder(25);
    // Only the 'b' between the marks is pasted; 'a' and 'c' around them are typed.
    const std::vector<input_key> decoded = decoder.feed("a\x1b[200~b\x1b[201~c", 0);
    const std::vector<input_key> expected = {{typed('a', 0x1E), false}, {typed('b', 0x30), true},
                                             {typed('c', 0x2E), false}};
    // The comparison covers both the code and the pasted flag of each key.
    EXPECT_EQ(decoded, expected);
}

TEST(KeyDecoderPaste, WithoutUtf8PastedHighBytesAreDropped) {
    // Without UTF-8 a high byte inside a paste is dropped, where outside one it would be Meta.
    EXPECT_EQ(hex(decode_at_once("\x1b[200~a\xe9\x1b[201~", false)), hex({typed('a', 0x1E)}));
}

// A terminal may send the start mark and never the end (a broken program,
// a lost byte): without an end the paste would turn every later key into
// text. It ends once the input has been quiet for a while.
TEST(KeyDecoderPaste, APasteWithoutItsEndMarkEndsWhenTheInputGoesQuiet) {
    struct read {
        std::string bytes;
        std::uint64_t at;
    };
    struct paste_case {
        const char* what;
        std::vector<read> reads;
        keys pasted;  // what the reads give
    };
    // The paste timeout comes from the decoder's header, so the times here move with it.
    const std::uint64_t quiet = paste_quiet_ms;
    // The last case keeps each gap at quiet - 1, so the paste stays open; its trailing ESC could
    // start an end mark and waits.
    const paste_case cases[] = {
        {"text and no end", {{"\x1b[200~ab", 0}}, {typed('a', 0x1E), typed('b', 0x30)}},
        {"half an end mark", {{"\x1b[200~a\x1b[20", 0}}, {typed('a', 0x1E)}},
        {"half a character", {{"\x1b[200~a\xe2\x96", 0}}, {typed('a', 0x1E)}},
        {"text trickling in keeps it open", {{"\x1b[200~a", 0}, {"b", quiet - 1}, {"\x1b", 2 * quiet - 2}},
         {typed('a', 0x1E), typed('b', 0x30)}},
    };
    for (const paste_case& c : cases) {
        SCOPED_TRACE(c.what);
        key_decoder decoder(25);
        keys pasted;
        // Every read of a case goes into one list, to be compared at once.
        for (const read& r : c.reads) append(pasted, decoder.feed(r.bytes, r.at));
        EXPECT_EQ(hex(pasted), hex(c.pasted));
        const std::uint64_t last = c.reads.back().at;
        // While a paste is open the deadline is the paste timeout after the newest read, even with
        // an ESC or half an end mark pending.
        EXPECT_EQ(decoder.deadline(), std::optional<std::uint64_t>(last + quiet));
        // One tick before the timeout the paste is still open.
        EXPECT_EQ(hex(codes(decoder.poll(last + quiet - 1))), "");
        EXPECT_TRUE(decoder.in_paste());
        // At the timeout the paste ends, and whatever of it was pending (half an end mark, half a
        // character) is dropped, not typed.
        EXPECT_EQ(hex(codes(decoder.poll(last + quiet))), "") << "nothing of the paste is left";
        EXPECT_FALSE(decoder.in_paste());
        EXPECT_EQ(decoder.deadline(), std::nullopt);
        // After the timeout an arrow decodes again, and a trailing ESC waits as usual.
        EXPECT_EQ(hex(codes(decoder.feed("\x1b[A\x1b", last + quiet + 1))), hex({key::grey_up})) << "keys are keys again";
        // The ESC was fed at last + quiet + 1, so its deadline is 25 later.
        EXPECT_EQ(hex(codes(decoder.poll(last + quiet + 26))), hex({key::esc}));
    }
}

TEST(KeyDecoderPaste, KeysAfterAQuietTimeAreKeysEvenUnpolled) {
    key_decoder decoder(25);
    // The 'a' comes out at once as pasted text, and the paste stays open without its end mark.
    EXPECT_EQ(hex(codes(decoder.feed("\x1b[200~a", 0))), hex({typed('a', 0x1E)}));
    // Enter arrives a full paste timeout later, so feed ends the paste first and Enter is a key,
    // not a dropped line end.
    EXPECT_EQ(hex(codes(decoder.feed("\r", paste_quiet_ms))), hex({key::enter}));
}

TEST(KeyDecoderPaste, TheEndMarkWaitsForItsRestWhileInputKeepsComing) {
    key_decoder decoder(25);
    // The ESC after 'a' may begin the end mark, so it waits.
    EXPECT_EQ(hex(codes(decoder.feed("\x1b[200~a\x1b", 0))), hex({typed('a', 0x1E)}));
    std::uint64_t now = 0;
    for (char byte : std::string_view("[201")) {
        // Bytes come 100 apart, longer than the 25 escape delay, yet inside the paste the end mark
        // keeps waiting.
        EXPECT_EQ(hex(codes(decoder.feed(std::string_view(&byte, 1), now += 100))), "");
        // Polling just before the next byte gives nothing either.
        EXPECT_EQ(hex(codes(decoder.poll(now + 99))), "");
    }
    EXPECT_TRUE(decoder.in_paste());
    // The '~' completes the end mark, and the ESC after it starts fresh outside the paste.
    EXPECT_EQ(hex(codes(decoder.feed("~\x1b", now += 100))), "");
    EXPECT_FALSE(decoder.in_paste());
    // Now the ESC follows the escape delay again: fed at now, settled at now + 25.
    EXPECT_EQ(hex(codes(decoder.poll(now + 25))), hex({key::esc})) << "after the paste, ESC is a key again";
}

// A paste gives at most longest_paste bytes of keys (far more than any field
// of the program holds); the rest of it is dropped, however it is split.
TEST(KeyDecoderPaste, ALongPasteIsCut) {
    // Three times the limit, so the cut is well before the end mark.
    const std::string text(3 * longest_paste, 'a');
    const std::string stream = "\x1b[200~" + text + "\x1b[201~x";
    // The whole stream in one read, 512-byte reads and single bytes must all cut the paste at the
    // same place.
    for (const std::size_t read_size : {stream.size(), std::size_t{512}, std::size_t{1}}) {
        SCOPED_TRACE(read_size);
        key_decoder decoder(25);
        std::vector<input_key> decoded;
        for (std::size_t at = 0; at < stream.size(); at += read_size) {
            // substr clamps the last read to what is left of the stream.
            const std::vector<input_key> more = decoder.feed(std::string_view(stream).substr(at, read_size), 0);
            decoded.insert(decoded.end(), more.begin(), more.end());
        }
        // Exactly longest_paste pasted keys, then the 'x' after the end mark.
        ASSERT_EQ(decoded.size(), longest_paste + 1);
        EXPECT_EQ(decoded.front(), (input_key{typed('a', 0x1E), true}));
        // The last key kept is still a pasted 'a'.
        EXPECT_EQ(decoded[longest_paste - 1], decoded.front());
        EXPECT_EQ(decoded.back(), (input_key{x_key, false})) << "the key after the paste";
    }
}

// The keyboard drops the rest of a paste when a panel opens or closes.
TEST(KeyDecoderPaste, TheRestOfADroppedPasteGivesNoKeys) {
    key_decoder decoder(25);
    EXPECT_EQ(hex(codes(decoder.feed("\x1b[200~ab", 0))), hex({typed('a', 0x1E), typed('b', 0x30)}));
    // Drops the rest of the open paste; the bytes up to its end mark must give no keys.
    decoder.drop_paste();
    // "cd" and the end mark are swallowed, and the 'x' after them is a key.
    EXPECT_EQ(hex(codes(decoder.feed("cd\x1b[201~x", 1))), hex({x_key}));
    // With no paste open, drop_paste must leave the next paste alone.
    decoder.drop_paste();
    EXPECT_EQ(hex(codes(decoder.feed("\x1b[200~y\x1b[201~", 2))), hex({typed('y', 0x15)}))
        << "outside a paste there is nothing to drop";
}

// ---------------------------------------------------------------------------
// Reads split a sequence anywhere. The terminal gives each read the time its
// bytes arrived (for bytes that waited while the program was busy, when the
// input was last seen empty), so only a real gap in the input splits a key.

TEST(KeyDecoderEscape, ASequenceSplitBetweenReadsIsOneKeyIfItsRestArrivedInTime) {
    struct split_case {
        const char* first;
        const char* rest;
        std::uint64_t rest_arrived;
        keys expected;
    };
    // With a delay of 25, rest arriving at 24 completes the key, and at 25 the first read's part
    // has already settled. ESC becomes Esc and ESC O becomes Alt-O, while the half CSI is dropped
    // and the rest is typed: '5' and '~'.
    const split_case cases[] = {
        {"x\x1b", "OA", 0, {x_key, key::grey_up}},
        {"x\x1b", "OA", 24, {x_key, key::grey_up}},
        {"x\x1b", "OA", 25, {x_key, key::esc, typed('O', 0x18), typed('A', 0x1E)}},
        {"\x1bO", "A", 24, {key::grey_up}},
        {"\x1bO", "A", 25, {0x1800, typed('A', 0x1E)}},
        {"\x1b[1", "5~", 24, {key::f5}},
        {"\x1b[1", "5~", 25, {typed('5', 0x06), typed('~', 0x29)}},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(testing::Message() << hex(c.expected) << " arriving at " << c.rest_arrived);
        key_decoder decoder(25);
        // The first part arrives at time 0.
        keys decoded = codes(decoder.feed(c.first, 0));
        // The rest arrives at rest_arrived, decided against the delay of 25.
        append(decoded, decoder.feed(c.rest, c.rest_arrived));
        // A late poll settles anything still pending.
        append(decoded, decoder.poll(c.rest_arrived + 1000));
        EXPECT_EQ(hex(decoded), hex(c.expected));
    }
}

// ---------------------------------------------------------------------------
// UTF-8 and 8-bit input

TEST(KeyDecoderUtf8, CharactersWithACodePage437GlyphAreTyped) {
    // Characters come out as a code page 437 code in the low byte with no scan code, for example e
    // acute is 0x0082. Characters with no such glyph give no key, and so do characters whose glyph
    // sits among the control codes.
    expect_rows({
        {"e acute", "\xc3\xa9", {0x0082}},
        {"u diaeresis", "\xc3\xbc", {0x0081}},
        {"pound sign", "\xc2\xa3", {0x009C}},
        {"light shade", "\xe2\x96\x91", {0x00B0}},
        {"Greek beta for sharp s", "\xce\xb2", {0x00E1}},
        {"no glyph: CJK", "\xe4\xb8\xad", {}},
        {"no glyph: emoji", "\xf0\x9f\x98\x80", {}},
        {"a glyph among the control codes", "\xe2\x98\xba", {}},
    });
}

TEST(KeyDecoderUtf8, InvalidBytesAreDroppedAndTheNextByteReadAgain) {
    // Overlong forms, surrogates, code points past U+10FFFF and stray bytes are dropped. A lead
    // byte followed by a byte that cannot continue it is dropped alone, and that byte is read
    // again as the start of new input, so 'y' or an arrow still comes through.
    expect_rows({
        {"0xFF", "\xff", {}},
        {"lone continuation byte", "\x80", {}},
        {"overlong slash", "\xc0\xaf", {}},
        {"surrogate", "\xed\xa0\x80", {}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {}},
        {"lead byte then a letter", "\xc3y", {0x1579}},
        {"lead byte then ESC sequence", "\xe2\x96\x1b[A", {key::grey_up}},
    });
}

TEST(KeyDecoderUtf8, ACharacterSplitAcrossReadsWaitsForItsRest) {
    key_decoder decoder(25);
    // A partial UTF-8 character sets no deadline, unlike a lone ESC.
    EXPECT_EQ(hex(codes(decoder.feed("\xe2", 0))), "");
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    EXPECT_EQ(hex(codes(decoder.feed("\x96", 1000))), "");
    // Even a poll long afterwards does not drop the unfinished character.
    EXPECT_EQ(hex(codes(decoder.poll(5000))), "");
    // The last byte completes the character, and the next lead byte in the same read waits again.
    EXPECT_EQ(hex(codes(decoder.feed("\x91\xc3", 9000))), hex({0x00B0}));
    // Its continuation completes it.
    EXPECT_EQ(hex(codes(decoder.feed("\xa9", 9001))), hex({0x0082}));
}

TEST(KeyDecoderUtf8, WithoutUtf8AHighBitIsMeta) {
    // Without UTF-8 the high bit means Meta on the byte below it: 0xF9 is Alt-y and 0xB1 is Alt-1.
    // 0x9B is ESC with the bit set and gives Esc rather than starting a sequence, and 0x8D gives
    // Enter. ESC followed by a high byte gives nothing.
    expect_rows(
        {
            {"Meta-y", "\xf9", {0x1500}},
            {"Meta-1", "\xb1", {0x7800}},
            {"Meta-Esc is Esc, not a sequence", "\x9b", {key::esc}},
            {"Meta-Enter is Enter", "\x8d", {key::enter}},
            {"ESC with a high byte", "\x1b\xe9", {}},
        },
        false);
}

// ---------------------------------------------------------------------------
// ESCDELAY

TEST(KeyDecoderEscapeDelay, FromTheEnvironmentValue) {
    // Each row is an ESCDELAY value and the delay it must give; nullptr stands for the variable
    // being unset.
    const struct {
        const char* value;
        unsigned delay;
    } rows[] = {
        {nullptr, 25}, {"", 25},    {"25", 25},  {"0", 0},          {"100", 100},
        {"10000", 10000},           {"10001", 25},                 {"abc", 25},
        {"-5", 25},    {"+5", 25},  {" 5", 25},  {"5ms", 25},       {"99999999999999999999", 25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        // The value is passed as the environment gives it, so unset arrives as nullptr.
        EXPECT_EQ(escape_delay_from_environment(row.value), row.delay);
    }
}

}  // namespace
}  // namespace eep
