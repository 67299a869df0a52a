#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "platform/cp437.h"

namespace eep {

namespace {

constexpr char esc_byte = '\x1b';

// ===========================================================================
// The key table: what each key of a terminal becomes. Every choice about a
// byte or a sequence is a row here; the parser below only finds the row.
// ===========================================================================

// Keys that type a character, as on a US PC keyboard. A typed character
// carries its key's scan code in the high byte ('y' 0x1579, 'Y' 0x1559),
// which is what turns 'y', 'Y' and Alt-Y into the same hot key. The Alt
// column is the PC's Alt code of the key, Shift or not: the scan code with
// low byte 0, except the top-row keys 1..= (0x78..0x83) and Space, which
// types a space with Alt held.
struct typing_key {
    std::uint8_t scan;
    char plain;
    char shifted;
    key_code alt;
};

constexpr typing_key typing_keys[] = {
    {0x29, '`', '~', 0x2900},  {0x02, '1', '!', 0x7800},  {0x03, '2', '@', 0x7900},
    {0x04, '3', '#', 0x7A00},  {0x05, '4', '$', 0x7B00},  {0x06, '5', '%', 0x7C00},
    {0x07, '6', '^', 0x7D00},  {0x08, '7', '&', 0x7E00},  {0x09, '8', '*', 0x7F00},
    {0x0A, '9', '(', 0x8000},  {0x0B, '0', ')', 0x8100},  {0x0C, '-', '_', 0x8200},
    {0x0D, '=', '+', 0x8300},

    {0x10, 'q', 'Q', 0x1000},  {0x11, 'w', 'W', 0x1100},  {0x12, 'e', 'E', 0x1200},
    {0x13, 'r', 'R', 0x1300},  {0x14, 't', 'T', 0x1400},  {0x15, 'y', 'Y', 0x1500},
    {0x16, 'u', 'U', 0x1600},  {0x17, 'i', 'I', 0x1700},  {0x18, 'o', 'O', 0x1800},
    {0x19, 'p', 'P', 0x1900},  {0x1A, '[', '{', 0x1A00},  {0x1B, ']', '}', 0x1B00},
    {0x2B, '\\', '|', 0x2B00},

    {0x1E, 'a', 'A', 0x1E00},  {0x1F, 's', 'S', 0x1F00},  {0x20, 'd', 'D', 0x2000},
    {0x21, 'f', 'F', 0x2100},  {0x22, 'g', 'G', 0x2200},  {0x23, 'h', 'H', 0x2300},
    {0x24, 'j', 'J', 0x2400},  {0x25, 'k', 'K', 0x2500},  {0x26, 'l', 'L', 0x2600},
    {0x27, ';', ':', 0x2700},  {0x28, '\'', '"', 0x2800},

    {0x2C, 'z', 'Z', 0x2C00},  {0x2D, 'x', 'X', 0x2D00},  {0x2E, 'c', 'C', 0x2E00},
    {0x2F, 'v', 'V', 0x2F00},  {0x30, 'b', 'B', 0x3000},  {0x31, 'n', 'N', 0x3100},
    {0x32, 'm', 'M', 0x3200},  {0x33, ',', '<', 0x3300},  {0x34, '.', '>', 0x3400},
    {0x35, '/', '?', 0x3500},

    {0x39, ' ', ' ', 0x3920},
};

// Control bytes. Ctrl-letters are the letter's scan code with the control
// code, as on the PC, except for the bytes that are keys of their own on a
// terminal:
//   0x09 is Tab, 0x0D and 0x0A are Enter (never Ctrl-I, Ctrl-M, Ctrl-J);
//   0x7F (DEL) is Backspace: xterm's default, tmux and the Linux console send
//        it for the Backspace key;
//   0x08 (BS) is Ctrl-Backspace: xterm sends it for Ctrl-Backspace (and for
//        Ctrl-H). A terminal set up to send BS for plain Backspace therefore
//        gives Ctrl-Backspace; so that every terminal can reach both keys,
//        Alt-Backspace (ESC DEL, ESC BS, or DEL/BS with the high bit) is also
//        Ctrl-Backspace, as are the modified-key reports of Ctrl- or
//        Alt-Backspace (CSI 127;5u, CSI 27;5;127~ and the like).
constexpr key_code control_keys[0x20] = {
    0x0300,               // 0x00 Ctrl-@, Ctrl-Space: the PC's Ctrl-2
    0x1E01,               // 0x01 Ctrl-A
    0x3002,               // 0x02 Ctrl-B
    0x2E03,               // 0x03 Ctrl-C (signals are off: a key)
    0x2004,               // 0x04 Ctrl-D
    0x1205,               // 0x05 Ctrl-E
    0x2106,               // 0x06 Ctrl-F
    0x2207,               // 0x07 Ctrl-G
    key::ctrl_backspace,  // 0x08 BS
    key::tab,             // 0x09 Tab
    key::enter,           // 0x0A LF
    0x250B,               // 0x0B Ctrl-K
    0x260C,               // 0x0C Ctrl-L
    key::enter,           // 0x0D CR
    0x310E,               // 0x0E Ctrl-N
    0x180F,               // 0x0F Ctrl-O
    0x1910,               // 0x10 Ctrl-P
    0x1011,               // 0x11 Ctrl-Q
    0x1312,               // 0x12 Ctrl-R
    0x1F13,               // 0x13 Ctrl-S
    0x1414,               // 0x14 Ctrl-T
    0x1615,               // 0x15 Ctrl-U
    0x2F16,               // 0x16 Ctrl-V
    0x1117,               // 0x17 Ctrl-W
    0x2D18,               // 0x18 Ctrl-X
    0x1519,               // 0x19 Ctrl-Y
    0x2C1A,               // 0x1A Ctrl-Z (signals are off: a key)
    key::esc,             // 0x1B Esc, when it starts no sequence
    0x2B1C,               // 0x1C Ctrl-Backslash
    0x1B1D,               // 0x1D Ctrl-]
    0x071E,               // 0x1E Ctrl-^
    0x0C1F,               // 0x1F Ctrl-_
};
constexpr key_code delete_byte_key = key::backspace;  // 0x7F, see above

// A terminal's arrows, Home, End, PgUp and PgDn are the keys of the PC's
// grey cursor block, so they give its codes, with 0xE0 in the low byte
// (Up 0x48E0). Every control takes both forms; the critical error panel
// moves its focus on the grey arrows only. Insert and Delete give the
// plain codes: the toolkit knows no 0xE0 form of them (0x5230 and 0x532E
// are the numeric keypad's, which types digits here).
//
// CSI sequences (ESC [ ... final) by their final byte. Parameters carry only
// modifiers here (CSI 1;5A is Ctrl-Up): a modified key is the plain key,
// except Shift-Tab and the rows of modified_keys below.
struct final_key {
    char final;
    key_code key;
};

constexpr final_key csi_keys[] = {
    {'A', key::grey_up},   {'B', key::grey_down}, {'C', key::grey_right}, {'D', key::grey_left},
    {'H', key::grey_home}, {'F', key::grey_end},
    {'P', key::f1},        {'Q', key::f2},        {'R', key::f3},         {'S', key::f4},  // modified F1-F4
    {'Z', key::shift_tab},
    {'a', key::grey_up},   {'b', key::grey_down}, {'c', key::grey_right}, {'d', key::grey_left},  // rxvt Shift-arrows
};

// CSI number ~ (and rxvt's CSI number $ / ^ / @ for Shift, Ctrl, Ctrl-Shift).
struct number_key {
    unsigned number;
    key_code key;
};

constexpr number_key tilde_keys[] = {
    {1, key::grey_home}, {2, key::insert},    {3, key::del},  {4, key::grey_end},
    {5, key::grey_pgup}, {6, key::grey_pgdn},
    {7, key::grey_home}, {8, key::grey_end},  // rxvt
    {11, key::f1},       {12, key::f2},       {13, key::f3},  {14, key::f4},  // rxvt
    {15, key::f5},       {17, key::f6},       {18, key::f7},  {19, key::f8},
    {20, key::f9},       {21, key::f10},      {23, 0x8500},   {24, 0x8600},  // F11, F12
};

// Keys whose Ctrl or Shift form has a code of its own: those that rearrange
// the channel lists. They come as CSI 1;5A, CSI 2;5~, CSI 2;2~, CSI 3;2~
// (xterm, tmux), or CSI 2^, CSI 2$, CSI 3$ and SS3 a, SS3 b (rxvt). Rows are
// found by the plain key's scan code, whichever form of it the table above
// gives. A 0 is a form with no code of its own: it stays the plain key, as
// does every key with Alt held.
struct modified_row {
    key_code plain;
    key_code ctrl;
    key_code shift;
};

constexpr modified_row modified_keys[] = {
    {key::up, key::ctrl_up, 0},
    {key::down, key::ctrl_down, 0},
    {key::insert, key::ctrl_insert, key::shift_insert},
    {key::del, 0, key::shift_del},
};

// The Linux console's F1-F5: ESC [ [ A ... ESC [ [ E.
constexpr final_key console_keys[] = {
    {'A', key::f1}, {'B', key::f2}, {'C', key::f3}, {'D', key::f4}, {'E', key::f5},
};

// Bracketed paste marks: CSI 200~ and CSI 201~.
constexpr unsigned paste_begin_number = 200;
constexpr unsigned paste_end_number = 201;
constexpr std::string_view paste_end_mark = "\x1b[201~";

// Every other sequence that starts with ESC [ or ESC O is taken whole and
// gives no key: mouse reports (X10, SGR, urxvt), focus reports, terminal
// replies, a paste end without a paste, and keys with no row here (F13 and
// up, keypad 5). A sequence broken off by a byte that cannot belong to it is
// dropped up to that byte, which is then read as usual.

// xterm's modifyOtherKeys report: CSI 27 ; modifiers ; character ~.
constexpr unsigned modified_other_key_number = 27;

// Longest escape sequence kept while waiting for its end; anything longer is
// not a key and is thrown away.
constexpr std::size_t longest_sequence = 64;

// ===========================================================================
// Lookups built from the table
// ===========================================================================

struct ascii_key {
    key_code typed = 0;
    key_code alt = 0;
};

constexpr std::array<ascii_key, 0x80> make_ascii_keys() {
    std::array<ascii_key, 0x80> keys{};
    // Alt with a control byte is the control key itself (Alt-Enter is Enter);
    // the Backspace bytes with Alt are caught before this (Ctrl-Backspace).
    for (std::size_t byte = 0; byte < 0x20; ++byte) keys[byte] = {control_keys[byte], control_keys[byte]};
    keys[0x7F] = {delete_byte_key, delete_byte_key};
    for (const typing_key& k : typing_keys) {
        for (char c : {k.plain, k.shifted}) {
            keys[static_cast<std::size_t>(c)] = {static_cast<key_code>(k.scan << 8 | c), k.alt};
        }
    }
    return keys;
}

constexpr std::array<ascii_key, 0x80> ascii_keys = make_ascii_keys();

constexpr key_code typed(char c) { return ascii_keys[static_cast<std::size_t>(c)].typed; }

// SS3 sequences (ESC O final), sent in the terminal's application modes.
// The keypad's application keys type their characters, so digits typed on
// the keypad stay digits.
constexpr final_key ss3_keys[] = {
    {'A', key::grey_up},   {'B', key::grey_down}, {'C', key::grey_right}, {'D', key::grey_left},
    {'H', key::grey_home}, {'F', key::grey_end},
    {'P', key::f1},        {'Q', key::f2},        {'R', key::f3},         {'S', key::f4},
    {'M', key::keypad_enter},
    {'a', key::ctrl_up},   {'b', key::ctrl_down}, {'c', key::grey_right}, {'d', key::grey_left},  // rxvt Ctrl-arrows
    {'j', typed('*')}, {'k', typed('+')}, {'l', typed(',')}, {'m', typed('-')},
    {'n', typed('.')}, {'o', typed('/')}, {'X', typed('=')},
    {'p', typed('0')}, {'q', typed('1')}, {'r', typed('2')}, {'s', typed('3')},
    {'t', typed('4')}, {'u', typed('5')}, {'v', typed('6')}, {'w', typed('7')},
    {'x', typed('8')}, {'y', typed('9')},
};

std::optional<key_code> find_key(std::span<const final_key> rows, char final) {
    for (const final_key& row : rows) {
        if (row.final == final) return row.key;
    }
    return std::nullopt;
}

std::optional<key_code> find_key(std::span<const number_key> rows, unsigned number) {
    for (const number_key& row : rows) {
        if (row.number == number) return row.key;
    }
    return std::nullopt;
}

// ===========================================================================
// Characters with modifiers
// ===========================================================================

struct modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

constexpr modifiers alt_held{false, true, false};

// The modifier parameter of xterm-style reports: 1 + bit mask.
modifiers modifiers_from(unsigned parameter) {
    unsigned bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// A cursor-block key with the modifiers held.
key_code with_modifiers(key_code plain, modifiers held) {
    if (held.alt) return plain;
    for (const modified_row& row : modified_keys) {
        if ((row.plain & 0xFF00) != (plain & 0xFF00)) continue;
        if (held.ctrl && row.ctrl != 0) return row.ctrl;
        if (held.shift && !held.ctrl && row.shift != 0) return row.shift;
    }
    return plain;
}

// What a CSI key's second parameter (CSI 1;5A, CSI 2;2~) or rxvt's final
// byte ($ Shift, ^ Ctrl, @ Ctrl-Shift) says is held.
modifiers key_modifiers(unsigned count, unsigned parameter, char final) {
    switch (final) {
    case '$': return {true, false, false};
    case '^': return {false, false, true};
    case '@': return {true, false, true};
    default: return count > 1 ? modifiers_from(parameter) : modifiers{};
    }
}

bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A typed non-ASCII character: its code page 437 code with scan code 0.
// Characters whose glyph sits among the control codes (a smiley is 0x01)
// are dropped: as keys they would read as control characters.
std::optional<key_code> typed_unicode(char32_t c) {
    std::optional<std::uint8_t> code = unicode_to_cp437(c);
    if (!code || *code < 0x80) return std::nullopt;
    return *code;
}

// A character with the modifiers held: from an ESC prefix or the meta bit
// (Alt), or from a modified-key report (CSI c;m u, CSI 27;m;c ~), which
// alone tells Ctrl-H, Ctrl-I, Ctrl-M from Backspace, Tab and Enter.
std::optional<key_code> modified_key(char32_t c, modifiers held) {
    if (c >= 0x80) return held.alt || held.ctrl ? std::nullopt : typed_unicode(c);
    const bool backspace_byte = c == 0x7F || c == 0x08;
    if (backspace_byte && (held.alt || held.ctrl)) return key::ctrl_backspace;
    if (c == '\t' && held.shift) return key::shift_tab;
    const ascii_key& k = ascii_keys[c];
    if (held.alt) return k.alt;
    if (held.ctrl && is_letter(c)) return static_cast<key_code>((k.typed & 0xFF00) | (c & 0x1F));
    return k.typed;
}

// ===========================================================================
// The parser: one step reads one key (or one thing to throw away) from the
// front of the waiting bytes.
// ===========================================================================

enum class paste_mark { none, begin, end };

struct step {
    std::size_t used = 0;  // 0: the bytes so far begin something longer
    std::optional<key_code> key;
    paste_mark mark = paste_mark::none;
};

constexpr step wait_for_more{};
step take(std::size_t used, std::optional<key_code> key = std::nullopt) { return {used, key}; }

struct utf8_char {
    std::size_t length;  // 0 while incomplete
    std::optional<char32_t> code;  // none for bytes that are not UTF-8
};

// One UTF-8 character. A broken sequence gives up only the bytes that
// cannot belong to a character, so the byte that broke it is read again.
utf8_char read_utf8(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead < 0x80) return {1, lead};
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, smallest = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, smallest = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, smallest = 0x10000;
    else return {1, std::nullopt};
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size()) return {0, std::nullopt};
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next & 0xC0) != 0x80) return {i, std::nullopt};
        code = code << 6 | (next & 0x3F);
    }
    const bool valid = code >= smallest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return {length, valid ? std::optional<char32_t>(code) : std::nullopt};
}

// Up to three numeric parameters of "1;5" or "27;5;127" (sub-parameters
// after ':' are ignored); missing ones are 0.
struct parameters {
    std::array<unsigned, 3> values{};
    std::size_t count = 0;
};

parameters parse_parameters(std::string_view text) {
    parameters result;
    while (result.count < result.values.size()) {
        std::size_t end = text.find(';');
        std::string_view field = text.substr(0, std::min(end, text.find(':')));
        unsigned value = 0;
        std::from_chars(field.data(), field.data() + field.size(), value);
        result.values[result.count++] = value;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

bool is_private_report(std::string_view params) {
    return !params.empty() && params[0] >= '<' && params[0] <= '?';
}

step numbered_key(const parameters& p, char final, std::size_t used) {
    const unsigned number = p.values[0];
    if (number == paste_begin_number) return {used, std::nullopt, paste_mark::begin};
    if (number == paste_end_number) return {used, std::nullopt, paste_mark::end};
    if (final == '~' && number == modified_other_key_number && p.count == 3) {
        return take(used, modified_key(p.values[2], modifiers_from(p.values[1])));
    }
    const std::optional<key_code> key = find_key(tilde_keys, number);
    if (!key) return take(used);
    return take(used, with_modifiers(*key, key_modifiers(p.count, p.values[1], final)));
}

// A complete CSI sequence: mouse and focus reports, terminal replies and
// keys this table does not know are all taken whole and give no key.
step csi_key(std::string_view params, char final, std::size_t used) {
    if (is_private_report(params)) return take(used);
    const parameters p = parse_parameters(params);
    switch (final) {
    case '~': case '$': case '^': case '@':
        return numbered_key(p, final, used);
    case 'u':  // CSI character ; modifiers u
        if (params.empty()) return take(used);
        return take(used, modified_key(p.values[0], modifiers_from(p.count > 1 ? p.values[1] : 1)));
    default: {
        const std::optional<key_code> key = find_key(csi_keys, final);
        if (!key) return take(used);
        return take(used, with_modifiers(*key, key_modifiers(p.count, p.values[1], final)));
    }
    }
}

step console_function_key(std::string_view s) {
    if (s.size() < 4) return wait_for_more;
    const auto final = static_cast<unsigned char>(s[3]);
    if (final < 0x40 || final > 0x7E) return take(3);
    return take(4, find_key(console_keys, s[3]));
}

// ESC [ or ESC O and what follows, up to the final byte.
step parse_sequence(std::string_view s) {
    const bool csi = s[1] == '[';
    if (csi && s.size() > 2 && s[2] == '[') return console_function_key(s);
    if (csi && s.size() > 2 && s[2] == 'M') return s.size() < 6 ? wait_for_more : take(6);  // X10 mouse
    for (std::size_t i = 2; i < s.size(); ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        const bool parameter = byte >= 0x30 && byte <= 0x3F;
        // rxvt ends Shift-keys with '$', which is an intermediate byte elsewhere.
        const bool intermediate = csi && byte >= 0x20 && byte <= 0x2F && byte != '$';
        const bool final = (byte >= 0x40 && byte <= 0x7E) || (csi && byte == '$');
        if (parameter || intermediate) continue;
        if (!final) return take(i);  // broken off: throw away what came before
        std::string_view params = s.substr(2, i - 2);
        if (csi) return csi_key(params, s[i], i + 1);
        return take(i + 1, find_key(ss3_keys, s[i]));
    }
    return s.size() >= longest_sequence ? take(s.size()) : wait_for_more;
}

// ESC ESC: Esc, unless the second ESC starts a sequence (rxvt's Alt-arrows
// are ESC ESC [ A), which then is the key.
step parse_double_escape(std::string_view s) {
    if (s.size() < 3) return wait_for_more;
    if (s[2] != '[' && s[2] != 'O') return take(1, key::esc);
    step inner = parse_sequence(s.substr(1));
    if (inner.used == 0) return wait_for_more;
    if (inner.mark != paste_mark::none) return take(1, key::esc);
    inner.used += 1;
    return inner;
}

// Alt with a non-ASCII character is no key of the program: taken whole.
step parse_alt_non_ascii(std::string_view s, bool utf8) {
    if (!utf8) return take(2);
    const utf8_char c = read_utf8(s.substr(1));
    return c.length == 0 ? wait_for_more : take(1 + c.length);
}

step parse_escape(std::string_view s, bool utf8) {
    if (s.size() == 1) return wait_for_more;
    const auto next = static_cast<unsigned char>(s[1]);
    if (next == '[' || next == 'O') return parse_sequence(s);
    if (next == esc_byte) return parse_double_escape(s);
    if (next >= 0x80) return parse_alt_non_ascii(s, utf8);
    return take(2, modified_key(next, alt_held));
}

// The escape delay has passed with s still incomplete. A lone ESC is the Esc
// key; ESC [ and ESC O alone were Alt-[ and Alt-O; a sequence that stopped
// half-way is thrown away whole.
step give_up_escape(std::string_view s) {
    if (s.size() == 1 || s[1] == esc_byte) return take(1, key::esc);
    if (s.size() == 2) return take(2, modified_key(static_cast<unsigned char>(s[1]), alt_held));
    return take(s.size());
}

step parse_utf8_text(std::string_view s) {
    const utf8_char c = read_utf8(s);
    if (c.length == 0) return wait_for_more;
    return take(c.length, c.code ? typed_unicode(*c.code) : std::nullopt);
}

// Typed bytes outside a paste. Without UTF-8 a byte with the high bit set is
// a Meta key: Alt with the byte's lower seven bits.
step parse_typed(std::string_view s, bool utf8) {
    const auto byte = static_cast<unsigned char>(s[0]);
    if (byte < 0x80) return take(1, ascii_keys[byte].typed);
    if (!utf8) return take(1, modified_key(byte & 0x7F, alt_held));
    return parse_utf8_text(s);
}

// Pasted bytes are text, never shortcuts: printable characters are typed;
// every control byte is dropped, Tab and ESC included, so pasted line ends do
// not press Enter, a pasted Tab does not leave the field, and nothing pasted
// can start a sequence. Without UTF-8, bytes with the high bit set are
// dropped.
step parse_pasted(std::string_view s, bool utf8) {
    const auto byte = static_cast<unsigned char>(s[0]);
    if (byte == esc_byte) {
        if (s.starts_with(paste_end_mark)) return {paste_end_mark.size(), std::nullopt, paste_mark::end};
        if (paste_end_mark.starts_with(s)) return wait_for_more;
        return take(1);
    }
    if (byte < 0x20 || byte == 0x7F) return take(1);
    if (byte < 0x80) return take(1, ascii_keys[byte].typed);
    if (!utf8) return take(1);
    return parse_utf8_text(s);
}

}  // namespace

key_decoder::key_decoder(unsigned escape_delay_ms, bool utf8)
    : escape_delay_ms_(escape_delay_ms), utf8_(utf8) {}

std::vector<input_key> key_decoder::feed(std::string_view bytes, std::uint64_t arrived_ms) {
    // Bytes waiting since before the delay are judged before the new ones
    // join them: ESC, then 'y' too late, is Esc and 'y'.
    std::vector<input_key> keys = poll(arrived_ms);
    if (bytes.empty()) return keys;
    pending_.append(bytes);
    pending_since_ = arrived_ms;
    std::vector<input_key> more = decode(false);
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

std::vector<input_key> key_decoder::poll(std::uint64_t now_ms) {
    std::optional<std::uint64_t> due = deadline();
    if (!due || now_ms < *due) return {};
    if (in_paste_) {
        // What waits of a paste gone quiet (part of an end mark or of a
        // character) goes with it.
        end_paste();
        pending_.clear();
        return {};
    }
    return decode(true);
}

// An escape sequence outside a paste times out, and so does a paste whose
// end mark does not come (a terminal that sent only the start would keep
// every key text). A UTF-8 character split by the link waits for its rest
// however long it takes; the next byte settles it either way.
std::optional<std::uint64_t> key_decoder::deadline() const {
    if (in_paste_) return pending_since_ + paste_quiet_ms;
    if (pending_.empty() || pending_[0] != esc_byte) return std::nullopt;
    return pending_since_ + escape_delay_ms_;
}

void key_decoder::drop_paste() {
    if (in_paste_) dropping_paste_ = true;
}

void key_decoder::end_paste() {
    in_paste_ = false;
    pasted_bytes_ = 0;
    dropping_paste_ = false;
}

std::vector<input_key> key_decoder::decode(bool timed_out) {
    std::vector<input_key> keys;
    std::string_view rest = pending_;
    while (!rest.empty()) {
        step s = in_paste_               ? parse_pasted(rest, utf8_)
                 : rest[0] == esc_byte ? parse_escape(rest, utf8_)
                                         : parse_typed(rest, utf8_);
        if (s.used == 0 && timed_out && !in_paste_ && rest[0] == esc_byte) s = give_up_escape(rest);
        if (s.used == 0) break;
        rest.remove_prefix(s.used);
        if (s.mark == paste_mark::begin) {
            end_paste();
            in_paste_ = true;
        } else if (s.mark == paste_mark::end) {
            end_paste();
        } else if (in_paste_) {
            pasted_bytes_ += s.used;
            if (pasted_bytes_ > longest_paste) dropping_paste_ = true;
            if (s.key && !dropping_paste_) keys.push_back({*s.key, true});
        } else if (s.key) {
            keys.push_back({*s.key, false});
        }
    }
    pending_.erase(0, pending_.size() - rest.size());
    return keys;
}

unsigned escape_delay_from_environment(const char* value) {
    constexpr unsigned usual = 25;
    constexpr unsigned longest = 10000;
    if (value == nullptr || *value == '\0') return usual;
    const std::string_view text(value);
    unsigned delay = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), delay);
    if (error != std::errc{} || end != text.data() + text.size() || delay > longest) return usual;
    return delay;
}

}  // namespace eep
