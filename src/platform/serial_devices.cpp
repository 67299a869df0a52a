#include "platform/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

namespace eep {

namespace {

namespace fs = std::filesystem;

device_roots roots_in_use;

// A USB device sits a few levels above its tty in sysfs: the tty's device
// is the USB interface (cdc_acm) or a port below it (usb-serial).
constexpr int usb_search_depth = 6;

// A sysfs attribute's text without its line end; empty when missing.
std::string attribute(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.pop_back();
    return text;
}

// The name of the device node a path leads to, links followed; empty when
// it leads nowhere.
std::string kernel_name_of(const std::string& path) {
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    return error ? std::string() : target.filename().string();
}

// The USB device above a tty's device, the one with the maker's IDs.
std::optional<fs::path> usb_device_above(const fs::path& device) {
    std::error_code error;
    fs::path at = fs::canonical(device, error);
    if (error) return std::nullopt;
    for (int level = 0; level < usb_search_depth && at.has_relative_path(); ++level) {
        if (fs::exists(at / "idVendor", error)) return at;
        at = at.parent_path();
    }
    return std::nullopt;
}

// The driver of a tty's device. Newer kernels put a generic "port" and
// "ctrl" device of the serial-base bus between the tty and the device that
// the real driver serves; those are passed over.
std::string driver_of(const fs::path& device) {
    std::error_code error;
    fs::path at = fs::canonical(device, error);
    for (int level = 0; !error && level < 3 && at.has_relative_path(); ++level, at = at.parent_path()) {
        const fs::path driver = fs::canonical(at / "driver", error);
        if (error) return "";
        if (driver.parent_path().parent_path().filename() != "serial-base") return driver.filename().string();
    }
    return "";
}

// ttyS2 before ttyS10: names compare by their letters, then by the number
// at their end.
bool in_name_order(const std::string& a, const std::string& b) {
    const auto split = [](const std::string& name) {
        std::size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) --digits;
        const std::string number = name.substr(digits);
        return std::make_tuple(name.substr(0, digits), number.size(), number);
    };
    return split(a) < split(b);
}

// The by-id name of each device, by kernel name; the first in order when
// a device has several.
std::map<std::string, std::string> by_id_names(const device_roots& roots) {
    std::vector<std::string> links;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.by_id, error))
        links.push_back(entry.path().filename().string());
    std::sort(links.begin(), links.end());
    std::map<std::string, std::string> names;
    for (const std::string& link : links) {
        const std::string name = kernel_name_of(roots.by_id + link);
        if (!name.empty()) names.emplace(name, roots.by_id + link);
    }
    return names;
}

std::optional<serial_device_info> describe(const device_roots& roots, const std::string& name,
                                           const std::map<std::string, std::string>& by_id) {
    const fs::path tty = fs::path(roots.sys_tty) / name;
    std::error_code error;
    // Consoles and pseudo-terminals have no device behind them.
    if (name.empty() || !fs::exists(tty / "device", error)) return std::nullopt;
    serial_device_info info;
    info.name = name;
    info.path = roots.dev + name;
    if (auto found = by_id.find(name); found != by_id.end()) info.by_id = found->second;
    info.driver = driver_of(tty / "device");
    info.no_hardware = attribute(tty / "type") == "0";
    if (std::optional<fs::path> usb = usb_device_above(tty / "device")) {
        info.usb = true;
        const std::string maker = attribute(*usb / "manufacturer");
        const std::string product = attribute(*usb / "product");
        // Many products already begin with their maker's name.
        if (maker.empty() || product.starts_with(maker)) {
            info.product = product;
        } else {
            info.product = product.empty() ? maker : maker + " " + product;
        }
        info.serial_number = attribute(*usb / "serial");
    }
    return info;
}

}  // namespace

std::string serial_device_info::description() const {
    if (!product.empty()) return product;
    if (usb && !by_id.empty()) return fs::path(by_id).filename().string();
    return driver;
}

device_roots set_device_roots(device_roots roots) { return std::exchange(roots_in_use, std::move(roots)); }

const device_roots& current_device_roots() { return roots_in_use; }

std::vector<serial_device_info> find_serial_devices() {
    const device_roots& roots = roots_in_use;
    const std::map<std::string, std::string> by_id = by_id_names(roots);
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.sys_tty, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(), in_name_order);
    std::vector<serial_device_info> devices;
    for (const std::string& name : names) {
        if (std::optional<serial_device_info> info = describe(roots, name, by_id)) devices.push_back(std::move(*info));
    }
    return devices;
}

std::vector<serial_device_info> find_usb_adapters() {
    std::vector<serial_device_info> adapters = find_serial_devices();
    std::erase_if(adapters, [](const serial_device_info& device) { return !device.usb; });
    return adapters;
}

std::optional<serial_device_info> serial_device_at(const std::string& path) {
    const std::string name = kernel_name_of(path);
    if (name.empty()) return std::nullopt;
    return describe(roots_in_use, name, by_id_names(roots_in_use));
}

bool is_usb_serial(const std::string& path) {
    const std::optional<serial_device_info> device = serial_device_at(path);
    return device && device->usb;
}

}  // namespace eep
