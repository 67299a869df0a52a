// Writing the tables to the radio and reading them back: the whole 2048-byte
// memory image in 128 pages of 16 bytes, page 0 first. The page exchange
// below knows the link and the image; write_all and read_all add the
// progress dialog and the messages, and the headless transfers of the
// command line use the same exchange with progress on a stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port_config.h"
#include "platform/serial_port.h"
#include "radio/image_codec.h"
#include "radio/serial_trace.h"

namespace eep {

// The Radio menu's Write and Read.
void write_all();
void read_all();

// A write whose reply to a page carries other than one data byte.
inline constexpr std::uint8_t result_bad_data = 6;

enum class transfer_direction { write, read };

// Called after each page has gone through, with the page number 0-127.
using page_progress = std::function<void(int page)>;

// Sends the image page by page, each answered by the box's reply. A key
// pressed after a page ends the transfer with result_cancelled.
std::uint8_t write_image(serial_device& device, const memory_image& image, const page_progress& progress);

// Receives the radio's image page by page, acknowledging each; image is
// replaced only when all 128 pages arrived (result 1). A key pressed while
// the radio has not begun a page, or after a page, ends it with
// result_cancelled.
std::uint8_t read_image(interruptible_serial_device& device, memory_image& image, const page_progress& progress);

// The message of a failed transfer, as the error panel shows it; empty for
// success and for a stop by key.
std::string failure_message(transfer_direction direction, std::uint8_t code);

// The page line of the transfer dialog, and the progress after a page:
// page x 100 / 127 and page x 34 / 127, both rounded down.
std::string page_text(transfer_direction direction, int page);
inline constexpr int bar_cells = 34;
int page_percent(int page);
int page_bar_cells(int page);

// The port of a transfer: its name in messages ("COM1"; empty for a device
// named directly), the device, and for COM1 and COM2 where the device comes
// from.
struct port_choice {
    std::string name;
    std::string device;
    device_source source = device_source::builtin;
};
// COM1 or COM2 by com_port's rule (2 is COM2, anything else COM1).
port_choice com_port_choice(int port);
// A --port argument: "COM1" or "COM2" (any case), else a device path.
port_choice port_choice_from_argument(std::string_view text);

// The messages for a port that cannot be opened, first the failure
// ("Cannot open COM1 (/dev/ttyUSB0): Permission denied"), then, for a
// permission refused, the group to join. width > 0 shortens the device path
// so that the first message fits. A device that is not there is advised on
// by radio/port_offer.h.
std::vector<std::string> port_failure_messages(const port_choice& port, const port_outcome& opening,
                                               std::size_t width = 0);

// Opens a transfer's port into port. Tests install an opener that gives a
// fake box; set_port_opener returns the one it replaces, and an empty opener
// brings back the real serial port.
using port_opener =
    std::function<port_outcome(const std::string& device, std::unique_ptr<interruptible_serial_device>& port)>;
port_opener set_port_opener(port_opener opener);
port_outcome open_port(const std::string& device, std::unique_ptr<interruptible_serial_device>& port);

// --- The serial trace (radio/serial_trace.h) ---------------------------

// "Cannot open trace file PATH: REASON"; width > 0 shortens the path so that
// the message fits.
std::string trace_failure_message(const std::string& path, const std::string& reason, std::size_t width = 0);

// The reason given for a built-in port with no chip behind it: its driver
// reports UART type 0 and it is no USB adapter (whose drivers leave the
// type at 0). Such a port opens, but nothing goes over it.
inline constexpr const char* no_hardware_reason = "No serial port hardware";

// Opens the port of a transfer into device as open_port does, and refuses
// a port with no hardware behind it (error ENXIO, no_hardware_reason). With
// a trace, the transfer is noted in it first (direction, port, device,
// timeout), then either the port's failure, or what its driver did with the
// request for low latency and every byte through the device.
port_outcome open_transfer_port(const port_choice& port, transfer_direction direction,
                                const std::shared_ptr<serial_trace>& trace,
                                std::unique_ptr<interruptible_serial_device>& device);

// A device whose first receive is watched: a box that never answered the
// first byte of a write is a sign that the port is the wrong one.
class answer_watch : public serial_device {
public:
    explicit answer_watch(serial_device& device) : device_(device) {}
    // True when a receive got nothing before any byte had come.
    bool never_answered() const { return never_answered_; }

    void init() override { device_.init(); }
    void send_byte(std::uint8_t byte) override { device_.send_byte(byte); }
    std::optional<std::uint8_t> receive_byte() override;

private:
    serial_device& device_;
    bool answered_ = false;
    bool never_answered_ = false;
};

// Notes in the trace, if there is one, how the transfer ended: "OK",
// "stopped by a key" or its failure message.
void note_transfer_end(serial_trace* trace, transfer_direction direction, std::uint8_t code);

}  // namespace eep
