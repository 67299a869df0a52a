// A made-up /dev and /sys/class/tty in a temporary directory, installed as
// the places where the program looks for serial devices, so that a test
// sees exactly the devices it made and never the machine's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/serial_devices.h"
#include "support/scratch.h"

namespace eep::test {

class device_tree {
public:
    device_tree()
        : previous_(set_device_roots({dir_.path + "dev/", dir_.path + "dev/serial/by-id/", dir_.path + "sys/class/tty/"})) {
        std::filesystem::create_directories(dir_.path + "dev/serial/by-id");
        std::filesystem::create_directories(dir_.path + "sys/class/tty");
    }
    ~device_tree() { set_device_roots(previous_); }
    device_tree(const device_tree&) = delete;
    device_tree& operator=(const device_tree&) = delete;

    struct usb_adapter {
        std::string name;     // ttyUSB0, ttyACM0
        std::string driver;   // ftdi_sio, cdc_acm
        std::string maker;    // empty: no such attribute
        std::string product;
        std::string serial;
        std::string by_id;    // the link's name, empty for none
    };

    // The USB device with its maker's attributes, its interface, the tty
    // below (for usb-serial drivers a port device between them, for
    // cdc_acm the interface itself) and the by-id link. Returns the node.
    std::string add_usb(const usb_adapter& adapter) {
        const std::string usb = dir_.path + "sys/devices/pci0000:00/usb1/1-" + std::to_string(++usb_devices_) + "/";
        const std::string interface = usb + "1-" + std::to_string(usb_devices_) + ":1.0/";
        attribute(usb + "idVendor", "0403");
        if (!adapter.maker.empty()) attribute(usb + "manufacturer", adapter.maker + "\n");
        attribute(usb + "product", adapter.product + "\n");
        if (!adapter.serial.empty()) attribute(usb + "serial", adapter.serial + "\n");
        const bool acm = adapter.driver == "cdc_acm";
        const std::string device = acm ? interface : interface + adapter.name + "/";
        std::filesystem::create_directories(device);
        link(device + "driver", dir_.path + "sys/bus/" + (acm ? "usb" : "usb-serial") + "/drivers/" + adapter.driver);
        add_tty(adapter.name, device);
        if (!adapter.by_id.empty()) std::filesystem::create_symlink(node(adapter.name), by_id(adapter.by_id));
        return node(adapter.name);
    }

    // A built-in port of the 8250 driver; UART type 0 is a port with no
    // chip behind it. With serial_base, the generic port and controller
    // devices of newer kernels stand between the tty and the driver's.
    std::string add_builtin(const std::string& name, int uart_type, bool serial_base = false) {
        const std::string platform = dir_.path + "sys/devices/platform/serial8250/";
        std::filesystem::create_directories(platform);
        link(platform + "driver", dir_.path + "sys/bus/platform/drivers/serial8250");
        std::string device = platform;
        if (serial_base) {
            const std::string controller = platform + "serial8250:0/";
            device = controller + "serial8250:0." + name.substr(4) + "/";
            std::filesystem::create_directories(device);
            link(controller + "driver", dir_.path + "sys/bus/serial-base/drivers/ctrl");
            link(device + "driver", dir_.path + "sys/bus/serial-base/drivers/port");
        }
        const std::string tty = add_tty(name, device);
        attribute(tty + "type", std::to_string(uart_type) + "\n");
        return node(name);
    }

    // A tty that no device stands behind, as a virtual console.
    void add_virtual(const std::string& name) {
        const std::string tty = dir_.path + "sys/devices/virtual/tty/" + name + "/";
        std::filesystem::create_directories(tty);
        link(dir_.path + "sys/class/tty/" + name, tty);
        attribute(node(name), "");
    }

    std::string node(const std::string& name) const { return dir_.path + "dev/" + name; }
    std::string by_id(const std::string& link_name) const { return dir_.path + "dev/serial/by-id/" + link_name; }
    const std::string& path() const { return dir_.path; }

private:
    static void attribute(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A link to a directory, made with the directory; one that is there
    // already stays.
    static void link(const std::string& from, const std::string& to) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(from, error))) return;
        std::filesystem::create_directories(to);
        std::filesystem::create_directories(std::filesystem::path(from).parent_path());
        std::filesystem::create_directory_symlink(to, from);
    }
    std::string add_tty(const std::string& name, const std::string& device) {
        const std::string tty = device + "tty/" + name + "/";
        std::filesystem::create_directories(tty);
        std::filesystem::create_directory_symlink(device, tty + "device");
        std::filesystem::create_directory_symlink(tty, dir_.path + "sys/class/tty/" + name);
        attribute(node(name), "");
        return tty;
    }

    temporary_directory dir_{"eep-devices"};  // before previous_, which names its paths
    device_roots previous_;
    int usb_devices_ = 0;
};

}  // namespace eep::test
