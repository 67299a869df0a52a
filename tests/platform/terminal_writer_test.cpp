/*
 * Drives terminal_writer with 80-column screen frames and parses its output with vt_model to check
 * what the terminal ends up showing. Results are compared either with a fresh full paint of the
 * same cells, or with exact escape bytes when only part of the frame changed. A writer keeps the
 * last frame it sent, so successive frame calls on one writer send only the damage; invalidate and
 * resize make it repaint. Further groups cover attribute renditions, glyph mapping, cursor shape
 * and position, 24-row terminals that trade row 23 for the key-hint line, too-small terminals that
 * show an enlarge request, and the enter and restore mode sequences.
 */
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/vt_model.h"

namespace eep::test {
namespace {

// Every cell gets the same glyph and attribute. The defaults give blank cells in attribute 0x07,
// the attribute most tests treat as plain.
screen_cells filled(std::uint8_t ch = ' ', std::uint8_t attr = 0x07) {
    screen_cells cells;
    cells.fill(screen_element{ch, attr});
    return cells;
}

void put_text(screen_cells& cells, int row, int column, std::string_view text, std::uint8_t attr) {
    // Cells are indexed row-major with screen_columns per row, so row 3 column 2 is index 3 *
    // screen_columns + 2. Text running past the row's end continues on the next row.
    for (char c : text) cells[row * screen_columns + column++] = {static_cast<std::uint8_t>(c), attr};
}

terminal_capabilities capabilities(colour_mode colours, bool utf8 = true, bool cursor_styles = true) {
    // Only colours, utf8 and cursor_styles are set here; every other field keeps the default of
    // terminal_capabilities.
    terminal_capabilities result;
    result.colours = colours;
    result.utf8 = utf8;
    result.cursor_styles = cursor_styles;
    return result;
}

// Row 0, column 0, with the cursor_hidden shape, for tests that do not care about the cursor.
constexpr cursor_state hidden{0, 0, cursor_hidden};

// Paints one frame from scratch and reads it back.
vt_model painted(const screen_cells& cells, const cursor_state& cursor, const terminal_capabilities& caps,
                 int rows = 25) {
    // A new writer has no previous frame, so its first frame call sends the whole picture. The
    // rows parameter lets the same helper paint 24-row terminals.
    terminal_writer writer(caps, rows);
    vt_model model(rows);
    model.feed(writer.frame(cells, cursor));
    return model;
}

// ---- attributes --------------------------------------------------------------

struct attribute_case {
    std::uint8_t attr;
    vt_pen pen;
};

struct mode_cases {
    colour_mode colours;
    std::vector<attribute_case> cases;
};

TEST(TerminalWriterAttributes, EachAttributeShowsWithItsRendition) {
    // Each pen lists the SGR foreground and background codes, then rendition flags. In 16 colours,
    // bright foregrounds use 90 to 97. In 8 colours, they become the base colour plus bold. In
    // monochrome, the colours fall to the defaults 39 and 49 and attributes show only through the
    // flags; plain attributes such as 0x07, 0x17 and 0x08 give the default pen.
    const std::vector<mode_cases> table = {
        {colour_mode::colours16,
         {
             {0x07, {37, 40}},
             {0x1F, {97, 44}},  // white on blue: blue is ANSI 4
             {0x14, {31, 44}},  // red on blue: red is ANSI 1
             {0x41, {34, 41}},
             {0x6E, {93, 43}},  // yellow on brown
             {0x08, {90, 40}},
             {0x3C, {91, 46}},
             {0x8A, {92, 40, false, false, true}},  // bit 7 blinks
         }},
        {colour_mode::colours8,
         {
             {0x07, {37, 40}},
             {0x1F, {37, 44, true}},  // bright through bold
             {0x08, {30, 40, true}},
             {0x4E, {33, 41, true}},
             {0x70, {30, 47}},
         }},
        {colour_mode::monochrome,
         {
             {0x07, {}},
             {0x17, {}},
             {0x0F, {39, 49, true}},
             {0x1F, {39, 49, true}},
             {0x7F, {39, 49, true}},
             {0x70, {39, 49, false, false, false, true}},
             {0x78, {39, 49, false, false, false, true}},
             {0x20, {39, 49, false, false, false, true}},
             {0x01, {39, 49, false, true}},
             {0x09, {39, 49, true, true}},
             {0x87, {39, 49, false, false, true}},
             {0x08, {}},  // dark grey is not emphasis
         }},
    };
    for (const mode_cases& mode : table) {
        screen_cells cells = filled();
        // The cases sit side by side on row 0 from column 0, so column i of the model holds case
        // i.
        for (std::size_t i = 0; i < mode.cases.size(); ++i) cells[i] = {'X', mode.cases[i].attr};
        vt_model model = painted(cells, hidden, capabilities(mode.colours));
        EXPECT_TRUE(model.errors.empty());
        for (std::size_t i = 0; i < mode.cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode.colours) << " attribute 0x"
                                            << std::hex << int(mode.cases[i].attr));
            EXPECT_EQ(model.at(0, static_cast<int>(i)), (vt_cell{"X", mode.cases[i].pen}));
        }
    }
}

TEST(TerminalWriterAttributes, MonochromeShowsNothingWhereForegroundEqualsBackground) {
    screen_cells cells = filled();
    // Attributes 0x00 and 0x77 pair a foreground with an equal background, so in monochrome the
    // glyphs are dropped and all four cells read as blanks.
    put_text(cells, 3, 0, "AB", 0x00);
    put_text(cells, 3, 2, "CD", 0x77);
    vt_model model = painted(cells, hidden, capabilities(colour_mode::monochrome));
    EXPECT_EQ(model.row_text(3, 0, 4), "    ");
}

// ---- glyphs and control codes ------------------------------------------------

screen_cells every_code() {
    screen_cells cells = filled();
    // Code n goes to index n, which fills rows 0 to 2 and columns 0 to 15 of row 3, so every byte
    // value appears exactly once.
    for (int code = 0; code < 256; ++code) cells[code] = {static_cast<std::uint8_t>(code), 0x07};
    return cells;
}

TEST(TerminalWriterGlyphs, NoCellReachesTheTerminalAsAControlCharacter) {
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "utf-8" : "ascii");
        terminal_writer writer(capabilities(colour_mode::colours16, utf8));
        // Every byte value is a cell glyph here, including 0x1B and 0x00, which would act on the
        // terminal if sent raw.
        std::string bytes = writer.frame(every_code(), hidden);
        vt_model model;
        model.feed(bytes);
        EXPECT_EQ(model.errors, std::vector<std::string>{});
        // Code 0x1B, at row 0 column 27, must arrive as a printable arrow, or as "<" when only
        // ASCII is allowed.
        EXPECT_EQ(model.at(0, 0x1B).glyph, utf8 ? "←" : "<");
        EXPECT_EQ(model.at(0, 0x00).glyph, " ");
        if (!utf8) {
            // Without UTF-8, every output byte, escape sequences included, must be seven-bit.
            for (char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
        }
    }
}

TEST(TerminalWriterGlyphs, BoxLinesShowAsBoxGlyphsOrAsciiLines) {
    screen_cells cells = filled();
    const std::uint8_t box[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xB0, 0xB2};
    for (int i = 0; i < 8; ++i) cells[i] = {box[i], 0x70};
    EXPECT_EQ(painted(cells, hidden, capabilities(colour_mode::colours16, true)).row_text(0, 0, 8), "┌─┐│└┘░▓");
    EXPECT_EQ(painted(cells, hidden, capabilities(colour_mode::colours16, false)).row_text(0, 0, 8), "+-+|++:#");
}

// ---- damage ------------------------------------------------------------------

TEST(TerminalWriterDamage, UnchangedFrameSendsNothing) {
    // Each cursor shape is tried, so that neither a hidden nor a visible cursor makes the writer
    // resend anything when nothing has changed.
    for (std::uint16_t shape : {cursor_hidden, std::uint16_t{0x0607}, std::uint16_t{0x0007}}) {
        terminal_writer writer(capabilities(colour_mode::colours16));
        screen_cells cells = every_code();
        cursor_state cursor{12, 40, shape};
        // The first frame paints everything and must not be empty; the second call, with identical
        // input, must then send nothing.
        EXPECT_FALSE(writer.frame(cells, cursor).empty());
        EXPECT_EQ(writer.frame(cells, cursor), "") << "shape " << shape;
    }
}

struct change_case {
    const char* what;
    std::vector<std::pair<int, screen_element>> changes;  // cell index, new cell
    std::string bytes;
};

TEST(TerminalWriterDamage, ChangedCellsSendOnlyMovesAttributesAndGlyphs) {
    // Expected bytes use 1-based ESC[row;columnH moves, so index 10 * 80 + 20 (row 10, column 20)
    // becomes ESC[11;21H. A row or column of 1 is left out, as in ESC[H and ESC[5H. An SGR
    // sequence is sent only when the attribute differs from the one in force, which after the
    // first paint is 0x07.
    const std::vector<change_case> table = {
        {"new attribute", {{10 * 80 + 20, {'X', 0x1F}}}, "\x1b[11;21H\x1b[97;44mX"},
        {"same attribute", {{10 * 80 + 20, {'Y', 0x07}}}, "\x1b[11;21HY"},
        {"home cell", {{0, {'Y', 0x07}}}, "\x1b[HY"},
        {"first column", {{4 * 80, {'Y', 0x07}}}, "\x1b[5HY"},
        {"one unchanged cell between is rewritten", {{5 * 80 + 10, {'A', 0x07}}, {5 * 80 + 12, {'B', 0x07}}},
         "\x1b[6;11HA B"},
        {"a long gap is skipped", {{5 * 80 + 10, {'A', 0x07}}, {5 * 80 + 30, {'B', 0x07}}},
         "\x1b[6;11HA\x1b[19CB"},
        {"a gap in another colour is skipped", {{5 * 80 + 10, {'A', 0x1F}}, {5 * 80 + 12, {'B', 0x1F}}},
         "\x1b[6;11H\x1b[97;44mA\x1b[CB"},
        {"blink off starts from a reset", {{2 * 80, {'A', 0x87}}, {2 * 80 + 1, {'B', 0x07}}},
         "\x1b[3H\x1b[5mA\x1b[0;37;40mB"},
        {"next row", {{80 + 79, {'A', 0x07}}, {2 * 80, {'B', 0x07}}}, "\x1b[2;80HA\x1b[3HB"},
    };
    // A single unchanged cell in the current attribute is rewritten rather than skipped, giving "A
    // B". When that cell's attribute differs, ESC[C skips it instead. For a long gap, after A at
    // column 11 the cursor sits at 12, and B at index 30 is column 31, so ESC[19C moves 31 - 12 =
    // 19.
    for (const change_case& c : table) {
        SCOPED_TRACE(c.what);
        terminal_writer writer(capabilities(colour_mode::colours16));
        screen_cells cells = filled();
        // This first frame sets the writer's previous picture, so only the changes below differ
        // from it.
        writer.frame(cells, hidden);
        for (const auto& [index, cell] : c.changes) cells[index] = cell;
        // Blink is switched off through a full reset, after which foreground and background are
        // sent again, as in ESC[0;37;40m. A change on the next row gets its own move, ESC[3H, even
        // right after writing column 80.
        EXPECT_EQ(writer.frame(cells, hidden), c.bytes);
    }
}

// "row R column C: glyph", or "" when both models show the same cells.
std::string first_difference(const vt_model& a, const vt_model& b) {
    // Scans in row-major order and reports only the first mismatching cell; whole cells are
    // compared, but the message shows glyphs only.
    for (int row = 0; row < a.rows(); ++row)
        for (int column = 0; column < a.columns(); ++column)
            if (!(a.at(row, column) == b.at(row, column)))
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": " +
                       a.at(row, column).glyph + " instead of " + b.at(row, column).glyph;
    return "";
}

// Whatever sequence of frames the writer sees, the terminal ends up showing
// exactly what a fresh full paint of the last frame shows, never writing past
// the last column and never sending a raw control byte. On 24 rows, row 23
// now and then becomes bare desktop, so the last row changes its source.
TEST(TerminalWriterDamage, UpdatesAlwaysLeaveTheTerminalAsAFullPaintWould) {
    // Covers three setups: 16 colours with UTF-8 and cursor styles, 8 colours with ASCII and no
    // cursor styles, and monochrome.
    const std::vector<terminal_capabilities> variants = {
        capabilities(colour_mode::colours16), capabilities(colour_mode::colours8, false, false),
        capabilities(colour_mode::monochrome)};
    const std::uint8_t attrs[] = {0x07, 0x1F, 0x70, 0x00, 0x8C, 0x4E, 0x0F, 0x78};
    // A fixed seed keeps the frame sequence the same on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(358);
    for (int rows : {25, 24}) {
        for (const terminal_capabilities& caps : variants) {
            SCOPED_TRACE(testing::Message() << rows << " rows, colours " << static_cast<int>(caps.colours));
            terminal_writer writer(caps, rows);
            vt_model model(rows);
            screen_cells cells = every_code();
            cursor_state cursor = hidden;
            for (int step = 0; step < 100; ++step) {
                // Between 0 and 39 cells change per step. A step with no changes checks that an
                // empty damage pass keeps the model matching.
                int changes = static_cast<int>(random() % 40);
                for (int i = 0; i < changes; ++i) {
                    // Clustered changes exercise the gap rules, scattered ones the moves.
                    int index = step % 2 == 0 ? static_cast<int>(random() % 2000)
                                              : (24 * 80 + 60 + static_cast<int>(random() % 20));
                    // Even steps pick any of the 2000 cells. Odd steps stay within row 24, columns
                    // 60 to 79. Glyphs range over all 256 codes, and attributes over attrs, which
                    // includes blink and equal-colour ones.
                    cells[index] = {static_cast<std::uint8_t>(random() % 256), attrs[random() % 8]};
                }
                // One step in four turns row 23 into the desktop character in varied attributes,
                // which on 24 rows moves the key-hint line onto the terminal's last row.
                if (random() % 4 == 0)
                    for (int column = 0; column < 80; ++column) cells[23 * 80 + column] = {0xB0, attrs[random() % 8]};
                const std::uint16_t shapes[] = {cursor_hidden, 0x0607, 0x0007, 0x0B0C};
                // The cursor moves or changes shape one step in three. Its row can be 23 or 24,
                // which a 24-row terminal may hide or remap.
                if (random() % 3 == 0)
                    cursor = {static_cast<int>(random() % 25), static_cast<int>(random() % 80), shapes[random() % 4]};
                model.feed(writer.frame(cells, cursor));
                // The reference comes from a fresh paint on its own writer, so any state the
                // incremental writer carries over wrongly shows up as a difference.
                vt_model reference = painted(cells, cursor, caps, rows);
                ASSERT_EQ(model.errors, std::vector<std::string>{}) << "step " << step;
                ASSERT_EQ(first_difference(model, reference), "") << "step " << step;
                ASSERT_EQ(model.cursor_visible, reference.cursor_visible) << "step " << step;
                if (model.cursor_visible) {
                    ASSERT_EQ(model.cursor_style, reference.cursor_style) << "step " << step;
                    ASSERT_EQ(model.cursor_row, reference.cursor_row);
                    // The column is never remapped. The row is checked against the frame's cursor
                    // only on 25 rows, where screen rows and terminal rows coincide.
                    ASSERT_EQ(model.cursor_column, cursor.column);
                    if (rows == 25) {
                        ASSERT_EQ(model.cursor_row, cursor.row);
                    }
                }
            }
        }
    }
}

TEST(TerminalWriterDamage, InvalidatePaintsEverythingAgain) {
    terminal_writer writer(capabilities(colour_mode::colours16));
    screen_cells cells = every_code();
    writer.frame(cells, hidden);
    writer.invalidate();
    // The model starts filled with "@", so any cell the writer failed to repaint after invalidate
    // would show it.
    vt_model model(25, 80, "@");
    model.feed(writer.frame(cells, hidden));
    // every_code leaves row 24 blank, so that row must arrive as spaces over the "@" fill.
    EXPECT_EQ(model.row_text(24), std::string(80, ' '));
    // Code 0xC4 sits at index 196, which is row 2, column 196 - 160 = 36, and it must arrive as a
    // box line.
    EXPECT_EQ(model.at(2, 0xC4 - 160).glyph, "─");
}

// ---- cursor ------------------------------------------------------------------

struct cursor_case {
    std::uint16_t shape;
    bool cursor_styles;
    bool visible;
    int style;  // DECSCUSR value the terminal ends with; 0 none sent
};

TEST(TerminalWriterCursor, ShapeGivesVisibilityAndStyle) {
    // Insert shapes give DECSCUSR 4 (underline) and overwrite shapes give 2 (block), in both
    // colour and monochrome forms. With cursor_styles off, no style is sent at all, but visibility
    // still is.
    const std::vector<cursor_case> table = {
        {cursor_hidden, true, false, 0},
        {0x0607, true, true, 4},  // colour insert: underline
        {0x0007, true, true, 2},  // colour overwrite: block
        {0x0B0C, true, true, 4},  // monochrome insert
        {0x000C, true, true, 2},  // monochrome overwrite
        {0x0607, false, true, 0},
        {0x0007, false, true, 0},
    };
    for (const cursor_case& c : table) {
        SCOPED_TRACE(testing::Message() << "shape 0x" << std::hex << c.shape << " styles " << c.cursor_styles);
        vt_model model;
        model.cursor_visible = !c.visible;  // the writer must say it either way
        model.feed(terminal_writer(capabilities(colour_mode::colours16, true, c.cursor_styles))
                       .frame(filled(), {7, 33, c.shape}));
        EXPECT_EQ(model.cursor_visible, c.visible);
        EXPECT_EQ(model.cursor_style, c.style);
        if (c.visible) {
            EXPECT_EQ(std::pair(model.cursor_row, model.cursor_column), std::pair(7, 33));
        }
    }
}

TEST(TerminalWriterCursor, CursorChangesAloneSendOnlyTheChange) {
    terminal_writer writer(capabilities(colour_mode::colours16));
    screen_cells cells = filled();
    writer.frame(cells, {3, 5, 0x0607});
    // Each step changes one thing, and only that sequence is sent: a move as ESC[4;10H, a style as
    // ESC[2 q, hiding as ESC[?25l, and showing again as ESC[?25h, with neither position nor style
    // restated.
    EXPECT_EQ(writer.frame(cells, {3, 9, 0x0607}), "\x1b[4;10H");
    EXPECT_EQ(writer.frame(cells, {3, 9, 0x0007}), "\x1b[2 q");
    EXPECT_EQ(writer.frame(cells, {3, 9, cursor_hidden}), "\x1b[?25l");
    EXPECT_EQ(writer.frame(cells, {3, 9, 0x0007}), "\x1b[?25h");
}

TEST(TerminalWriterCursor, CursorOutsideTheScreenIsHidden) {
    // Row 25 is one past the last screen row, 24, so the writer hides the cursor instead of
    // placing it.
    vt_model model = painted(filled(), {25, 0, 0x0607}, capabilities(colour_mode::colours16));
    EXPECT_FALSE(model.cursor_visible);
}

// ---- terminal size -----------------------------------------------------------

TEST(TerminalWriterSize, TheScreenShowsFrom80ColumnsAnd24Rows) {
    const struct {
        int rows, columns;
        bool shows;
    } table[] = {{25, 80, true}, {24, 80, true}, {24, 200, true}, {60, 100, true},
                 {23, 80, false}, {24, 79, false}, {20, 60, false}, {1, 1, false}};
    for (const auto& c : table) {
        terminal_writer writer(capabilities(colour_mode::colours16), c.rows, c.columns);
        EXPECT_EQ(writer.shows_screen(), c.shows) << c.columns << "x" << c.rows;
    }
}

TEST(TerminalWriterSize, LargeTerminalShowsTheScreenTopLeftAndClearsTheRest) {
    // The screen fills the top-left 80x25 area. The writer must clear the 20 extra columns and the
    // 5 extra rows, which start as "@", to blanks in the default pen.
    terminal_writer writer(capabilities(colour_mode::colours16), 30, 100);
    screen_cells cells = filled('Q', 0x1F);
    vt_model model(30, 100, "@");
    model.feed(writer.frame(cells, hidden));
    EXPECT_TRUE(model.errors.empty());
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(model.row_text(row), std::string(80, 'Q') + std::string(20, ' ')) << row;
        EXPECT_EQ(model.at(row, 90).pen, vt_pen{});
    }
    for (int row = 25; row < 30; ++row) EXPECT_EQ(model.row_text(row), std::string(100, ' ')) << row;
}

// ---- a terminal of 24 rows ---------------------------------------------------

constexpr std::uint8_t desktop = 0xB0;
// The attribute of bare desktop; shadow cells use 0x08 with the same desktop character.
constexpr std::uint8_t desktop_colour = 0x70;

// Rows 0-22 each hold their own letter, row 23 bare desktop with a shadow
// across part of it (other colours, same character), row 24 a key-hint line.
screen_cells desktop_screen() {
    screen_cells cells = filled();
    for (int row = 0; row < 23; ++row)
        put_text(cells, row, 0, std::string(80, static_cast<char>('A' + row)), 0x1F);
    for (int column = 0; column < 80; ++column)
        cells[23 * 80 + column] = {desktop, column >= 10 && column < 30 ? std::uint8_t{0x08} : desktop_colour};
    put_text(cells, 24, 0, std::string(80, ' '), 0x70);
    put_text(cells, 24, 0, " F1 Help  F2 Save", 0x70);
    // Overwrites "F1" at columns 1 and 2 in a different attribute, so the hint line holds more
    // than one colour.
    put_text(cells, 24, 1, "F1", 0x74);
    return cells;
}

// The screen as the terminal should show it: its own rows, with screen row
// `last` in the place of row 23, painted on a terminal of 25 rows.
vt_model expected_view(screen_cells cells, int last, int columns, const cursor_state& cursor = hidden) {
    // The row named by last is copied over row 23, then the frame is painted on 25 rows. Callers
    // compare only the first 24 rows, so row 24 of this model does not matter.
    std::copy_n(cells.begin() + last * 80, 80, cells.begin() + 23 * 80);
    terminal_writer writer(capabilities(colour_mode::colours16), 25, columns);
    vt_model model(25, columns);
    model.feed(writer.frame(cells, cursor));
    return model;
}

// "row R column C: glyph", or "" when the first rows of both show the same.
std::string first_difference_in_rows(const vt_model& a, const vt_model& b, int rows) {
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < a.columns(); ++column)
            if (!(a.at(row, column) == b.at(row, column)))
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": " +
                       a.at(row, column).glyph + " instead of " + b.at(row, column).glyph;
    return "";
}

struct short_terminal_case {
    const char* what;
    int rows;
    int columns;
    std::vector<std::pair<int, screen_element>> row_23;  // column, cell put on row 23
    int last;  // the screen row the terminal's row 23 shows
};

TEST(TerminalWriterShortTerminal, LastRowShowsTheKeyHintLineWhereRow23IsBareDesktop) {
    // Row 23 counts as bare only while every cell holds the desktop character, in desktop_colour
    // or the shadow colour. A window corner, one blank in desktop_colour, or a different shade
    // character keeps row 23 on screen. Extra columns on a wider terminal do not change the
    // choice, and 25 rows show both rows.
    const std::vector<short_terminal_case> table = {
        {"bare desktop, a shadow across it", 24, 80, {}, 24},
        {"a window's corner in the first column", 24, 80, {{0, {0xC8, 0x1F}}}, 23},
        {"one blank in the last column", 24, 80, {{79, {' ', desktop_colour}}}, 23},
        {"one darker shade", 24, 80, {{40, {0xB1, desktop_colour}}}, 23},
        {"a wider terminal, bare desktop", 24, 100, {}, 24},
        {"a wider terminal, a window on row 23", 24, 100, {{50, {0xCD, 0x1F}}}, 23},
        {"25 rows show both rows", 25, 80, {}, 23},
    };
    for (const short_terminal_case& c : table) {
        SCOPED_TRACE(c.what);
        screen_cells cells = desktop_screen();
        for (const auto& [column, cell] : c.row_23) cells[23 * 80 + column] = cell;
        terminal_writer writer(capabilities(colour_mode::colours16), c.rows, c.columns);
        vt_model model(c.rows, c.columns, "@");
        model.feed(writer.frame(cells, hidden));
        EXPECT_EQ(model.errors, std::vector<std::string>{});
        // Only the first 24 terminal rows are compared; on 25 rows the key-hint line is checked
        // separately on row 24.
        EXPECT_EQ(first_difference_in_rows(model, expected_view(cells, c.last, c.columns), 24), "");
        if (c.rows == 25) {
            EXPECT_EQ(model.row_text(24, 0, 17), " F1 Help  F2 Save");
        }
    }
}

struct switch_step {
    const char* what;
    std::vector<std::pair<int, screen_element>> changes;  // cell index, new cell
    int last;
    bool sends_nothing;
};

// The terminal's last row changes its source as windows come and go over
// row 23; each frame must leave exactly the new view, and a change the
// terminal does not show must send nothing.
TEST(TerminalWriterShortTerminal, ChangingTheLastRowsSourceRepaintsIt) {
    // Lays a window's bottom edge over columns 30 to 49 of row 23, putting that row in use.
    const auto window_over_row_23 = [] {
        std::vector<std::pair<int, screen_element>> cells;
        for (int column = 30; column < 50; ++column) cells.push_back({23 * 80 + column, {0xCD, 0x1F}});
        return cells;
    };
    // Puts shadow-coloured desktop back on the same columns, making row 23 bare again.
    const auto desktop_again = [] {
        std::vector<std::pair<int, screen_element>> cells;
        for (int column = 30; column < 50; ++column) cells.push_back({23 * 80 + column, {desktop, 0x08}});
        return cells;
    };
    // The steps run in order on one writer, so each starts from the view the previous step left. A
    // change to a screen row the terminal is not showing, whether the hidden row 23 or the hidden
    // key-hint line, sends no bytes, while a change of source repaints terminal row 23.
    const std::vector<switch_step> table = {
        {"a shadow falls on row 23", {{23 * 80 + 5, {desktop, 0x08}}, {23 * 80 + 6, {desktop, 0x08}}}, 24, true},
        {"a window's bottom edge on row 23", window_over_row_23(), 23, false},
        {"the hidden key-hint line changes", {{24 * 80 + 1, {'X', 0x4E}}}, 23, true},
        {"the window goes, its shadow stays", desktop_again(), 24, false},
        {"the key-hint line changes", {{24 * 80 + 2, {'Y', 0x4E}}}, 24, false},
        {"a window and a new hint at once", [&] {
             auto cells = window_over_row_23();
             cells.push_back({24 * 80 + 3, {'Z', 0x4E}});
             return cells;
         }(), 23, false},
    };
    terminal_writer writer(capabilities(colour_mode::colours16), 24, 80);
    vt_model model(24, 80);
    screen_cells cells = desktop_screen();
    model.feed(writer.frame(cells, hidden));
    for (const switch_step& step : table) {
        SCOPED_TRACE(step.what);
        for (const auto& [index, cell] : step.changes) cells[index] = cell;
        std::string bytes = writer.frame(cells, hidden);
        // Emptiness is checked in both directions: a step must send bytes exactly when its view
        // changes.
        EXPECT_EQ(bytes.empty(), step.sends_nothing);
        model.feed(bytes);
        EXPECT_EQ(model.errors, std::vector<std::string>{});
        EXPECT_EQ(first_difference_in_rows(model, expected_view(cells, step.last, 80), 24), "");
    }
}

struct short_cursor_case {
    const char* what;
    bool row_23_bare;
    int screen_row;
    int terminal_row;  // -1: hidden
};

TEST(TerminalWriterShortTerminal, CursorShowsOnlyWhereItsCellIsShown) {
    // On 24 rows, a cursor on screen rows 0 to 22 keeps its row. A cursor on row 23 or 24 shows at
    // terminal row 23 only if its row is the one shown there; otherwise it is hidden.
    const std::vector<short_cursor_case> table = {
        {"row 22", true, 22, 22},
        {"row 23 under the key-hint line", true, 23, -1},
        {"the key-hint line", true, 24, 23},
        {"row 23 in use", false, 23, 23},
        {"the key-hint line under row 23", false, 24, -1},
    };
    for (const short_cursor_case& c : table) {
        SCOPED_TRACE(c.what);
        screen_cells cells = desktop_screen();
        // One non-desktop cell at column 7 is enough to put row 23 in use.
        if (!c.row_23_bare) cells[23 * 80 + 7] = {'X', 0x1F};
        terminal_writer writer(capabilities(colour_mode::colours16), 24, 80);
        vt_model model(24, 80);
        model.cursor_visible = c.terminal_row < 0;  // the writer must say it either way
        model.feed(writer.frame(cells, {c.screen_row, 7, 0x0607}));
        EXPECT_EQ(model.errors, std::vector<std::string>{});
        EXPECT_EQ(model.cursor_visible, c.terminal_row >= 0);
        if (c.terminal_row >= 0) {
            EXPECT_EQ(std::pair(model.cursor_row, model.cursor_column), std::pair(c.terminal_row, 7));
        }

        // The same cursor after row 23 changes between bare and in use.
        cells[23 * 80 + 7] = c.row_23_bare ? screen_element{'X', 0x1F} : screen_element{desktop, desktop_colour};
        model.feed(writer.frame(cells, {c.screen_row, 7, 0x0607}));
        // Row 23 was just flipped, so a cursor on row 23 now shows when the row started bare, and
        // a cursor on row 24 shows when the row started in use. Row 22 always shows.
        bool shown_now = c.screen_row == 22 || (c.screen_row == 23) == c.row_23_bare;
        EXPECT_EQ(model.cursor_visible, shown_now);
        if (shown_now) {
            EXPECT_EQ(std::pair(model.cursor_row, model.cursor_column), std::pair(c.screen_row == 22 ? 22 : 23, 7));
        }
    }
}

// ---- a terminal too small for the screen ------------------------------------------

constexpr std::string_view unsaved = "Channel Table Not Saved: enlarge the terminal to save it.";

struct request_case {
    int rows;
    int columns;
    // Text shown in place of the quit-key line; an empty view selects the default "Alt-X or
    // Ctrl-C: Exit" line.
    std::string_view refusal;
    std::vector<std::string> lines;
};

TEST(TerminalWriterSmallTerminal, RequestNamesTheSizeAndWhatTheQuitKeysDo) {
    // Lines are word-wrapped to at most columns - 1 characters and cut to rows lines. At 30
    // columns, "Please enlarge the terminal" is 27 characters, and adding " to" would reach 30. A
    // word longer than the width is split, giving "Pleas" and "e" at 6 columns. One column leaves
    // a width of 0 and no lines. Control bytes in the refusal become "?".
    const std::vector<request_case> table = {
        {20, 60, "", {"Please enlarge the terminal to 80x24 (it is 60x20).", "Alt-X or Ctrl-C: Exit"}},
        {23, 80, unsaved,
         {"Please enlarge the terminal to 80x24 (it is 80x23).",
          "Channel Table Not Saved: enlarge the terminal to save it."}},
        {24, 79, "", {"Please enlarge the terminal to 80x24 (it is 79x24).", "Alt-X or Ctrl-C: Exit"}},
        {20, 30, unsaved,
         {"Please enlarge the terminal", "to 80x24 (it is 30x20).", "Channel Table Not Saved:",
          "enlarge the terminal to save", "it."}},
        {3, 12, "", {"Please", "enlarge the", "terminal to"}},
        {2, 6, "", {"Pleas", "e"}},
        {1, 80, unsaved, {"Please enlarge the terminal to 80x24 (it is 80x1)."}},
        {20, 1, "", {}},
        {20, 60, "Not \x1b[2Jsaved", {"Please enlarge the terminal to 80x24 (it is 60x20).", "Not ?[2Jsaved"}},
    };
    for (const request_case& c : table) {
        EXPECT_EQ(enlarge_request(c.rows, c.columns, c.refusal), c.lines) << c.columns << "x" << c.rows;
    }
}

TEST(TerminalWriterSmallTerminal, RequestNeverLeavesTheTerminal) {
    // Tries every size up to 100x30, with and without a refusal, so the line-count and width
    // limits are checked at every size.
    for (std::string_view refusal : {std::string_view{}, unsaved}) {
        for (int rows = 1; rows <= 30; ++rows) {
            for (int columns = 1; columns <= 100; ++columns) {
                std::vector<std::string> lines = enlarge_request(rows, columns, refusal);
                ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << "x" << rows;
                // Strictly less than columns, so no line ever reaches the last column.
                for (const std::string& line : lines) ASSERT_LT(line.size(), static_cast<std::size_t>(columns));
            }
        }
    }
}

TEST(TerminalWriterSmallTerminal, ShowsOnlyTheRequestAndPaintsItAgainOnlyWhenItChanges) {
    terminal_writer writer(capabilities(colour_mode::colours16), 20, 60);
    screen_cells cells = filled('Q');
    vt_model model(20, 60, "@");
    // While the terminal is too small, the request replaces the screen, the rest is cleared from
    // the "@" fill, and the cursor is hidden whatever shape the frame asks for.
    model.feed(writer.frame(cells, {0, 0, 0x0607}));
    EXPECT_EQ(model.errors, std::vector<std::string>{});
    EXPECT_EQ(model.row_text(0), "Please enlarge the terminal to 80x24 (it is 60x20).         ");
    EXPECT_EQ(model.row_text(1), "Alt-X or Ctrl-C: Exit" + std::string(39, ' '));
    for (int row = 2; row < 20; ++row) EXPECT_EQ(model.row_text(row), std::string(60, ' ')) << row;
    EXPECT_FALSE(model.cursor_visible);

    cells[0] = {'R', 0x1F};
    // Cell and cursor changes are not shown at this size, so nothing is sent. Only a new refusal
    // text changes the request and repaints its second line, and dropping the refusal brings the
    // quit-key line back.
    EXPECT_EQ(writer.frame(cells, {1, 1, 0x0007}), "") << "the screen is not shown";
    model.feed(writer.frame(cells, hidden, unsaved));
    EXPECT_EQ(model.row_text(1), std::string(unsaved) + std::string(3, ' '));
    EXPECT_EQ(writer.frame(cells, hidden, unsaved), "");
    model.feed(writer.frame(cells, hidden));
    EXPECT_EQ(model.row_text(1), "Alt-X or Ctrl-C: Exit" + std::string(39, ' '));

    // After a resize to a size that shows the screen, the next frame paints everything and the
    // cursor shows again. Row 23 holds 'Q' rather than desktop, so screen row 23 stays on the last
    // terminal row.
    writer.resize(24, 80);
    vt_model enlarged(24, 80, "@");
    enlarged.feed(writer.frame(cells, {0, 0, 0x0607}));
    EXPECT_EQ(enlarged.row_text(0), "R" + std::string(79, 'Q'));
    EXPECT_EQ(enlarged.row_text(23), std::string(80, 'Q'));
    EXPECT_TRUE(enlarged.cursor_visible);
}

// ---- modes -------------------------------------------------------------------

TEST(TerminalModes, RestoreUndoesEveryModeTheProgramSets) {
    // xterm_like switches cursor styles and the alternate screen on or off together.
    for (bool xterm_like : {true, false}) {
        terminal_capabilities caps = capabilities(colour_mode::colours16, true, xterm_like);
        caps.alternate_screen = xterm_like;
        vt_model model;
        // Entering switches to the alternate screen only when the capabilities allow it, turns
        // autowrap off, turns bracketed paste on and hides the cursor.
        model.feed(enter_sequence(caps));
        EXPECT_EQ(model.alternate_screen, xterm_like);
        EXPECT_FALSE(model.autowrap);
        EXPECT_TRUE(model.bracketed_paste);
        EXPECT_FALSE(model.cursor_visible);

        terminal_writer writer(caps);
        // The frame shows a block cursor, which sends a cursor style when styles are enabled, so
        // restore must bring the style back to 0 and show the cursor.
        model.feed(writer.frame(filled('Q', 0x1F), {1, 1, 0x0007}));
        model.feed(restore_sequence(caps));
        EXPECT_TRUE(model.errors.empty());
        EXPECT_FALSE(model.alternate_screen);
        EXPECT_TRUE(model.autowrap);
        EXPECT_FALSE(model.bracketed_paste);
        EXPECT_TRUE(model.cursor_visible);
        EXPECT_EQ(model.cursor_style, 0);
        // Without an alternate screen the picture is cleared instead.
        if (!xterm_like) {
            EXPECT_EQ(model.at(1, 1), vt_cell{});
        }
    }
}

}  // namespace
}  // namespace eep::test
