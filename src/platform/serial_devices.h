// The serial devices of this computer as the kernel lists them in sysfs,
// which of them are USB adapters, and their stable names under
// /dev/serial/by-id/. Nothing here opens a device: looking must not
// disturb a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eep {

// Where the devices are looked for, each ending in '/'. Tests point them
// into a temporary tree.
struct device_roots {
    std::string dev = "/dev/";
    std::string by_id = "/dev/serial/by-id/";
    std::string sys_tty = "/sys/class/tty/";
};

// Installs the roots of every look from now on; returns the ones replaced.
device_roots set_device_roots(device_roots roots);
const device_roots& current_device_roots();

struct serial_device_info {
    std::string name;     // the kernel's name: "ttyUSB0"
    std::string path;     // "/dev/ttyUSB0"
    std::string by_id;    // "/dev/serial/by-id/usb-FTDI_...-if00-port0", or empty
    std::string driver;   // "ftdi_sio", "cdc_acm", "serial8250", or empty
    std::string product;  // a USB adapter's maker and product: "FTDI FT232R USB UART"
    std::string serial_number;  // a USB adapter's serial number, or empty
    bool usb = false;
    // A built-in port that the kernel keeps with no chip behind it (UART
    // type 0), as on most laptops.
    bool no_hardware = false;

    // The name to offer and to keep: the by-id name, which stays the same
    // when the adapter is plugged in again, else the kernel's.
    const std::string& stable_path() const { return by_id.empty() ? path : by_id; }
    // "FTDI FT232R USB UART" for an adapter (its by-id name when it tells
    // nothing), else the driver's name. Outside text: make it printable
    // before showing it.
    std::string description() const;
};

// Every serial device, in name order (ttyS2 before ttyS10).
std::vector<serial_device_info> find_serial_devices();
// Those of them that are USB adapters.
std::vector<serial_device_info> find_usb_adapters();

// The serial device a path leads to (a by-id link, a device node), if the
// kernel lists one by that name.
std::optional<serial_device_info> serial_device_at(const std::string& path);
bool is_usb_serial(const std::string& path);

}  // namespace eep
