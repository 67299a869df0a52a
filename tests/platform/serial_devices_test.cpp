/*
 * Checks serial port discovery against the device_tree set up in each test. find_serial_devices
 * lists every tty backed by a device and find_usb_adapters only the USB ones. serial_device_at
 * maps a path, through symlinks, back to its device. Each serial_device_info carries the node
 * path, driver, serial number and USB and no-hardware flags, and derives a stable path and a
 * description from them. A tree without its sys and dev directories yields no devices.
 */
#include "platform/serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/device_tree.h"

namespace eep::test {
namespace {

// Reduces results to names so a whole list, order included, is compared in one expectation.
std::vector<std::string> names_of(const std::vector<serial_device_info>& devices) {
    std::vector<std::string> names;
    for (const serial_device_info& device : devices) names.push_back(device.name);
    return names;
}

// A laptop with an FTDI adapter, a CDC modem-class adapter without a by-id
// link, a built-in port with a chip, built-in ports without one and a
// virtual console.
class SerialDevices : public ::testing::Test {
protected:
    void SetUp() override {
        tree.add_usb({"ttyUSB0", "ftdi_sio", "FTDI", "FT232R USB UART", "A50285BI",
                      "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"});
        // ttyACM0 gives no maker, product, serial number or by-id name.
        tree.add_usb({"ttyACM0", "cdc_acm", "", "", "", ""});
        tree.add_builtin("ttyS0", 4);
        // ttyS0 was added with 4 and these two with 0; the expectations below mark only these two
        // as no_hardware.
        tree.add_builtin("ttyS10", 0);
        tree.add_builtin("ttyS2", 0);
        tree.add_virtual("tty1");
    }
    device_tree tree;
};

TEST_F(SerialDevices, EveryTtyWithADeviceIsFoundInNameOrder) {
    // ttyS2 comes before ttyS10, so numbers in names are compared by value, not character by
    // character; tty1 from add_virtual is not listed.
    EXPECT_EQ(names_of(find_serial_devices()),
              (std::vector<std::string>{"ttyACM0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"}));
    EXPECT_EQ(names_of(find_usb_adapters()), (std::vector<std::string>{"ttyACM0", "ttyUSB0"}));
}

TEST_F(SerialDevices, EachIsDescribedFromSysfs) {
    struct expected {
        std::string name;
        std::string stable_path;
        std::string driver;
        std::string description;
        std::string serial_number;
        bool usb;
        bool no_hardware;
    };
    // The stable path is the by-id link when there is one and the device node otherwise. With no
    // maker or product, the description falls back to the driver name, and serial_number stays
    // empty.
    const expected devices[] = {
        {"ttyACM0", tree.node("ttyACM0"), "cdc_acm", "cdc_acm", "", true, false},
        {"ttyS0", tree.node("ttyS0"), "serial8250", "serial8250", "", false, false},
        {"ttyS2", tree.node("ttyS2"), "serial8250", "serial8250", "", false, true},
        {"ttyS10", tree.node("ttyS10"), "serial8250", "serial8250", "", false, true},
        {"ttyUSB0", tree.by_id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), "ftdi_sio", "FTDI FT232R USB UART",
         "A50285BI", true, false},
    };
    const std::vector<serial_device_info> found = find_serial_devices();
    // The sizes must match before indexing, so a missing device fails the test instead of reading
    // past the end of found.
    ASSERT_EQ(found.size(), std::size(devices));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(devices[i].name);
        EXPECT_EQ(found[i].path, tree.node(devices[i].name));
        EXPECT_EQ(found[i].stable_path(), devices[i].stable_path);
        EXPECT_EQ(found[i].driver, devices[i].driver);
        EXPECT_EQ(found[i].description(), devices[i].description);
        EXPECT_EQ(found[i].serial_number, devices[i].serial_number);
        EXPECT_EQ(found[i].usb, devices[i].usb);
        EXPECT_EQ(found[i].no_hardware, devices[i].no_hardware);
    }
}

// A product that already names its maker is not doubled; an adapter that
// tells nothing is known by its by-id name.
TEST(SerialDeviceDescriptions, MakerAndProductOrTheByIdName) {
    device_tree tree;
    tree.add_usb({"ttyUSB0", "pl2303", "Prolific Technology Inc.", "USB-Serial Controller", "", "usb-Prolific-port0"});
    tree.add_usb({"ttyUSB1", "cp210x", "Silicon Labs", "Silicon Labs CP2102 Bridge", "0001", ""});
    tree.add_usb({"ttyUSB2", "ch341-uart", "", "", "", "usb-1a86_USB_Serial-if00-port0"});
    tree.add_usb({"ttyUSB3", "ftdi_sio", "FTDI", "", "", ""});
    const std::vector<serial_device_info> found = find_usb_adapters();
    ASSERT_EQ(found.size(), 4u);
    // Prolific's product lacks the maker, so the two are joined with a space. The Silicon Labs
    // product already begins with its maker and is used alone. ttyUSB2 tells nothing and is known
    // by its by-id name, and ttyUSB3 has only a maker.
    EXPECT_EQ(found[0].description(), "Prolific Technology Inc. USB-Serial Controller");
    EXPECT_EQ(found[1].description(), "Silicon Labs CP2102 Bridge");
    EXPECT_EQ(found[2].description(), "usb-1a86_USB_Serial-if00-port0");
    EXPECT_EQ(found[3].description(), "FTDI");
}

// Newer kernels put the serial core's own port and controller devices
// between the tty and the device the driver serves.
TEST(SerialDeviceDescriptions, DriverBehindTheSerialCoresDevices) {
    device_tree tree;
    // The third argument puts the serial core's own devices in the path; the driver name is still
    // found, and the port is not taken for USB.
    tree.add_builtin("ttyS0", 4, true);
    const std::vector<serial_device_info> found = find_serial_devices();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].driver, "serial8250");
    EXPECT_FALSE(found[0].usb);
}

TEST_F(SerialDevices, APathLeadsToItsDeviceThroughLinks) {
    struct path_case {
        std::string path;
        std::optional<std::string> name;
        bool usb;
    };
    const std::string elsewhere = tree.path() + "com1";
    // A link elsewhere that points at the by-id link makes a chain of two symlinks to the node.
    std::filesystem::create_symlink(tree.by_id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), elsewhere);
    // tty1 is a virtual console and ttyUSB9 does not exist, so neither resolves; /dev/pts/0 lies
    // outside the tree. is_usb_serial is false for all three and for the built-in ttyS0.
    const path_case cases[] = {
        {tree.node("ttyUSB0"), "ttyUSB0", true},
        {tree.by_id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), "ttyUSB0", true},
        {elsewhere, "ttyUSB0", true},
        {tree.node("ttyACM0"), "ttyACM0", true},
        {tree.node("ttyS0"), "ttyS0", false},
        {tree.node("tty1"), std::nullopt, false},
        {tree.node("ttyUSB9"), std::nullopt, false},
        {"/dev/pts/0", std::nullopt, false},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<serial_device_info> device = serial_device_at(c.path);
        EXPECT_EQ(device ? std::optional<std::string>(device->name) : std::nullopt, c.name);
        EXPECT_EQ(is_usb_serial(c.path), c.usb);
    }
}

TEST(SerialDevicesNone, AnEmptyTreeOrNoTreeAtAllHasNoDevices) {
    device_tree tree;
    EXPECT_TRUE(find_serial_devices().empty());
    // With sys and dev removed, the scan must still return an empty list, and is_usb_serial gives
    // false for a node that no longer exists.
    std::filesystem::remove_all(tree.path() + "sys");
    std::filesystem::remove_all(tree.path() + "dev");
    EXPECT_TRUE(find_serial_devices().empty());
    EXPECT_FALSE(is_usb_serial(tree.node("ttyUSB0")));
}

}  // namespace
}  // namespace eep::test
