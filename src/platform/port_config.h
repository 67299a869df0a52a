// Which device each of COM1 and COM2 is. The environment (EEP_COM1,
// EEP_COM2) comes first, then the lines "COM1 Device: PATH" and
// "COM2 Device: PATH" of "PORTS.CFG" in the configuration directory, else
// the built-in serial ports /dev/ttyS0 and /dev/ttyS1. "EEP.CFG" keeps only
// the choice between COM1 and COM2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace eep {

enum class device_source { environment, ports_cfg, builtin };

struct com_device_choice {
    std::string device;
    device_source source = device_source::builtin;
};

// The device of COM1 (port 1) or COM2 (port 2) and where it comes from. Any
// other port number means COM1.
com_device_choice com_device_of(int port);
std::string com_device(int port);

// Where a device comes from, in words: "EEP_COM1", "PORTS.CFG" or "default".
std::string device_source_name(device_source source, int port);

// The device that a "PORTS.CFG" text names for the port: the path after
// "COMn Device: " on the last such line; CR LF line ends are taken too. An
// empty path names nothing.
std::optional<std::string> ports_cfg_device(std::string_view text, int port);

// The text with the port's line naming device, in place of the first line
// for that port (the others for it dropped) or added at the end; every
// other line is kept. Lines end with LF.
std::string ports_cfg_with(std::string_view text, int port, std::string_view device);

// Keeps device for the port in "PORTS.CFG", creating the configuration
// directory when needed. A file that exists but cannot be read is left
// alone (its other lines would be lost).
save_outcome save_com_device(int port, std::string_view device);

}  // namespace eep
