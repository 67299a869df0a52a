// eep --diff A B: two tables, each a table file or a memory image, compared
// as the radio holds them; exit 0 the same, 1 different, 2 trouble.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "files/table_file.h"
#include "support/command_runner.h"
#include "support/fresh_state.h"
#include "support/scratch.h"
#include "tables/channel_table.h"

namespace eep::test {
namespace {

class DiffOption : public fresh_program_test {
protected:
    // SetUp builds the tables step by step and writes a snapshot after each step, because every
    // merge adds to the tables already in memory. A.TXT gets one call row, band 3 and channel 12.
    // A-EDGES.TXT is the same tables plus the nine other bands.
    void SetUp() override {
        fresh_program_test::SetUp();
        // A: what the radio should get; B: what it holds now.
        merge_call(call_list[0], "014.2000", "014.2000", 2, 1);
        merge_band(band_list[3], 3, "007.0000", "007.3000");
        merge_channel(channel_list[12], 12, "014.2000", "014.2000", 2, 1);
        // A.TXT is written before the nine 000.0000 bands are merged in, so it holds band 3 only,
        // while A-EDGES.TXT below holds all ten bands.
        dir.write("A.TXT", format_table_file());
        // The same as the radio holds it: the other send ranges with
        // 000.0000 edges.
        for (int band : {0, 1, 2, 4, 5, 6, 7, 8, 9})
            merge_band(band_list[static_cast<std::size_t>(band)], band, "000.0000", "000.0000");
        dir.write("A-EDGES.TXT", format_table_file());

        // B starts from blank tables and repeats only A's call row. So the call row never shows in
        // a diff, and channels 12 and 13 and every band do.
        blank_tables();
        merge_call(call_list[0], "014.2000", "014.2000", 2, 1);
        merge_channel(channel_list[12], 12, "014.2500", "014.2500", 2, 2);
        merge_channel(channel_list[13], 13, "007.1000", "007.1000", 1, 1);
        // The text of B is kept so that the trouble test can spoil one word of it.
        b_text = format_table_file();
        dir.write("B.TXT", b_text);

        // The images come from the program's own --to-image. If a conversion fails, the ASSERT
        // stops the test before any diff runs against a missing image.
        ASSERT_EQ(run({"--to-image", file("A.TXT"), file("A.IMG")}).status, 0);
        ASSERT_EQ(run({"--to-image", file("B.TXT"), file("B.IMG")}).status, 0);
    }

    std::string file(const std::string& name) const { return dir.file(name); }

    temporary_directory dir;
    std::string b_text;
};

// A's unset bands show as 000.0000 edges, yet A.TXT never names them, while B's bands show as
// (blank). Channel 12 changes its send frequency and power, and channel 13 appears only in B.
const std::string a_to_b =
    "band 000: 000.0000 000.0000 -> (blank)\n"
    "band 001: 000.0000 000.0000 -> (blank)\n"
    "band 002: 000.0000 000.0000 -> (blank)\n"
    "band 003: 007.0000 007.3000 -> (blank)\n"
    "band 004: 000.0000 000.0000 -> (blank)\n"
    "band 005: 000.0000 000.0000 -> (blank)\n"
    "band 006: 000.0000 000.0000 -> (blank)\n"
    "band 007: 000.0000 000.0000 -> (blank)\n"
    "band 008: 000.0000 000.0000 -> (blank)\n"
    "band 009: 000.0000 000.0000 -> (blank)\n"
    "channel 012: 014.2000 014.2000 USB HIGH -> 014.2500 014.2500 USB LOW\n"
    "channel 013: (blank) -> 007.1000 007.1000 LSB HIGH\n";

TEST_F(DiffOption, ComparesAsTheRadioHoldsTheTables) {
    struct diff_case {
        const char* a;
        const char* b;
        int status;
        std::string out;
    };
    // Every pairing of A with itself, in either format and in either order, gives status 0 and no
    // output. Each pairing with B gives the same listing, whatever the formats.
    const diff_case cases[] = {
        {"A.TXT", "A.TXT", 0, ""},
        {"A.TXT", "A.IMG", 0, ""},
        {"A.IMG", "A.TXT", 0, ""},
        // Different files, the same in the radio.
        {"A.TXT", "A-EDGES.TXT", 0, ""},
        {"A.TXT", "B.TXT", 1, a_to_b},
        {"A.IMG", "B.IMG", 1, a_to_b},
        {"A-EDGES.TXT", "B.IMG", 1, a_to_b},
    };
    for (const diff_case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        const run_result result = run({"--diff", file(c.a), file(c.b)});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        // Standard error stays empty even when the tables differ. Status 1 is not trouble.
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(DiffOption, TroubleIsStatusTwoAndNamesTheFile) {
    std::string faulty = b_text;
    // Lower case makes the last MODE word unreadable, and the file is refused with the line number
    // of that row.
    faulty.replace(faulty.rfind("USB"), 3, "usb");
    dir.write("FAULTY.TXT", faulty);
    // 100 zero bytes are neither table text nor an image of 2048 bytes.
    dir.write("SHORT.IMG", std::string(100, '\0'));
    struct trouble_case {
        const char* name;
        std::string message;
    };
    const trouble_case cases[] = {
        {"NONE.TXT", "No such file or directory"},
        {"FAULTY.TXT", "Bad MODE; Line 9"},
        {"SHORT.IMG", "neither a table file nor a memory image of 2048 bytes"},
    };
    for (const trouble_case& c : cases) {
        // Each bad file is tried as A and as B, so the message must name the bad file whichever
        // side it is on.
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (first ? " first" : " second"));
            const run_result result =
                first ? run({"--diff", file(c.name), file("A.TXT")}) : run({"--diff", file("A.TXT"), file(c.name)});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            // Trouble writes nothing to standard output, only "eep: <path>: <reason>" on one line
            // of standard error.
            EXPECT_EQ(result.err, "eep: " + file(c.name) + ": " + c.message + "\n");
        }
    }
}

}  // namespace
}  // namespace eep::test
