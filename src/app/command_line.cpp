#include "app/command_line.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "files/chirp_csv.h"
#include "files/table_file.h"
#include "platform/file_io.h"
#include "platform/port_config.h"
#include "platform/program_paths.h"
#include "platform/safe_text.h"
#include "platform/serial_devices.h"
#include "platform/serial_port.h"
#include "radio/headless_transfer.h"
#include "radio/image_codec.h"
#include "tables/channel_table.h"

#ifndef EEP_VERSION_TEXT
#define EEP_VERSION_TEXT "1.00"
#endif

namespace eep {

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "Usage: eep [FILE]\n"
    "       eep --help | --version\n"
    "       eep --check FILE\n"
    "       eep --to-image FILE IMG\n"
    "       eep --from-image IMG FILE\n"
    "       eep --write FILE [--port DEVICE] [--trace TRACEFILE]\n"
    "       eep --read FILE [--port DEVICE] [--force] [--trace TRACEFILE]\n"
    "       eep --export-csv FILE OUT.csv\n"
    "       eep --import-csv IN.csv OUT [--base TABLEFILE] [--force]\n"
    "       eep --ports\n";

constexpr const char* help_text =
    "EEPROM Programmer Software for the QM-358, for EEPROM Writer PGM-6.\n"
    "\n"
    "  eep [FILE]                  the screen program; FILE is a table file to open\n"
    "  eep --check FILE            read FILE as a table file; print OK or the first\n"
    "                              fault\n"
    "  eep --to-image FILE IMG     write the radio's 2048-byte memory image of FILE\n"
    "                              to IMG\n"
    "  eep --from-image IMG FILE   write the tables held in the memory image IMG to\n"
    "                              FILE\n"
    "  eep --write FILE [--port DEVICE]\n"
    "                              write the tables of FILE to the radio\n"
    "  eep --read FILE [--port DEVICE] [--force]\n"
    "                              read the radio (press its PTT) into the table\n"
    "                              file FILE; an existing FILE is replaced only\n"
    "                              with --force\n"
    "      DEVICE is COM1, COM2 or a device path such as /dev/ttyUSB0; without\n"
    "      --port, the port chosen in the program (EEP.CFG), else COM1\n"
    "      --trace TRACEFILE appends every byte sent and received to TRACEFILE\n"
    "      (as EEP_TRACE=TRACEFILE does for every transfer)\n"
    "  eep --export-csv FILE OUT.csv\n"
    "                              write the memory channels of FILE as CHIRP CSV\n"
    "  eep --import-csv IN.csv OUT [--base TABLEFILE] [--force]\n"
    "                              make the table file OUT from the channels of the\n"
    "                              CHIRP CSV file IN.csv; the call channel, the send\n"
    "                              ranges and the channels IN.csv does not name come\n"
    "                              from TABLEFILE, else they are blank; an existing\n"
    "                              OUT is replaced only with --force\n"
    "  eep --ports                 list the serial devices found, the devices of\n"
    "                              COM1 and COM2 and where they come from, and the\n"
    "                              folders of the settings, backups and rescues\n"
    "  eep --help                  show this text\n"
    "  eep --version               show the version\n"
    "\n";

constexpr const char* exit_status_text = "Exit status: 0 success, 1 the work failed, 2 wrong arguments.\n";

using arguments = std::vector<std::string>;

struct command_context {
    std::ostream& out;
    std::ostream& err;
    bool input_taken = false;  // standard input was read already
};

// The name that stands for standard input among the files to read.
constexpr std::string_view standard_input_name = "-";

int usage_error(command_context& context, std::string_view problem) {
    context.err << "eep: " << problem << "\n" << usage_text;
    return exit_usage;
}

int fail(command_context& context, const std::string& name, std::string_view reason) {
    context.err << "eep: " << name << ": " << reason << "\n";
    return exit_failure;
}

// Reads a file named as an input, or standard input for "-".
bool read_file(command_context& context, const std::string& path, std::string& data) {
    read_status status;
    if (path == standard_input_name) {
        status = context.input_taken ? read_status{false, "standard input was read already"}
                                     : read_standard_input(data);
        context.input_taken = true;
    } else {
        status = read_whole_file(path, data);
    }
    if (!status.ok) fail(context, path, status.reason);
    return status.ok;
}

// Reads a table file into the tables; the reader's message is returned
// exactly as the error panel shows it.
bool load_tables(command_context& context, const std::string& path, std::string& diagnostic) {
    std::string contents;
    if (!read_file(context, path, contents)) return false;
    diagnostic = read_table_file(contents);
    return true;
}

int check_command(command_context& context, const arguments& args) {
    if (args.size() != 1) return usage_error(context, "--check takes one table file");
    std::string diagnostic;
    if (!load_tables(context, args[0], diagnostic)) return exit_failure;
    if (!diagnostic.empty()) {
        context.err << diagnostic << "\n";
        return exit_failure;
    }
    context.out << "OK\n";
    return exit_ok;
}

int to_image_command(command_context& context, const arguments& args) {
    if (args.size() != 2) return usage_error(context, "--to-image takes a table file and an image file");
    std::string diagnostic;
    if (!load_tables(context, args[0], diagnostic)) return exit_failure;
    if (!diagnostic.empty()) return fail(context, args[0], diagnostic);
    memory_image image = encode_image();
    save_status status =
        write_file_safely(args[1], std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (!status.ok()) return fail(context, args[1], status.explained());
    return exit_ok;
}

int from_image_command(command_context& context, const arguments& args) {
    if (args.size() != 2) return usage_error(context, "--from-image takes an image file and a table file");
    std::string contents;
    if (!read_file(context, args[0], contents)) return exit_failure;
    if (contents.size() != image_size) {
        return fail(context, args[0],
                    "not a memory image: " + std::to_string(contents.size()) + " bytes, expected " +
                        std::to_string(image_size));
    }
    memory_image image{};
    std::copy(contents.begin(), contents.end(), image.begin());
    new_channel_list();
    new_call_list();
    new_band_list();
    decode_image(image);
    std::string message = save_table_file(args[1]);
    if (!message.empty()) return fail(context, args[1], message + " (" + save_reason + ")");
    return exit_ok;
}

// --- Headless transfers -------------------------------------------------

struct transfer_request {
    std::string file;
    std::string port;  // empty: the port of "EEP.CFG"
    std::string trace;  // empty: EEP_TRACE
    bool force = false;
};

// FILE [--port DEVICE] [--force] [--trace TRACEFILE], in any order; the
// problem in words, or empty.
std::string parse_transfer(std::string_view command, const arguments& args, bool force_allowed,
                           transfer_request& request) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port") {
            if (++i == args.size() || args[i].empty()) return "--port needs a device";
            request.port = args[i];
        } else if (args[i] == "--trace") {
            if (++i == args.size() || args[i].empty()) return "--trace needs a file";
            request.trace = args[i];
        } else if (args[i] == "--force" && force_allowed) {
            request.force = true;
        } else if (args[i].rfind("--", 0) == 0 || !request.file.empty()) {
            return "unexpected argument " + args[i] + " after " + std::string(command);
        } else {
            request.file = args[i];
        }
    }
    return request.file.empty() ? std::string(command) + " takes a table file" : "";
}

port_choice transfer_port(const transfer_request& request) {
    if (!request.port.empty()) return port_choice_from_argument(request.port);
    std::string text;
    int port = 1;
    if (read_whole_file(default_dir("EEP.CFG"), text).ok) port = com_port_from_config(text, port);
    return com_port_choice(port);
}

progress_style style_for(const command_context& context) {
    return &context.err == &std::cerr && stderr_is_terminal() ? progress_style::bar : progress_style::lines;
}

bool file_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

int write_command(command_context& context, const arguments& args) {
    transfer_request request;
    std::string problem = parse_transfer("--write", args, false, request);
    if (!problem.empty()) return usage_error(context, problem);
    std::string diagnostic;
    if (!load_tables(context, request.file, diagnostic)) return exit_failure;
    if (!diagnostic.empty()) return fail(context, request.file, diagnostic);
    const bool written = headless_write(transfer_port(request), context.err, style_for(context), request.trace);
    return written ? exit_ok : exit_failure;
}

// The file is checked before the radio is asked, so that nobody presses
// PTT for a read that cannot be kept; it is written only after all 128
// pages arrived.
int read_command(command_context& context, const arguments& args) {
    transfer_request request;
    std::string problem = parse_transfer("--read", args, true, request);
    if (!problem.empty()) return usage_error(context, problem);
    if (!request.force && file_exists(request.file)) {
        return fail(context, request.file, "already exists; give --force to replace it");
    }
    std::string backup;
    if (!headless_read(transfer_port(request), context.err, style_for(context), backup, request.trace)) {
        return exit_failure;
    }
    std::string message = save_table_file(request.file);
    if (message.empty()) return exit_ok;
    fail(context, request.file, message + " (" + save_reason + ")");
    if (!backup.empty()) {
        context.err << "eep: the image read is kept in " << backup << "; eep --from-image turns it into a table file\n";
    }
    return exit_failure;
}

// --- CHIRP CSV ------------------------------------------------------------

int export_csv_command(command_context& context, const arguments& args) {
    if (args.size() != 2) return usage_error(context, "--export-csv takes a table file and a CSV file");
    std::string diagnostic;
    if (!load_tables(context, args[0], diagnostic)) return exit_failure;
    if (!diagnostic.empty()) return fail(context, args[0], diagnostic);
    save_status status = write_file_safely(args[1], export_chirp_csv());
    if (!status.ok()) return fail(context, args[1], status.explained());
    std::string left_out = export_left_out();
    if (!left_out.empty()) context.err << "eep: " << args[0] << ": " << left_out << "\n";
    return exit_ok;
}

struct import_request {
    std::string csv;
    std::string out;
    std::string base;  // empty: start from blank tables
    bool force = false;
};

// IN.csv OUT [--base TABLEFILE] [--force], options anywhere; the problem in
// words, or empty.
std::string parse_import(const arguments& args, import_request& request) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--base") {
            if (++i == args.size() || args[i].empty()) return "--base needs a table file";
            request.base = args[i];
        } else if (args[i] == "--force") {
            request.force = true;
        } else if (args[i].rfind("--", 0) == 0 || files.size() == 2) {
            return "unexpected argument " + args[i] + " after --import-csv";
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return "--import-csv takes a CSV file and a table file";
    request.csv = files[0];
    request.out = files[1];
    return "";
}

// Each message as "IN.csv:LINE: text", the way compilers report, so that
// editors can jump to the line.
void report(command_context& context, const std::string& csv, const std::vector<csv_message>& messages,
            std::string_view kind) {
    for (const csv_message& message : messages) {
        context.err << csv << ":" << message.line << ": " << kind << message.text << "\n";
    }
}

bool load_base(command_context& context, const import_request& request) {
    if (request.base.empty()) {
        new_channel_list();
        new_call_list();
        new_band_list();
        return true;
    }
    std::string diagnostic;
    if (!load_tables(context, request.base, diagnostic)) return false;
    if (!diagnostic.empty()) fail(context, request.base, diagnostic);
    return diagnostic.empty();
}

int import_csv_command(command_context& context, const arguments& args) {
    import_request request;
    std::string problem = parse_import(args, request);
    if (!problem.empty()) return usage_error(context, problem);
    if (!request.force && file_exists(request.out)) {
        return fail(context, request.out, "already exists; give --force to replace it");
    }
    std::string text;
    if (!read_file(context, request.csv, text)) return exit_failure;
    chirp_csv_import import = read_chirp_csv(text);
    if (!import.ok()) {
        report(context, request.csv, import.faults, "");
        return fail(context, request.csv, "not imported; " + request.out + " not written");
    }
    if (!load_base(context, request)) return exit_failure;
    apply_chirp_csv(import);
    std::string message = save_table_file(request.out);
    if (!message.empty()) return fail(context, request.out, message + " (" + save_reason + ")");
    report(context, request.csv, import.notes, "note: ");
    return exit_ok;
}

struct option_entry {
    std::string_view name;
    int (*run)(command_context&, const arguments&);
};

// Where this copy of eep looks for its help and keeps its settings, so that
// an installation can be checked from anywhere; a help file that cannot be
// read is marked.
void show_files(std::ostream& out) {
    struct place {
        const char* what;
        const char* name;
        bool must_be_readable;
    };
    static constexpr place places[] = {
        {"help", "QELMR358.HLP", true}, {"help on help", "HYPE.HLP", true},
        {"settings", "EEP.CFG", false}, {"port devices", "PORTS.CFG", false}, {"backups", "backups/", false},
    };
    out << "\nFiles:\n";
    for (const place& p : places) {
        const std::string path = default_dir(p.name);
        std::string ignored;
        const bool missing = p.must_be_readable && !read_whole_file(path, ignored).ok;
        out << "  " << p.what << std::string(14 - std::string_view(p.what).size(), ' ') << path
            << (missing ? " (cannot be read)" : "") << "\n";
    }
}

int help_command(command_context& context, const arguments& args) {
    if (!args.empty()) return usage_error(context, "--help takes no arguments");
    context.out << help_text << "A file to read (FILE, IMG, IN.csv, TABLEFILE) may be -, standard input;\n"
                << "only regular files are read, of at most " << (file_size_limit >> 20) << " MiB.\n\n"
                << exit_status_text;
    show_files(context.out);
    return exit_ok;
}

// --- Serial ports ---------------------------------------------------------

constexpr std::size_t output_width = 80;

// "  label  value" on one line when it fits, else the value on a line of
// its own below the label. Values are outside text: no control bytes.
void show_row(std::ostream& out, std::string_view label, std::size_t label_width, const std::string& value) {
    const std::string shown = printable_on_terminal(value);
    std::string lead = "  " + std::string(label);
    lead.resize(2 + std::max(label_width, label.size()), ' ');
    if (lead.size() + shown.size() <= output_width) {
        out << lead << shown << "\n";
    } else {
        out << "  " << label << "\n    " << shown << "\n";
    }
}

std::string cut_to(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// "FTDI FT232R USB UART, serial A50285BI (ftdi_sio)", or the driver.
std::string device_text(const serial_device_info& device) {
    if (!device.usb) return device.driver.empty() ? "serial port" : "driver " + device.driver;
    std::string text = "USB: " + device.description();
    if (!device.serial_number.empty()) text += ", serial " + device.serial_number;
    if (!device.driver.empty()) text += " (" + device.driver + ")";
    return text;
}

void show_devices(std::ostream& out, const std::vector<serial_device_info>& devices) {
    constexpr std::size_t name_width = 9;
    out << "Serial devices:\n";
    std::vector<const serial_device_info*> empty_ports;
    for (const serial_device_info& device : devices) {
        if (device.no_hardware) {
            empty_ports.push_back(&device);
            continue;
        }
        std::string name = device.name;
        name.resize(std::max(name.size() + 1, name_width), ' ');
        out << "  " << printable_on_terminal(cut_to(name + device_text(device), output_width - 2)) << "\n"
            << "  " << std::string(name.size(), ' ') << printable_on_terminal(device.stable_path()) << "\n";
    }
    if (devices.size() == empty_ports.size()) out << "  none found\n";
    if (!empty_ports.empty()) {
        out << "  " << (devices.size() == empty_ports.size() ? "" : "and ") << empty_ports.size()
            << " built-in port" << (empty_ports.size() == 1 ? "" : "s") << " with no hardware behind "
            << (empty_ports.size() == 1 ? "it (" : "them (") << empty_ports.front()->name
            << (empty_ports.size() == 1 ? "" : " ... " + empty_ports.back()->name) << ")\n";
    }
}

// What the device of a COM port is, as far as can be told without opening
// it.
std::string device_state(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return "no such device";
    const std::optional<serial_device_info> device = serial_device_at(path);
    if (!device) return "not among the serial devices listed";
    if (device->no_hardware) return device->name + ", no hardware behind it";
    return device->name + ", " + (device->usb ? device->description() : device_text(*device));
}

std::string source_text(device_source source, int port) {
    switch (source) {
    case device_source::environment: return "from the environment (" + device_source_name(source, port) + ")";
    case device_source::ports_cfg: return "from PORTS.CFG";
    case device_source::builtin: break;
    }
    return "the default";
}

void show_com_ports(std::ostream& out) {
    out << "\nCOM1 and COM2:\n";
    for (int port : {1, 2}) {
        const com_device_choice choice = com_device_of(port);
        show_row(out, "COM" + std::to_string(port), 6, choice.device);
        out << "        " << printable_on_terminal(cut_to(source_text(choice.source, port) + "; " +
                                                            device_state(choice.device), output_width - 8))
            << "\n";
    }
}

void show_folders(std::ostream& out) {
    std::string settings = config_dir();
    if (settings.empty()) settings = "./";
    out << "\nFolders:\n";
    show_row(out, "settings", 10, settings);
    show_row(out, "backups", 10, settings + "backups/");
    show_row(out, "rescue", 10, settings + "rescue/");
}

int ports_command(command_context& context, const arguments& args) {
    if (!args.empty()) return usage_error(context, "--ports takes no arguments");
    show_devices(context.out, find_serial_devices());
    show_com_ports(context.out);
    show_folders(context.out);
    return exit_ok;
}

int version_command(command_context& context, const arguments& args) {
    if (!args.empty()) return usage_error(context, "--version takes no arguments");
    context.out << "eep " EEP_VERSION_TEXT " (QM-358)\n";
    return exit_ok;
}

constexpr option_entry options[] = {
    {"--help", help_command},
    {"--version", version_command},
    {"--check", check_command},
    {"--to-image", to_image_command},
    {"--from-image", from_image_command},
    {"--write", write_command},
    {"--read", read_command},
    {"--export-csv", export_csv_command},
    {"--import-csv", import_csv_command},
    {"--ports", ports_command},
};

}  // namespace

int run_command_line(int argc, char** argv) { return run_command_line(argc, argv, std::cout, std::cerr); }

int run_command_line(int argc, char** argv, std::ostream& out, std::ostream& err) {
    command_context context{out, err};
    arguments args(argv + std::min(argc, 1), argv + argc);
    // main() sends everything else to the screen program.
    if (args.empty() || args[0].rfind("--", 0) != 0) return usage_error(context, "no option given");
    for (const option_entry& option : options) {
        if (args[0] == option.name) return option.run(context, arguments(args.begin() + 1, args.end()));
    }
    return usage_error(context, "unknown option " + args[0]);
}

}  // namespace eep
