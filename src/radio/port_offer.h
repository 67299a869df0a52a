// When a transfer finds no writer box on COM1 or COM2 because the device is
// not there, has no hardware behind it, or never answered, and USB serial
// adapters are connected, the program offers them for that port and keeps
// the one chosen in "PORTS.CFG". It never offers when the port already is a
// USB adapter: a box that is switched off would bring the offer back every
// time. The transfer itself ends as it would have; the user starts it
// again.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/serial_devices.h"
#include "radio/transfer.h"

namespace eep {

enum class port_trouble {
    none,       // nothing another device could mend (a refused permission, a busy port, a box that failed later)
    not_there,  // the device is missing, or a built-in port has no chip behind it
    no_answer,  // the very first byte of a write got no answer
};

// The trouble of a port that could not be opened: a missing device, or a
// built-in port that the kernel lists with no chip behind it (which most
// kernels refuse to open with an input/output error). A refused permission
// or a busy port is no trouble another device would mend.
port_trouble trouble_opening(const port_outcome& opening, const std::string& device);

enum class port_advice {
    none,
    offer,               // show the adapters
    set_by_environment,  // the device comes from EEP_COMn, which a choice would not override
    no_adapter,          // say that no USB serial adapter is connected
};

port_advice advice_for(port_trouble trouble, const port_choice& port, bool port_is_usb, bool adapters_present);

inline constexpr const char* no_adapter_message = "No USB serial adapter found: connect the PGM-6 (see eep --ports)";
// "The device comes from EEP_COM2; unset it to choose another".
std::string set_by_environment_message(const port_choice& port);

// The screen program, after the transfer's own messages: offers the
// adapters, or says why there is nothing to offer.
void advise_on_screen(const port_choice& port, port_trouble trouble);

// The command line: the same advice as lines on err.
void advise_on_stream(const port_choice& port, port_trouble trouble, std::ostream& err);

// The panel: the adapters in a list, OK keeps the one selected as the
// device of COM1 (port 1) or COM2 (port 2). True when it was kept.
bool adapter_panel(int port, const std::vector<serial_device_info>& adapters);

// An adapter as the panel's list shows it, in 72 columns: its description,
// then the name that will be kept (its by-id name without the folder).
std::string adapter_row(const serial_device_info& adapter);

}  // namespace eep
