/*
 * Tests when a failed port open, or a radio that stays silent, should lead to offering a USB
 * serial adapter, and how that offer looks and behaves. trouble_opening classifies an open
 * failure, and advice_for turns that trouble and facts about the port into advice. adapter_row
 * formats one adapter, and adapter_panel shows the choice and appends it to PORTS.CFG. The later
 * fixtures run whole transfers, on screen through write_all and read_all and on a stream through
 * headless_write, and check the panels or lines that follow. device_tree supplies the fake serial
 * devices and camera_keyboard the keys and the captured screens.
 */
#include "radio/port_offer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cua/help_hook.h"
#include "radio/headless_transfer.h"
#include "support/recorders.h"
#include "support/transfer_fixture.h"

namespace eep::test {
namespace {

const std::string ftdi_link = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const std::string cp2102_link = "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0";

// Registers ttyUSB0 and ttyUSB1 as USB devices. ttyUSB0 is the one an Enter on the panel picks,
// since the panel marks the first row.
void add_two_adapters(device_tree& devices) {
    devices.add_usb({"ttyUSB0", "ftdi_sio", "FTDI", "FT232R USB UART", "A50285BI", ftdi_link});
    devices.add_usb({"ttyUSB1", "cp210x", "Silicon Labs", "CP2102 USB to UART Bridge Controller", "0001", cp2102_link});
}

// Joins the captured rows with newlines, so one find can search the whole screen.
std::string screen_text(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// --- When to offer ------------------------------------------------------------

// A device that is not there could be mended by another; so could a
// built-in port with no chip behind it, whatever the kernel answered when
// it was opened; a refused permission or a busy port could not.
TEST(PortTrouble, OnlyADeviceThatIsNotThereCouldBeMendedByAnother) {
    device_tree devices;
    // The second argument is 0 for the port with no chip behind it and 4 for the real one. EIO
    // means not_there only on the empty port, while EACCES and EBUSY stay none even there.
    const std::string empty_port = devices.add_builtin("ttyS1", 0);
    const std::string real_port = devices.add_builtin("ttyS0", 4);
    struct error_case {
        int error;
        std::string device;
        port_trouble trouble;
    };
    const error_case cases[] = {
        {ENOENT, real_port, port_trouble::not_there}, {ENODEV, real_port, port_trouble::not_there},
        {ENXIO, real_port, port_trouble::not_there},  {EIO, empty_port, port_trouble::not_there},
        {EIO, real_port, port_trouble::none},         {EACCES, empty_port, port_trouble::none},
        {EBUSY, empty_port, port_trouble::none},      {ENOTTY, real_port, port_trouble::none},
        {EISDIR, "/", port_trouble::none},
    };
    // Only the errno and the device are examined here, so the message text is left empty.
    for (const error_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " " + c.device);
        EXPECT_EQ(trouble_opening(port_outcome::failed(c.error, ""), c.device), c.trouble);
    }
}

TEST(PortAdvice, OfferOnlyWhereAnAdapterCouldHelp) {
    struct advice_case {
        const char* name;
        port_trouble trouble;
        device_source source;
        const char* port_name;
        bool port_is_usb;
        bool adapters;
        port_advice advice;
    };
    using enum port_trouble;
    // An offer needs trouble and adapters present. A silent port that is itself on an adapter gets
    // none. With no adapters, a missing port gets no_adapter and a silent one gets nothing. A
    // device taken from the environment gets set_by_environment instead of an offer, and an empty
    // port name still gets one.
    const advice_case cases[] = {
        {"missing built-in port", not_there, device_source::builtin, "COM2", false, true, port_advice::offer},
        {"kept device gone", not_there, device_source::ports_cfg, "COM1", false, true, port_advice::offer},
        {"silent built-in port", no_answer, device_source::builtin, "COM1", false, true, port_advice::offer},
        {"device named directly", not_there, device_source::builtin, "", false, true, port_advice::offer},
        {"permission or busy", none, device_source::builtin, "COM1", false, true, port_advice::none},
        {"switched-off box on an adapter", no_answer, device_source::ports_cfg, "COM1", true, true,
         port_advice::none},
        {"missing, nothing connected", not_there, device_source::builtin, "COM1", false, false,
         port_advice::no_adapter},
        {"silent, nothing connected", no_answer, device_source::builtin, "COM1", false, false, port_advice::none},
        {"from the environment", not_there, device_source::environment, "COM2", false, true,
         port_advice::set_by_environment},
        {"from the environment, nothing connected", not_there, device_source::environment, "COM2", false, false,
         port_advice::no_adapter},
    };
    for (const advice_case& c : cases) {
        SCOPED_TRACE(c.name);
        const port_choice port{c.port_name, "/dev/ttyS1", c.source};
        EXPECT_EQ(advice_for(c.trouble, port, c.port_is_usb, c.adapters), c.advice);
    }
}

TEST(PortAdvice, MessagesFitTheErrorPanel) {
    EXPECT_LE(std::string(no_adapter_message).size(), 68u);
    // The variable is named EEP_ followed by the port name.
    EXPECT_EQ(set_by_environment_message({"COM2", "/dev/ttyS1", device_source::environment}),
              "The device comes from EEP_COM2; unset it to choose another");
}

// --- The panel ----------------------------------------------------------------

TEST(AdapterRow, DescriptionThenTheNameThatIsKeptInTheListsWidth) {
    serial_device_info adapter;
    adapter.name = "ttyUSB0";
    adapter.path = "/dev/ttyUSB0";
    adapter.usb = true;
    adapter.product = "FTDI FT232R USB UART";
    adapter.by_id = "/dev/serial/by-id/" + ftdi_link;
    // The description fills a 24-column field, padded with spaces, before the by-id name.
    EXPECT_EQ(adapter_row(adapter), "FTDI FT232R USB UART    " + ftdi_link);

    // A long by-id name keeps its end, which tells adapters apart; a long
    // description is cut; a description's control bytes never reach the
    // screen as such.
    adapter.by_id = "/dev/serial/by-id/" + cp2102_link;
    adapter.product = "Silicon Labs CP2102 USB to UART Bridge Controller\x1b[2J";
    const std::string row = adapter_row(adapter);
    // A cut row is 72 characters: the description cut to 24, then "..." and as much of the by-id
    // name's end as fits.
    EXPECT_EQ(row.size(), 72u);
    EXPECT_EQ(row.substr(0, 24), "Silicon Labs CP2102 USB ");
    EXPECT_TRUE(row.ends_with("_Controller_0001-if00-port0")) << row;
    EXPECT_EQ(row.substr(24, 3), "...");

    adapter.by_id.clear();
    adapter.product = "Bad\x1b]0;title\x07";
    // Escape and bell each become '?', and with no by-id name the device path is shown.
    EXPECT_EQ(adapter_row(adapter), "Bad?]0;title?           /dev/ttyUSB0");
}

std::vector<std::string> help_asked;
// Records each help link asked for, in order, in the global help_asked.
void record_help(std::string_view link) { help_asked.emplace_back(link); }

class AdapterPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the keyboard and help hook that were in place, so TearDown can put them back.
        previous_keyboard_ = set_keyboard(&keys);
        previous_help_ = set_help_hook(record_help);
        help_asked.clear();
        init_tcua(0, 0);
        exploding_boxes = 0;
        clear_screen(0xB0, 0x07);
        add_two_adapters(devices);
    }
    void TearDown() override {
        set_keyboard(previous_keyboard_);
        set_help_hook(previous_help_);
    }
    std::string ports_cfg() const { return file_contents(home.file("PORTS.CFG")); }

    temporary_home home;
    device_tree devices;
    camera_keyboard keys;

private:
    keyboard_device* previous_keyboard_ = nullptr;
    help_function previous_help_ = nullptr;
};

TEST_F(AdapterPanel, ShowsTheAdaptersInTheToolkitsLook) {
    keys.push(key::esc);
    const screen_cells before = video_buffer;
    // Esc cancels, so nothing is kept. The first argument is the COM number the panel's text
    // names.
    EXPECT_FALSE(adapter_panel(2, find_usb_adapters()));
    const std::string shown = screen_text(keys.rows);
    EXPECT_NE(shown.find("USB SERIAL ADAPTERS"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Choose the USB serial adapter of the PGM-6 for COM2. It is kept in"), std::string::npos);
    EXPECT_NE(shown.find("PORTS.CFG and used from now on; then start the transfer again."), std::string::npos);
    EXPECT_NE(shown.find("FTDI FT232R USB UART    " + ftdi_link), std::string::npos) << shown;
    EXPECT_NE(shown.find("OK<ENTER>"), std::string::npos);
    EXPECT_NE(shown.find("Cancel<ESC>"), std::string::npos);
    EXPECT_NE(shown.find("Help<F1>"), std::string::npos);
    EXPECT_NE(keys.rows[24].find("F1 Help  Tab Next Field  Shift-Tab Previous Field"), std::string::npos);
    // The first adapter is marked, and the screen comes back whole.
    const std::size_t first = shown.find("FTDI FT232R");
    EXPECT_EQ(static_cast<std::uint8_t>(shown[first - 1]), 0x10) << shown;
    EXPECT_TRUE(same_screen(video_buffer, before));
}

TEST_F(AdapterPanel, TheAdapterChosenIsKeptForThatPortAlone) {
    struct key_case {
        const char* name;
        std::vector<key_code> keys;
        bool kept;
        std::string device;
    };
    const std::string ftdi = devices.by_id(ftdi_link);
    const std::string cp2102 = devices.by_id(cp2102_link);
    const key_case cases[] = {
        {"enter on the first", {key::enter}, true, ftdi},
        {"down then enter", {key::down, key::enter}, true, cp2102},
        {"grey down then enter", {key::grey_down, key::enter}, true, cp2102},
        {"grey right from ok to cancel", {key::tab, key::grey_right, key::space}, false, ""},
        {"ok button", {key::down, key::tab, key::space}, true, cp2102},
        {"keypad enter", {key::keypad_enter}, true, ftdi},
        {"esc", {key::down, key::esc}, false, ""},
        {"cancel button", {key::tab, key::tab, key::space}, false, ""},
        {"help, then esc", {key::f1, key::esc}, false, ""},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a file with another port's line and a comment, which must survive
        // untouched; a kept choice is appended as a COM2 line.
        std::ofstream(home.file("PORTS.CFG")) << "COM1 Device: /dev/ttyS4\n# mine\n";
        for (key_code key : c.keys) keys.push(key);
        EXPECT_EQ(adapter_panel(2, find_usb_adapters()), c.kept);
        // Every pushed key must be used, so a panel that closes before reading them all fails
        // here.
        EXPECT_EQ(keys.remaining(), 0u);
        EXPECT_EQ(ports_cfg(), "COM1 Device: /dev/ttyS4\n# mine\n" + (c.kept ? "COM2 Device: " + c.device + "\n" : ""));
    }
    // Across all cases, help was asked for once, by the F1 case, with the panel's help link.
    EXPECT_EQ(help_asked, (std::vector<std::string>{"USB_ADAPTERS"}));
}

TEST_F(AdapterPanel, ASaveThatFailsIsSaidAndNothingIsKept) {
    // A directory at PORTS.CFG's path makes the save fail; the second Enter closes the error
    // panel.
    std::filesystem::create_directory(home.file("PORTS.CFG"));
    keys.push(key::enter);
    keys.push(key::enter);  // the error panel
    EXPECT_FALSE(adapter_panel(1, find_usb_adapters()));
    EXPECT_NE(screen_text(keys.rows).find("Cannot Save Com Port Setting"), std::string::npos);
    // With EEP_COM1 unset, COM1 still resolves to the built-in default, so the failed save kept
    // nothing.
    scoped_env com1("EEP_COM1", nullptr);
    EXPECT_EQ(com_device(1), "/dev/ttyS0");
}

// --- After a transfer on the screen ------------------------------------------

// The screen program with COM1 on the built-in port unless a case says
// otherwise; the user answers every panel with Enter, so an offer keeps
// the first adapter.
class OfferAfterTransfer : public transfer_test {
protected:
    void SetUp() override {
        // After the base setup EEP_COM1 is removed, so the environment names COM1's device only
        // when a case sets it.
        transfer_test::SetUp();
        ::unsetenv("EEP_COM1");
    }

    // One text per panel the keyboard photographed, in the order the panels appeared.
    std::vector<std::string> panel_texts() const {
        std::vector<std::string> texts;
        for (const screen_photo& photo : keys.panels) texts.push_back(screen_text(photo.rows));
        return texts;
    }
    std::string ports_cfg() const { return file_contents(home.file("PORTS.CFG")); }
};

// direction picks write_all or read_all, adapters says whether the two adapters exist, open_error
// is what the fake open returns, com1_env is the value for EEP_COM1, and offered says whether the
// offer ran and kept the first adapter.
struct screen_case {
    const char* name;
    transfer_direction direction;
    bool adapters;
    std::optional<port_outcome> open_error;
    bool no_uart = false;       // the port's driver reports UART type 0
    bool switched_off = false;  // nothing answers
    const char* com1_env = nullptr;
    // What PORTS.CFG names for COM1: nothing, the FTDI adapter, or a
    // built-in port the kernel lists with no chip behind it.
    enum { nothing, the_adapter, an_empty_port } kept = nothing;
    std::vector<std::string> panels;  // a text each panel shows, in order
    bool offered = false;
};

// ENOENT: the device path does not exist.
const port_outcome missing = port_outcome::failed(ENOENT, "No such file or directory");

// A missing or chipless port, or a silent built-in one, goes from its message to the offer.
// Permission and busy give only their messages. A silent radio on the adapter already kept gets no
// offer, and a kept adapter reporting UART type 0 writes with no panel at all. Without adapters, a
// missing port says so and a silent one gets only its message. A device from EEP_COM1 points at
// the variable.
const screen_case screen_cases[] = {
    {"missing_port", transfer_direction::write, true, missing, false, false, nullptr, screen_case::nothing,
     {"Cannot open COM1 (/dev/ttyS0): No such file or directory", "USB SERIAL ADAPTERS"}, true},
    {"missing_port_on_read", transfer_direction::read, true, missing, false, false, nullptr, screen_case::nothing,
     {"Cannot open COM1 (/dev/ttyS0): No such file or directory", "USB SERIAL ADAPTERS"}, true},
    {"port_without_hardware", transfer_direction::write, true, std::nullopt, true, false, nullptr,
     screen_case::nothing,
     {"Cannot open COM1 (/dev/ttyS0): No serial port hardware", "USB SERIAL ADAPTERS"}, true},
    {"silent_port", transfer_direction::write, true, std::nullopt, false, true, nullptr, screen_case::nothing,
     {"Write Failed ( Time Out Error )", "USB SERIAL ADAPTERS"}, true},
    {"permission", transfer_direction::write, true, port_outcome::failed(EACCES, "Permission denied", "dialout"),
     false, false, nullptr, screen_case::nothing,
     {"Cannot open COM1 (/dev/ttyS0): Permission denied", "Join group dialout to use the port, then log in again"}},
    {"busy", transfer_direction::write, true, port_outcome::failed(EBUSY, "In use by another program"), false, false,
     nullptr, screen_case::nothing, {"Cannot open COM1 (/dev/ttyS0): In use by another program"}},
    {"empty_port_that_cannot_be_opened", transfer_direction::write, true,
     port_outcome::failed(EIO, "Input/output error"), false, false, nullptr, screen_case::an_empty_port,
     {"Input/output error", "USB SERIAL ADAPTERS"}, true},
    {"switched_off_box_on_an_adapter", transfer_direction::write, true, std::nullopt, false, true, nullptr,
     screen_case::the_adapter, {"Write Failed ( Time Out Error )"}},
    {"adapter_reports_uart_type_0", transfer_direction::write, true, std::nullopt, true, false, nullptr,
     screen_case::the_adapter, {}},
    {"missing_without_adapters", transfer_direction::write, false, missing, false, false, nullptr,
     screen_case::nothing,
     {"Cannot open COM1 (/dev/ttyS0): No such file or directory", no_adapter_message}},
    {"silent_without_adapters", transfer_direction::write, false, std::nullopt, false, true, nullptr,
     screen_case::nothing,
     {"Write Failed ( Time Out Error )"}},
    {"device_from_the_environment", transfer_direction::write, true, missing, false, false, "/dev/ttyS7",
     screen_case::nothing,
     {"Cannot open COM1 (/dev/ttyS7): No such file or directory", "The device comes from EEP_COM1"}},
};

class OfferAfterTransferCase : public OfferAfterTransfer, public ::testing::WithParamInterface<screen_case> {};

TEST_P(OfferAfterTransferCase, MessagesThenTheOfferWhereItCanHelp) {
    const screen_case& c = GetParam();
    if (c.adapters) add_two_adapters(devices);
    const std::string ftdi = devices.by_id(ftdi_link);
    // PORTS.CFG names the first adapter for COM1 in the_adapter cases, and a chipless ttyS1 in
    // an_empty_port cases.
    if (c.kept == screen_case::the_adapter) std::ofstream(home.file("PORTS.CFG")) << "COM1 Device: " << ftdi << "\n";
    if (c.kept == screen_case::an_empty_port) {
        std::ofstream(home.file("PORTS.CFG")) << "COM1 Device: " << devices.add_builtin("ttyS1", 0) << "\n";
    }
    scoped_env com1("EEP_COM1", c.com1_env);
    open_error = c.open_error;
    if (c.no_uart) box.driver.uart_type = 0;
    box.switched_off = c.switched_off;
    if (c.direction == transfer_direction::read) box.press_ptt();
    const tables before = current_tables();
    const std::string ports_before = ports_cfg();

    c.direction == transfer_direction::write ? write_all() : read_all();

    const std::vector<std::string> texts = panel_texts();
    // The count is checked first, so the loop never indexes past either list; a mismatch prints
    // the last panel seen.
    ASSERT_EQ(texts.size(), c.panels.size()) << (texts.empty() ? "" : texts.back());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_NE(texts[i].find(c.panels[i]), std::string::npos) << "panel " << i << ":\n" << texts[i];
    // Only an offer rewrites PORTS.CFG, replacing its contents with COM1 on the first adapter;
    // every other case leaves the file as it was.
    EXPECT_EQ(ports_cfg(), c.offered ? "COM1 Device: " + ftdi + "\n" : ports_before);
    if (c.offered) {
        EXPECT_EQ(com_device(1), ftdi);
    }
    // A failed read must leave the tables untouched.
    if (c.direction == transfer_direction::read) {
        EXPECT_EQ(current_tables(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, OfferAfterTransferCase, ::testing::ValuesIn(screen_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An adapter's driver leaves the UART type at 0: that is no reason to refuse
// it, and the write goes through.
TEST_F(OfferAfterTransfer, AnAdapterWhoseDriverSaysTypeZeroIsUsed) {
    add_two_adapters(devices);
    std::ofstream(home.file("PORTS.CFG")) << "COM1 Device: " << devices.by_id(ftdi_link) << "\n";
    box.driver.uart_type = 0;
    write_all();
    EXPECT_TRUE(keys.panels.empty());
    // The radio ends up holding exactly the encoded tables.
    EXPECT_EQ(box.memory, encode_image());
}

// --- After a transfer on the command line -----------------------------------

class OfferOnStream : public OfferAfterTransfer {
protected:
    void SetUp() override {
        OfferAfterTransfer::SetUp();
        // With no keyboard, as on the command line, the adapters are printed instead of offered in
        // a panel.
        set_keyboard(nullptr);
    }
    std::ostringstream err;
};

TEST_F(OfferOnStream, TheAdaptersAndHowToUseThem) {
    add_two_adapters(devices);
    open_error = missing;
    EXPECT_EQ(headless_write(com_port_choice(1), err, progress_style::lines), transfer_end::failed);
    EXPECT_EQ(err.str(),
              "eep: Cannot open COM1 (/dev/ttyS0): No such file or directory\n"
              "eep: USB serial adapters found; the PGM-6 may be on one of them:\n"
              "eep:   " + devices.by_id(ftdi_link) + "\n"
              "eep:       FTDI FT232R USB UART (ttyUSB0)\n"
              "eep:   " + devices.by_id(cp2102_link) + "\n"
              "eep:       Silicon Labs CP2102 USB to UART Bridge Controller (ttyUSB1)\n"
              "eep: give one with --port DEVICE; eep --ports lists every serial device\n");
    // On a stream the adapters are only listed, and PORTS.CFG is never created.
    EXPECT_FALSE(std::filesystem::exists(home.file("PORTS.CFG")));
}

TEST_F(OfferOnStream, EachTroubleGetsItsHint) {
    struct stream_case {
        const char* name;
        bool adapters;
        std::optional<port_outcome> open_error;
        bool switched_off;
        bool no_uart;
        std::string last_line;
    };
    // last_line is the final line each case must print. Where adapters exist it is the --port
    // hint, and for a missing port with none it is the no_adapter message. Otherwise it is the
    // plain failure or the group advice.
    const stream_case cases[] = {
        {"silent port", true, std::nullopt, true, false,
         "eep: give one with --port DEVICE; eep --ports lists every serial device"},
        {"no hardware", true, std::nullopt, false, true,
         "eep: give one with --port DEVICE; eep --ports lists every serial device"},
        {"nothing connected", false, missing, false, false, std::string("eep: ") + no_adapter_message},
        {"silent, nothing connected", false, std::nullopt, true, false, "eep: Write Failed ( Time Out Error )"},
        {"permission", true, port_outcome::failed(EACCES, "Permission denied", "dialout"), false, false,
         "eep: Join group dialout to use the port, then log in again"},
    };
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own device tree and a fresh box, and err is emptied, so one case's
        // output cannot leak into the next.
        device_tree own;
        if (c.adapters) add_two_adapters(own);
        open_error = c.open_error;
        box = fake_pgm6{};
        box.switched_off = c.switched_off;
        if (c.no_uart) box.driver.uart_type = 0;
        err.str("");
        EXPECT_EQ(headless_write(com_port_choice(1), err, progress_style::lines), transfer_end::failed);
        std::string text = err.str();
        // Drops the final newline, so the text after the last remaining newline is the last line.
        text.pop_back();
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.last_line) << err.str();
    }
}

// What the adapters call themselves never reaches the terminal as control
// bytes.
TEST_F(OfferOnStream, DescriptionsAreMadePrintable) {
    // The escape and bell in maker and product must come out as '?', with the two joined by a
    // space and the device name after them.
    devices.add_usb({"ttyUSB0", "ftdi_sio", "Evil\x1b[2J", "Adapter\x07", "", ""});
    open_error = missing;
    EXPECT_EQ(headless_write(com_port_choice(1), err, progress_style::lines), transfer_end::failed);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
    EXPECT_EQ(err.str().find('\x07'), std::string::npos);
    EXPECT_NE(err.str().find("Evil?[2J Adapter? (ttyUSB0)"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace eep::test
