// The channel sheet of eep --print, as text and as HTML: what it shows,
// what it leaves out, its width, and that no text from outside acts as
// markup or control.
#include "files/channel_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/safe_text.h"

namespace eep {
namespace {

const std::string saved = "saved 2026-12-12 16:30";

class ChannelSheet : public ::testing::Test {
protected:
    void SetUp() override {
        call[0] = blank_call_row();
        for (int n = 0; n < band_count; ++n) bands[static_cast<std::size_t>(n)] = blank_band_row(n);
        for (int n = 0; n < channel_count; ++n) channels[static_cast<std::size_t>(n)] = blank_channel_row(n);
    }

    void channel(int n, const char* rev, const char* send, int mode, int power) {
        merge_channel(channels[static_cast<std::size_t>(n)], n, rev, send, mode, power);
    }
    void band(int n, const char* low, const char* high) {
        merge_band(bands[static_cast<std::size_t>(n)], n, low, high);
    }

    // A table as full as it gets.
    void fill() {
        merge_call(call[0], "014.2000", "014.2000", 2, 1);
        for (int n = 0; n < band_count; ++n) band(n, "001.8000", "029.7000");
        for (int n = 0; n < channel_count; ++n) channel(n, "007.1000", "007.1000", 1 + n % 3, 1 + n % 2);
    }

    std::string text(const std::string& name = "HF.TXT") const {
        return channel_sheet_text({name, saved}, {call, bands, channels});
    }
    std::string html(const std::string& name = "HF.TXT") const {
        return channel_sheet_html({name, saved}, {call, bands, channels});
    }

    std::array<std::string, call_count> call;
    std::array<std::string, band_count> bands;
    std::array<std::string, channel_count> channels;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++found;
    return found;
}

// Only line ends below the space: nothing from a name reaches a printer or
// terminal as a control.
void expect_no_controls(const std::string& out) {
    for (const char c : out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\n') << "byte " << int{byte};
        EXPECT_NE(byte, 0x7F);
    }
    for (const std::string& line : lines_of(out)) EXPECT_EQ(printable_on_terminal(line), line) << "not UTF-8";
}

TEST_F(ChannelSheet, TextShowsTheRowsInUseInTwoColumnsReadDownwards) {
    merge_call(call[0], "014.2000", "014.2000", 2, 1);
    band(0, "001.8000", "002.0000");
    band(4, "014.0000", "014.3500");
    band(9, "005.3515", "005.3665");
    channel(3, "007.1000", "007.1000", 1, 1);
    channel(12, "014.2000", "014.2500", 2, 2);
    channel(50, "005.0000", "005.0000", 3, 2);
    EXPECT_EQ(text(),
              "QM-358 channels: HF.TXT                                   saved 2026-12-12 16:30\n"
              "\n"
              "Call channel:  receive 014.2000  send 014.2000  USB  HIGH\n"
              "\n"
              "Send ranges:   000  001.8000 - 002.0000      009  005.3515 - 005.3665\n"
              "               004  014.0000 - 014.3500\n"
              "\n"
              "Ch.  Receive   Send      Mode Power     Ch.  Receive   Send      Mode Power\n"
              "003  007.1000  007.1000  LSB  HIGH      050  005.0000  005.0000  AM   LOW\n"
              "012  014.2000  014.2500  USB  LOW\n");
}

TEST_F(ChannelSheet, TextOfEmptyTablesSaysNone) {
    EXPECT_EQ(text(),
              "QM-358 channels: HF.TXT                                   saved 2026-12-12 16:30\n"
              "\n"
              "Call channel:  none\n"
              "\n"
              "Send ranges:   none\n"
              "\n"
              "Channels:      none in use\n");
}

// 100 channels on one printer page of 66 lines, none wider than 80.
TEST_F(ChannelSheet, TextOfAFullTableFitsOnePage) {
    fill();
    const std::vector<std::string> lines = lines_of(text());
    EXPECT_EQ(lines.size(), 61u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), sheet_width) << line;
    EXPECT_EQ(lines.at(11), "000  007.1000  007.1000  LSB  HIGH      050  007.1000  007.1000  AM   HIGH");
    EXPECT_EQ(lines.back(), "049  007.1000  007.1000  USB  LOW       099  007.1000  007.1000  LSB  LOW");
    EXPECT_EQ(lines.at(8), "               004  001.8000 - 029.7000      009  001.8000 - 029.7000");
}

TEST_F(ChannelSheet, BlankRowsAreLeftOut) {
    channel(0, "003.6000", "003.6000", 1, 1);
    channel(97, "021.2000", "021.2000", 2, 1);
    band(7, "021.0000", "021.4500");
    const std::vector<std::string> lines = lines_of(text());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "Send ranges:   007  021.0000 - 021.4500");
    EXPECT_EQ(lines[7], "000  003.6000  003.6000  LSB  HIGH      097  021.2000  021.2000  USB  HIGH");

    const std::string page = html();
    EXPECT_EQ(count(page, "<td"), 2 * 5 + 3u) << "two channels and one band";
    EXPECT_NE(page.find("<td class=\"half\">097</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>007</td><td>021.0000</td><td>021.4500</td>"), std::string::npos);
}

// A name too long for the title line keeps its end, where the file's own
// name is, and the date stays whole; a name cut between the bytes of a
// character is cut before it.
TEST_F(ChannelSheet, LongNamesKeepTheirEnd) {
    struct name_case {
        const char* what;
        std::string name;
        std::string shown;
    };
    const std::string folder = "/home/anna/" + std::string(100, 'r');
    // 18 two-byte characters and a letter: the 36 bytes that fit begin
    // in the middle of a character.
    std::string umlauts = std::string(30, 'x') + "/";
    for (int i = 0; i < 40; ++i) umlauts += "\xC3\xBC";
    umlauts += "x";
    const name_case cases[] = {
        {"fits exactly", std::string(39, 'n'), std::string(39, 'n')},
        {"one too long", std::string(40, 'n'), "..." + std::string(36, 'n')},
        {"a long path", folder + "/hf.txt", "..." + std::string(29, 'r') + "/hf.txt"},
        {"two-byte characters", umlauts, "..." + umlauts.substr(umlauts.size() - 35)},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string title = lines_of(text(c.name)).at(0);
        EXPECT_LE(title.size(), sheet_width);
        EXPECT_EQ(title, "QM-358 channels: " + c.shown + std::string(80 - 17 - c.shown.size() - saved.size(), ' ') +
                             saved);
        expect_no_controls(text(c.name));
    }
}

const std::string hostile = "<script>alert(\"x\")</script> & 'q'\x1B[2J\n\xFF.txt";

TEST_F(ChannelSheet, NamesNeverActAsControlsOrMarkup) {
    fill();
    const std::string sheet = text(hostile);
    expect_no_controls(sheet);
    EXPECT_EQ(lines_of(sheet).size(), 61u) << "the name's line end became a line of the sheet";

    const std::string page = html(hostile);
    expect_no_controls(page);
    const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;?[2J??.txt";
    EXPECT_EQ(count(page, escaped), 2u) << "in the page's title and its heading";
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

// Nothing is fetched and nothing runs: the page prints as it is, offline.
TEST_F(ChannelSheet, HtmlIsSelfContained) {
    fill();
    std::string page = html();
    std::transform(page.begin(), page.end(), page.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(page.starts_with("<!doctype html>\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    for (const char* outside : {"<script", "<link", "<img", "<iframe", "<object", "src=", "href=", "url(", "@import",
                                "http:", "https:", "javascript:"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_FALSE(std::regex_search(page, std::regex("\\son[a-z]+\\s*="))) << "an event handler";
    EXPECT_NE(page.find("<style>\n@page {"), std::string::npos);
    expect_no_controls(page);
}

// The layout that keeps 100 channels on one page: one table of 50 lines,
// two channels on each, read downwards; the ten send ranges as five lines
// beside the call channel.
TEST_F(ChannelSheet, HtmlOfAFullTableIsTwoHalvesOfFifty) {
    fill();
    const std::string page = html();
    const std::size_t channels_at = page.find("<h2>Channels</h2>");
    ASSERT_NE(channels_at, std::string::npos);
    const std::string top = page.substr(0, channels_at);
    const std::string bottom = page.substr(channels_at);
    EXPECT_EQ(count(top, "<table>"), 2u);
    EXPECT_EQ(count(top, "<tr>"), 2 + 1 + 5u);
    EXPECT_EQ(count(bottom, "<table>"), 1u);
    EXPECT_EQ(count(bottom, "<tr>"), 1 + 50u);
    EXPECT_EQ(count(bottom, "<td>"), 100 * 5 - 50u) << "the cell that begins the right half has its class";
    EXPECT_NE(bottom.find("<tr><td>000</td><td>007.1000</td><td>007.1000</td><td>LSB</td><td>HIGH</td>"
                          "<td class=\"half\">050</td>"),
              std::string::npos);
    EXPECT_NE(top.find("<tr><td>004</td><td>001.8000</td><td>029.7000</td><td class=\"half\">009</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<header><h1>QM-358 channels: HF.TXT</h1><p>saved 2026-12-12 16:30</p></header>"),
              std::string::npos);
}

TEST_F(ChannelSheet, HtmlOfEmptyTablesSaysNone) {
    const std::string page = html();
    EXPECT_EQ(count(page, "<p class=\"none\">none</p>"), 2u) << "call channel and send ranges";
    EXPECT_EQ(count(page, "<p class=\"none\">none in use</p>"), 1u);
    EXPECT_EQ(count(page, "<table>"), 0u);
}

}  // namespace
}  // namespace eep
