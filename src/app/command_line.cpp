#include "app/command_line.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "files/table_file.h"
#include "platform/file_io.h"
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
    "       eep --from-image IMG FILE\n";

constexpr const char* help_text =
    "EEPROM Programmer Software for the QM-358, for EEPROM Writer PGM-6.\n"
    "\n"
    "  eep [FILE]                  the screen program; FILE is a table file to open\n"
    "  eep --check FILE            read FILE as a table file; print OK or the first fault\n"
    "  eep --to-image FILE IMG     write the radio's 2048-byte memory image of FILE to IMG\n"
    "  eep --from-image IMG FILE   write the tables held in the memory image IMG to FILE\n"
    "  eep --help                  show this text\n"
    "  eep --version               show the version\n"
    "\n"
    "Exit status: 0 success, 1 the work failed, 2 wrong arguments.\n";

using arguments = std::vector<std::string>;

struct command_context {
    std::ostream& out;
    std::ostream& err;
};

int usage_error(command_context& context, std::string_view problem) {
    context.err << "eep: " << problem << "\n" << usage_text;
    return exit_usage;
}

int fail(command_context& context, const std::string& name, std::string_view reason) {
    context.err << "eep: " << name << ": " << reason << "\n";
    return exit_failure;
}

bool read_file(command_context& context, const std::string& path, std::string& data) {
    read_status status = read_whole_file(path, data);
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
    if (!status.ok()) return fail(context, args[1], status.reason);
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

struct option_entry {
    std::string_view name;
    int (*run)(command_context&, const arguments&);
};

int help_command(command_context& context, const arguments& args) {
    if (!args.empty()) return usage_error(context, "--help takes no arguments");
    context.out << help_text;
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
};

}  // namespace

int run_command_line(int argc, char** argv) { return run_command_line(argc, argv, std::cout, std::cerr); }

int run_command_line(int argc, char** argv, std::ostream& out, std::ostream& err) {
    command_context context{out, err};
    arguments args(argv + std::min(argc, 1), argv + argc);
    if (args.empty() || args[0].rfind("--", 0) != 0) {
        err << "eep: the screen program is not available yet; see eep --help\n";
        return exit_failure;
    }
    for (const option_entry& option : options) {
        if (args[0] == option.name) return option.run(context, arguments(args.begin() + 1, args.end()));
    }
    return usage_error(context, "unknown option " + args[0]);
}

}  // namespace eep
