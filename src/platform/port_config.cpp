/*
 * Finds, reads and rewrites the serial device for COM1 or COM2. A non-empty EEP_COM variable wins,
 * then a matching line of PORTS.CFG in the default directory, then a built-in device; any port
 * other than 2 counts as port 1. Lines look like "COM1 Device: /dev/ttyUSB0", and saving rewrites
 * only the port's own line, keeping the others.
 */
#include "platform/port_config.h"

#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/file_identity.h"
#include "platform/program_paths.h"

namespace eep {

namespace {

constexpr std::string_view ports_file = "PORTS.CFG";

int port_number(int port) { return port == 2 ? 2 : 1; }

std::string line_prefix(int port) { return "COM" + std::to_string(port_number(port)) + " Device: "; }

// The lines of a text without their ends; a CR before the LF goes with the
// end. A last line without an end still counts.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // "COM1 Device: x\r\n" gives the line "COM1 Device: x", so a CRLF file reads the same as
        // an LF one.
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

com_device_choice com_device_of(int port) {
    const int number = port_number(port);
    std::string variable = environment_value(number == 2 ? "EEP_COM2" : "EEP_COM1");
    // An empty variable counts as unset and falls through to the file.
    if (!variable.empty()) return {std::move(variable), device_source::environment};
    std::string text;
    // A missing or unreadable file is no error here; the built-in device is used instead.
    if (read_whole_file(default_dir(ports_file), text).ok()) {
        if (std::optional<std::string> device = ports_cfg_device(text, number)) {
            return {*device, device_source::ports_cfg};
        }
    }
    return {number == 2 ? "/dev/ttyS1" : "/dev/ttyS0", device_source::builtin};
}

std::string com_device(int port) { return com_device_of(port).device; }

std::string device_source_name(device_source source, int port) {
    switch (source) {
    case device_source::environment: return "EEP_COM" + std::to_string(port_number(port));
    case device_source::ports_cfg: return std::string(ports_file);
    case device_source::builtin: break;
    }
    return "default";
}

std::optional<std::string> ports_cfg_device(std::string_view text, int port) {
    const std::string prefix = line_prefix(port);
    std::optional<std::string> device;
    for (std::string_view line : lines_of(text)) {
        // A later matching line replaces an earlier one, so the last wins; a line that is only the
        // prefix is ignored.
        if (line.starts_with(prefix) && line.size() > prefix.size()) device = std::string(line.substr(prefix.size()));
    }
    return device;
}

std::string ports_cfg_with(std::string_view text, int port, std::string_view device) {
    const std::string prefix = line_prefix(port);
    const std::string own_line = prefix + std::string(device);
    std::string result;
    bool placed = false;
    for (std::string_view line : lines_of(text)) {
        if (line.starts_with(prefix)) {
            // The first line for the port takes the new device in place and later ones are
            // dropped, leaving exactly one; other lines keep their order.
            if (placed) continue;
            line = own_line;
            placed = true;
        }
        // Every line, the last included, is written with an LF, so CRLF endings become LF.
        result += line;
        result += '\n';
    }
    if (!placed) result += own_line + '\n';
    return result;
}

save_outcome save_com_device(int port, std::string_view device) {
    const std::string path = default_dir(ports_file);
    std::string text;
    // Only an existing file is read; otherwise text stays empty and the new file holds just the
    // port's line.
    if (name_taken(path)) {
        const outcome read = read_whole_file(path, text);
        // A read failure is reported with the same cannot_create stage as a folder that cannot be
        // made.
        if (!read.ok()) return save_outcome::failed(save_failure::cannot_create, read.reason());
    }
    if (!ensure_config_dir())
        return save_outcome::failed(save_failure::cannot_create, "Cannot create the folder " + config_dir());
    return write_file_safely(path, ports_cfg_with(text, port, device));
}

}  // namespace eep
