/*
 * Parses eep's command-line options and runs one handler per command, picked by the options table.
 * Each handler reads its words with parse_words, resolves the input names with find_inputs, and
 * checks the output with output_allowed before doing any work. It then loads, changes and saves
 * the global channel, call and band lists, which the file, image, CSV and transfer code all read
 * and write. Handlers share a command_context holding the two streams and whether standard input
 * was already read. The result is an exit status: 0, 1, 2, or interrupted_status after an
 * interrupted transfer.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "files/channel_sheet.h"
#include "files/chirp_csv.h"
#include "files/table_file.h"
#include "platform/dos_fs.h"
#include "platform/file_identity.h"
#include "platform/file_io.h"
#include "platform/file_time.h"
#include "platform/interrupt.h"
#include "platform/port_config.h"
#include "platform/program_paths.h"
#include "platform/safe_text.h"
#include "platform/serial_devices.h"
#include "platform/serial_port.h"
#include "platform/text.h"
#include "radio/headless_transfer.h"
#include "radio/image_codec.h"
#include "radio/table_diff.h"
#include "tables/band_check.h"
#include "tables/channel_table.h"

#ifndef EEP_VERSION_TEXT
// Used only when the build defines no version text; version_command joins it to its output by
// literal concatenation, so it must stay a string literal.
#define EEP_VERSION_TEXT "1.00"
#endif

namespace eep {

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
// Wrong arguments, an input that cannot be read, and --diff's trouble.
constexpr int exit_usage = 2;
// Same value as exit_usage; returned where an input cannot be found or read, so check_command can
// take the maximum of the statuses.
constexpr int exit_trouble = 2;

// Printed after every usage error; keep it in step with the options table and the option lists
// each handler passes to parse_words.
constexpr const char* usage_text =
    "Usage: eep [FILE]\n"
    "       eep -h | --help | -V | --version\n"
    "       eep --check FILE...\n"
    "       eep --diff A B\n"
    "       eep --lint FILE\n"
    "       eep --print FILE [--html]\n"
    "       eep --to-image FILE IMG [--force]\n"
    "       eep --from-image IMG FILE [--force]\n"
    "       eep --write FILE [--verify] [--wait SECONDS] [--port DEVICE]\n"
    "                        [--trace TRACEFILE]\n"
    "       eep --read FILE [--force] [--wait SECONDS] [--port DEVICE]\n"
    "                       [--trace TRACEFILE]\n"
    "       eep --export-csv FILE OUT.csv [--force]\n"
    "       eep --import-csv IN.csv OUT [--base TABLEFILE] [--force]\n"
    "       eep --ports\n";

// help_command completes the last sentence with the read limit from file_size_limit, so this text
// must end where that sentence goes on.
constexpr const char* help_text =
    "EEPROM Programmer Software for the QM-358, for EEPROM Writer PGM-6.\n"
    "\n"
    "  eep [FILE]                  the screen program; FILE is a table file to open\n"
    "  eep --check FILE...         read each FILE as a table file; print OK or the\n"
    "                              first fault\n"
    "  eep --diff A B              print the rows that differ between A and B, each\n"
    "                              a table file or a memory image, as the radio\n"
    "                              holds them: \"channel 012: OLD -> NEW\"\n"
    "  eep --lint FILE             warn before a write: a channel that sends outside\n"
    "                              every send range, a range whose low edge is above\n"
    "                              its high edge, two channels with the same\n"
    "                              frequencies and mode, receive and send more than\n"
    "                              1 MHz apart; one line each, exit 1 if any\n"
    "  eep --print FILE [--html]   a channel sheet to print: the call channel, the\n"
    "                              send ranges and the channels in use, titled with\n"
    "                              the file's name and when it was saved; 80 columns\n"
    "                              of text, or with --html one A4 or Letter page\n"
    "  eep --to-image FILE IMG     write the radio's 2048-byte memory image of FILE\n"
    "                              to IMG\n"
    "  eep --from-image IMG FILE   write the tables held in the memory image IMG to\n"
    "                              FILE\n"
    "  eep --write FILE            write the tables of FILE to the radio\n"
    "      --verify                then read them back (press the radio's PTT) and\n"
    "                              compare; exit 1 when the radio differs\n"
    "  eep --read FILE             read the radio (press its PTT) into the table\n"
    "                              file FILE\n"
    "      --port DEVICE           COM1, COM2 or a device path such as /dev/ttyUSB0;\n"
    "                              without it the port chosen in the program\n"
    "                              (EEP.CFG), else COM1\n"
    "      --wait SECONDS          give up when the radio sends no page for SECONDS\n"
    "                              (default 120; 0: no limit)\n"
    "      --trace TRACEFILE       append every byte sent and received to TRACEFILE\n"
    "                              (as EEP_TRACE=TRACEFILE does for every transfer)\n"
    "  eep --export-csv FILE OUT.csv\n"
    "                              write the memory channels of FILE as CHIRP CSV\n"
    "  eep --import-csv IN.csv OUT [--base TABLEFILE] [--force]\n"
    "                              make the table file OUT from the channels of the\n"
    "                              CHIRP CSV file IN.csv; the call channel, the send\n"
    "                              ranges and the channels IN.csv does not name come\n"
    "                              from TABLEFILE, else they are blank\n"
    "  eep --ports                 list the serial devices found, the devices of\n"
    "                              COM1 and COM2 and where they come from, and the\n"
    "                              folders of the settings, backups and rescues\n"
    "  eep -h, --help              show this text\n"
    "  eep -V, --version           show the version\n"
    "\n"
    "An existing file is replaced only with --force, and never a file the command\n"
    "reads by one of another kind (a table file may replace its --base).\n"
    "A file to read is found as in the program: the exact name, else the one name\n"
    "that matches ignoring case; - is standard input. Only regular files of at\n";

// help_command prints it after the completed help text and before the list of files.
constexpr const char* exit_status_text =
    "Exit status: 0 success, 1 the work failed (--diff: the tables differ;\n"
    "--lint: warnings), 2 wrong arguments or a file that cannot be read (--lint:\n"
    "also a table file with a fault), 130 interrupted.\n";

using arguments = std::vector<std::string>;

// The four-argument run_command_line fills it with the streams it is given, so results and
// messages can go to any stream and not only to the console.
struct command_context {
    std::ostream& out;
    std::ostream& err;
    // read_input sets it on the first read of "-" and refuses any later one, because standard
    // input can be consumed once: "--diff - -" reports the second name instead of reading empty
    // data.
    bool input_taken = false;  // standard input was read already
};

// The name that stands for standard input among the files to read.
constexpr std::string_view standard_input_name = "-";

// The problem text may hold the user's own words, so it is filtered; it returns exit_usage so a
// handler can return the call directly.
int usage_error(command_context& context, std::string_view problem) {
    context.err << "eep: " << printable_on_terminal(problem) << "\n" << usage_text;
    return exit_usage;
}

// "eep: NAME: message", the way Unix tools name the file at fault. Names and
// messages may come from outside: no control bytes reach the terminal.
void say(command_context& context, const std::string& name, std::string_view message) {
    context.err << "eep: " << printable_on_terminal(name) << ": " << printable_on_terminal(message) << "\n";
}

// Reports and yields exit_failure; callers that need exit_trouble use say and return that instead.
int fail(command_context& context, const std::string& name, std::string_view reason) {
    say(context, name, reason);
    return exit_failure;
}

// --- Files ------------------------------------------------------------------

enum class file_kind { table, image, csv };

// Wording for output_allowed's refusal, e.g. "a table file is never replaced by a memory image".
std::string kind_name(file_kind kind) {
    switch (kind) {
    case file_kind::table: return "a table file";
    case file_kind::image: return "a memory image";
    case file_kind::csv: return "a CSV file";
    }
    return "a file";
}

// A file a command reads: as the user named it (messages say it so) and
// where that leads.
struct input_file {
    // The name as typed; every message about the file uses it.
    std::string given;
    // The path actually opened, filled by resolve_input; "-" stays "-" for standard input.
    std::string host;
    // Only output_allowed uses it: an input may be replaced by an output of the same kind only.
    file_kind kind = file_kind::table;
};

// Where an input name leads: the path exactly as given when something has
// that name, else the entry each part of the path names ignoring case, as
// the screen program finds files. The problem in words, or empty; a name
// that leads nowhere is left as given, for the reader's own reason.
std::string resolve_input(input_file& file) {
    // host starts as given, so every return below leaves a usable path even when nothing was
    // found.
    file.host = file.given;
    // Standard input and an exact existing name need no search: an exact match always wins over
    // one that ignores case.
    if (file.given == standard_input_name || name_taken(file.given)) return "";
    dos_file found;
    const int result = dos_locate_input(file.given, found);
    // Zero means one entry matched; its path on disk replaces the name as given.
    if (result == 0) {
        file.host = found.host;
    } else if (result == EINVAL && file.given.find_first_of("*?") == std::string::npos) {
        return "several files match this name ignoring case, none exactly";
    }
    return "";
}

// Finds every input; the first that cannot be found is reported.
bool find_inputs(command_context& context, std::vector<input_file>& files) {
    // Stops at the first problem so only one message is printed; files before it keep their
    // resolved host.
    for (input_file& file : files) {
        const std::string problem = resolve_input(file);
        if (!problem.empty()) {
            say(context, file.given, problem);
            return false;
        }
    }
    return true;
}

// Reads an input, or standard input for "-".
bool read_input(command_context& context, const input_file& file, std::string& data) {
    outcome read;
    // Compares host, not given; resolve_input leaves "-" unchanged, so the two agree.
    if (file.host == standard_input_name) {
        read = context.input_taken ? outcome::failure("standard input was read already") : read_standard_input(data);
        // Set even when the read fails, so a later "-" is refused rather than tried again.
        context.input_taken = true;
    } else {
        read = read_whole_file(file.host, data);
    }
    // The reader's reason follows the name as typed.
    if (!read.ok()) say(context, file.given, read.reason());
    return read.ok();
}

std::optional<file_identity> identity_of_input(const input_file& file) {
    // Giving standard input an identity lets output_allowed notice an output that is the very file
    // redirected into it.
    return file.host == standard_input_name ? identity_of_standard_input() : identity_of(file.host);
}

// An output is the host path exactly as given. It replaces an existing file
// only with --force, and never one of the command's inputs, under whatever
// name, with a file of another kind: that input would be lost for good.
bool output_allowed(command_context& context, const std::string& output, file_kind kind,
                    const std::vector<input_file>& inputs, bool force) {
    // Only an existing output has an identity; a new path skips the input check and goes straight
    // to the --force test.
    if (const std::optional<file_identity> target = identity_of(output)) {
        for (const input_file& input : inputs) {
            // Inputs of the same kind are skipped, so --import-csv may replace its --base table
            // file; an input that is another file is skipped too.
            if (input.kind == kind || identity_of_input(input) != target) continue;
            const std::string which = input.host == standard_input_name ? "standard input" : "the input " + input.given;
            fail(context, output, "is " + which + " itself; " + kind_name(input.kind) + " is never replaced by " +
                                      kind_name(kind));
            return false;
        }
    }
    // The test is on the path exactly as given, not on a name found ignoring case.
    if (!force && name_taken(output)) {
        fail(context, output, "already exists; give --force to replace it");
        return false;
    }
    return true;
}

// Reads a table file into the tables: exit_ok, exit_failure with the
// reader's message after the file's name, or exit_trouble when it cannot be
// read.
int load_tables(command_context& context, const input_file& file) {
    std::string contents;
    // read_table_file below fills the global tables; an empty diagnostic means success.
    if (!read_input(context, file, contents)) return exit_trouble;
    const std::string diagnostic = read_table_file(contents);
    if (diagnostic.empty()) return exit_ok;
    return fail(context, file.given, diagnostic);
}

int save_tables(command_context& context, const std::string& path) {
    // Writes the global tables; the message joins a general sentence and the detail in
    // parentheses.
    const save_outcome saved = save_table_file(path);
    if (saved.ok()) return exit_ok;
    return fail(context, path, std::string(save_failure_message(saved)) + " (" + saved.explained() + ")");
}

int save_bytes(command_context& context, const std::string& path, std::string_view data) {
    // Raw bytes, as for images and CSV; on failure only the explanation follows the path.
    const save_outcome saved = write_file_safely(path, data);
    return saved.ok() ? exit_ok : fail(context, path, saved.explained());
}

// --- Arguments ----------------------------------------------------------------

// The words after a command: its files and the options it takes, in any
// order.
struct command_words {
    std::vector<std::string> files;
    bool force = false;
    bool verify = false;
    bool html = false;
    std::string port;   // empty: the port of "EEP.CFG"
    std::string trace;  // empty: EEP_TRACE
    std::string base;   // empty: no base
    // Empty means no --wait was given; the transfer commands then use default_wait.
    std::optional<wait_time> wait;
};

// "COM1" or "COM2" in any case, a device path, or a usage problem for any
// other COMn, which would otherwise be opened as a file of that name.
std::string check_port(const std::string& port) {
    // Worked example: "COM3" is long enough, "3" is all digits, it starts with COM and is neither
    // 1 nor 2, so it gets the problem; "COMX" and "ABC5" fail a test and are taken as device
    // paths, and "com1" is accepted.
    if (port.size() < 4 || !all_digits(port.substr(3))) return "";
    const std::string number = port.substr(3);
    if (!begins_ignoring_case(port, "COM") || number == "1" || number == "2") return "";
    return "--port " + port + ": use COM1, COM2 or a device path";
}

// The problem in words, or empty. `takes` lists the options the command
// accepts.
std::string parse_words(std::string_view command, const arguments& args, std::initializer_list<std::string_view> takes,
                        command_words& words) {
    // Only the options this command lists pass; one that another command takes is still rejected
    // here.
    auto accepted = [&takes](std::string_view option) {
        return std::find(takes.begin(), takes.end(), option) != takes.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A bare "--" or "-" is not an option but a file name, and "-" later means standard input.
        const bool is_option = word.size() > 2 && word.starts_with("--");
        if (!is_option) {
            words.files.push_back(word);
            continue;
        }
        // E.g. "--check a --force" gives "unexpected argument --force after --check".
        if (!accepted(word)) return "unexpected argument " + word + " after " + std::string(command);
        if (word == "--force") {
            words.force = true;
            continue;
        }
        if (word == "--verify") {
            words.verify = true;
            continue;
        }
        if (word == "--html") {
            words.html = true;
            continue;
        }
        // Advances past the value even when it is missing; an empty next word counts as missing,
        // and every option below then returns a problem.
        const bool has_value = ++i < args.size() && !args[i].empty();
        if (word == "--port") {
            if (!has_value) return "--port needs a device";
            words.port = args[i];
            // Checked at once, so a bad COMn is a usage error before any file is touched.
            if (std::string problem = check_port(words.port); !problem.empty()) return problem;
        } else if (word == "--trace") {
            if (!has_value) return "--trace needs a file";
            words.trace = args[i];
        } else if (word == "--base") {
            if (!has_value) return "--base needs a table file";
            words.base = args[i];
        } else if (word == "--wait") {
            const std::string value = has_value ? args[i] : "";
            // Nine digits at most: over 31 years, and no overflow.
            if (value.empty() || value.size() > 9 || !all_digits(value))
                return "--wait takes whole seconds, 0 for no limit";
            // Cannot throw: the value is one to nine digits, well inside long long.
            words.wait = wait_time(std::stoll(value));
        }
    }
    return "";
}

// --- Table files and images -------------------------------------------------

int check_command(command_context& context, const arguments& args) {
    command_words words;
    // An empty list of options, so any "--" word is a usage error.
    std::string problem = parse_words("--check", args, {}, words);
    if (problem.empty() && words.files.empty()) problem = "--check takes one or more table files";
    if (!problem.empty()) return usage_error(context, problem);
    // The worst status over all files: OK, faulty and unreadable files give 0, 1 and 2, and the
    // exit is 2; every file is still checked.
    int worst = exit_ok;
    for (const std::string& name : words.files) {
        // Each file is resolved on its own, so one missing name does not stop the others.
        std::vector<input_file> file{{name, name, file_kind::table}};
        // A name that cannot be found counts as trouble, like a file that cannot be read.
        int status = find_inputs(context, file) ? load_tables(context, file[0]) : exit_trouble;
        if (status == exit_ok) {
            // One file: just OK, as a script tests it; several: which.
            context.out << (words.files.size() == 1 ? "" : printable_on_terminal(name) + ": ") << "OK\n";
        }
        worst = std::max(worst, status);
    }
    return worst;
}

int to_image_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--to-image", args, {"--force"}, words);
    if (problem.empty() && words.files.size() != 2) problem = "--to-image takes a table file and an image file";
    if (!problem.empty()) return usage_error(context, problem);
    // host is left empty here; find_inputs fills it.
    std::vector<input_file> inputs{{words.files[0], "", file_kind::table}};
    if (!find_inputs(context, inputs)) return exit_trouble;
    // The output is refused before the input is loaded, so nothing is read for a command that
    // cannot finish.
    if (!output_allowed(context, words.files[1], file_kind::image, inputs, words.force)) return exit_failure;
    if (int status = load_tables(context, inputs[0]); status != exit_ok) return status;
    // Encodes the global tables that load_tables just filled.
    const memory_image image = encode_image();
    return save_bytes(context, words.files[1],
                      std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

bool as_image(const std::string& contents, memory_image& image) {
    // Only the size marks an image: any data of exactly image_size bytes is taken.
    if (contents.size() != image_size) return false;
    std::copy(contents.begin(), contents.end(), image.begin());
    return true;
}

int from_image_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--from-image", args, {"--force"}, words);
    if (problem.empty() && words.files.size() != 2) problem = "--from-image takes an image file and a table file";
    if (!problem.empty()) return usage_error(context, problem);
    std::vector<input_file> inputs{{words.files[0], "", file_kind::image}};
    if (!find_inputs(context, inputs)) return exit_trouble;
    if (!output_allowed(context, words.files[1], file_kind::table, inputs, words.force)) return exit_failure;
    std::string contents;
    if (!read_input(context, inputs[0], contents)) return exit_trouble;
    memory_image image{};
    if (!as_image(contents, image)) {
        return fail(context, inputs[0].given,
                    "not a memory image: " + std::to_string(contents.size()) + " bytes, expected " +
                        std::to_string(image_size));
    }
    // The tables are reset first, so decode_image starts from empty tables rather than whatever
    // they held.
    new_channel_list();
    new_call_list();
    new_band_list();
    decode_image(image);
    return save_tables(context, words.files[1]);
}

// The rows of a table file or an image, told apart by content, as the radio
// holds them: a table file is encoded and decoded first. False when the
// file is trouble, which is reported.
bool radio_rows(command_context& context, const input_file& file, table_rows& rows) {
    std::string contents;
    if (!read_input(context, file, contents)) return false;
    // A table file is told by its leading text; anything else must be exactly an image.
    if (contents.starts_with("QM-358")) {
        const std::string diagnostic = read_table_file(contents);
        if (!diagnostic.empty()) say(context, file.given, diagnostic);
        // radio_view gives the rows as the radio would hold them, so a table file and an image are
        // compared like with like.
        if (diagnostic.empty()) rows = radio_view();
        return diagnostic.empty();
    }
    memory_image image{};
    if (!as_image(contents, image)) {
        say(context, file.given,
            "neither a table file nor a memory image of " + std::to_string(image_size) + " bytes");
        return false;
    }
    rows = rows_of_image(image);
    return true;
}

// Like diff(1): 0 the same, 1 different, 2 trouble.
int diff_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--diff", args, {}, words);
    if (problem.empty() && words.files.size() != 2) problem = "--diff takes two files, each a table file or an image";
    if (!problem.empty()) return usage_error(context, problem);
    // Both are marked as table files, but the kind matters only to output_allowed, which --diff
    // never calls.
    std::vector<input_file> inputs{{words.files[0], "", file_kind::table}, {words.files[1], "", file_kind::table}};
    if (!find_inputs(context, inputs)) return exit_trouble;
    table_rows old_rows, new_rows;
    // The second file is not read when the first is trouble.
    if (!radio_rows(context, inputs[0], old_rows) || !radio_rows(context, inputs[1], new_rows)) return exit_trouble;
    const std::vector<std::string> lines = row_differences(old_rows, new_rows);
    for (const std::string& line : lines) context.out << line << "\n";
    // Any printed line makes the exit 1, as diff(1) does.
    return lines.empty() ? exit_ok : exit_failure;
}

// --- Sheet and band-plan check ------------------------------------------

// The date on a sheet is when its file was last saved: the sheet stands for
// that file, whenever it is printed. Only a pipe, which has no such date,
// gets the time of printing.
std::string sheet_date(const input_file& file) {
    // Standard input is checked through its own call, so a redirected file still gives its saved
    // time.
    const std::optional<std::int64_t> saved = file.host == standard_input_name
                                                  ? standard_input_modification_time()
                                                  : modification_time(file.host);
    // Both branches format through local_date_time; the word before the date tells which time it
    // is.
    return saved ? "saved " + local_date_time(*saved) : "printed " + local_date_time(time_now());
}

// The path as given, with the file's own name as it is on disk: "hf.txt"
// that found HF.TXT is titled HF.TXT, not with the whole path found.
std::string sheet_name(const input_file& file) {
    if (file.host == standard_input_name) return "standard input";
    // Worked example: given "plans/hf.txt" found as "plans/HF.TXT" gives "plans/" plus "HF.TXT"; a
    // given name with no folder gives just "HF.TXT".
    const std::size_t folder_end = file.given.find_last_of("/\\");
    const std::size_t name_start = file.host.rfind('/');
    return (folder_end == std::string::npos ? "" : file.given.substr(0, folder_end + 1)) +
           file.host.substr(name_start == std::string::npos ? 0 : name_start + 1);
}

int print_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--print", args, {"--html"}, words);
    if (problem.empty() && words.files.size() != 1) problem = "--print takes a table file";
    if (!problem.empty()) return usage_error(context, problem);
    std::vector<input_file> inputs{{words.files[0], "", file_kind::table}};
    if (!find_inputs(context, inputs)) return exit_trouble;
    if (int status = load_tables(context, inputs[0]); status != exit_ok) return status;
    const input_file& file = inputs[0];
    const sheet_title title{sheet_name(file), sheet_date(file)};
    // The sheet reads the global lists that load_tables filled.
    const sheet_tables tables{call_list, band_list, channel_list};
    context.out << (words.html ? channel_sheet_html(title, tables) : channel_sheet_text(title, tables));
    return exit_ok;
}

// Like --diff: 0 clean, 1 warnings, 2 trouble, a faulty table file included.
int lint_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--lint", args, {}, words);
    if (problem.empty() && words.files.size() != 1) problem = "--lint takes a table file";
    if (!problem.empty()) return usage_error(context, problem);
    std::vector<input_file> inputs{{words.files[0], "", file_kind::table}};
    // A table file with a fault gives exit_trouble here, not exit_failure, so 1 means warnings
    // only.
    if (!find_inputs(context, inputs) || load_tables(context, inputs[0]) != exit_ok) return exit_trouble;
    const std::vector<std::string> lines = band_plan_warnings(call_list, band_list, channel_list);
    // Warning text is filtered before it reaches the terminal.
    for (const std::string& line : lines) context.out << printable_on_terminal(line) << "\n";
    return lines.empty() ? exit_ok : exit_failure;
}

// --- Headless transfers -------------------------------------------------

constexpr wait_time default_wait{120};

port_choice transfer_port(const command_words& words) {
    // An explicit --port wins; otherwise the port in EEP.CFG, and port 1 when the file cannot be
    // read.
    if (!words.port.empty()) return port_choice_from_argument(words.port);
    std::string text;
    int port = 1;
    // The current port goes in as the fallback, so a setting the config lacks leaves 1.
    if (read_whole_file(default_dir("EEP.CFG"), text).ok()) port = com_port_from_config(text, port);
    return com_port_choice(port);
}

progress_style style_for(const command_context& context) {
    // A progress bar only when err is the real standard error and that is a terminal; string
    // streams and pipes get lines.
    return &context.err == &std::cerr && stderr_is_terminal() ? progress_style::bar : progress_style::lines;
}

// Reads the radio back after a write and compares it, row by row as --diff
// does, with what was written.
int verify_write(command_context& context, const command_words& words, const input_file& file,
                 const table_rows& written) {
    context.err << "Reading the radio back to verify the write.\n" << std::flush;
    std::string backup;
    // The read fills the global tables that current_rows reads; written was taken before the
    // write, so the file as sent is compared with the radio as read back.
    const transfer_end read = headless_read(transfer_port(words), context.err, style_for(context), backup,
                                            words.trace, words.wait.value_or(default_wait));
    if (read == transfer_end::interrupted) {
        context.err << "eep: interrupted while reading the radio back: the write went through but is not verified\n";
        return interrupted_status;
    }
    // A failed read reports that the write itself went through.
    if (read == transfer_end::failed) return fail(context, file.given, "written, but not verified");
    // written goes first, so each line reads "as written -> as read back".
    const std::vector<std::string> lines = row_differences(written, current_rows());
    if (lines.empty()) {
        context.err << "Verified: the radio holds what was written.\n";
        return exit_ok;
    }
    say(context, file.given,
        "the radio does not hold what was written (" + std::to_string(lines.size()) +
            (lines.size() == 1 ? " row differs" : " rows differ") + ": as written -> as read back)");
    for (const std::string& line : lines) context.err << line << "\n";
    return exit_failure;
}

int write_command(command_context& context, const arguments& args) {
    command_words words;
    // No --force: --write produces no file.
    std::string problem = parse_words("--write", args, {"--port", "--trace", "--verify", "--wait"}, words);
    if (problem.empty() && words.files.size() != 1) problem = "--write takes a table file";
    // --wait limits only reading, so without --verify it is a usage error.
    if (problem.empty() && words.wait && !words.verify) problem = "--wait goes with --read or --write --verify";
    if (!problem.empty()) return usage_error(context, problem);
    std::vector<input_file> inputs{{words.files[0], "", file_kind::table}};
    if (!find_inputs(context, inputs)) return exit_trouble;
    // A trace is appended to: lines of bytes after the last channel would
    // spoil the table file.
    if (!words.trace.empty() && identity_of(words.trace) &&
        identity_of(words.trace) == identity_of_input(inputs[0])) {
        return fail(context, words.trace, "is the input " + inputs[0].given + " itself; a trace is never added to it");
    }
    if (int status = load_tables(context, inputs[0]); status != exit_ok) return status;
    // Taken before the transfer, for verify_write.
    const table_rows written = radio_view();
    // Ctrl-C now leaves the radio with part of an image: it is caught, and
    // said.
    interrupt_catcher catcher;
    const transfer_end end = headless_write(transfer_port(words), context.err, style_for(context), words.trace);
    if (end == transfer_end::interrupted) return interrupted_status;
    if (end == transfer_end::failed) return exit_failure;
    // Without --verify a finished write is success.
    return words.verify ? verify_write(context, words, inputs[0], written) : exit_ok;
}

// The file is checked before the radio is asked, so that nobody presses
// PTT for a read that cannot be kept; it is written only after all 128
// pages arrived.
int read_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--read", args, {"--port", "--trace", "--force", "--wait"}, words);
    if (problem.empty() && words.files.size() != 1) problem = "--read takes a table file";
    if (!problem.empty()) return usage_error(context, problem);
    const std::string& file = words.files[0];
    // No inputs, so only the --force rule applies; this runs before the radio is asked for
    // anything.
    if (!output_allowed(context, file, file_kind::table, {}, words.force)) return exit_failure;
    std::string backup;
    if (headless_read(transfer_port(words), context.err, style_for(context), backup, words.trace,
                      words.wait.value_or(default_wait)) != transfer_end::done) {
        return exit_failure;
    }
    // Saves the tables the read just filled.
    if (save_tables(context, file) == exit_ok) return exit_ok;
    // headless_read names in backup where it kept the image; an empty name means nothing was kept.
    if (!backup.empty()) {
        context.err << "eep: the image read is kept in " << printable_on_terminal(backup)
                    << "; eep --from-image turns it into a table file\n";
    }
    return exit_failure;
}

// --- CHIRP CSV ------------------------------------------------------------

int export_csv_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--export-csv", args, {"--force"}, words);
    if (problem.empty() && words.files.size() != 2) problem = "--export-csv takes a table file and a CSV file";
    if (!problem.empty()) return usage_error(context, problem);
    std::vector<input_file> inputs{{words.files[0], "", file_kind::table}};
    if (!find_inputs(context, inputs)) return exit_trouble;
    if (!output_allowed(context, words.files[1], file_kind::csv, inputs, words.force)) return exit_failure;
    if (int status = load_tables(context, inputs[0]); status != exit_ok) return status;
    // The CSV is written before export_left_out is asked; a note about rows left out does not
    // change the exit status.
    if (int status = save_bytes(context, words.files[1], export_chirp_csv()); status != exit_ok) return status;
    const std::string left_out = export_left_out();
    if (!left_out.empty()) say(context, inputs[0].given, left_out);
    return exit_ok;
}

// Each message as "IN.csv:LINE: text", the way compilers report, so that
// editors can jump to the line.
void report(command_context& context, const std::string& csv, const std::vector<csv_message>& messages,
            std::string_view kind) {
    for (const csv_message& message : messages) {
        // kind is "" for faults and "note: " for notes, so both share one format.
        context.err << printable_on_terminal(csv) << ":" << message.line << ": " << kind
                    << printable_on_terminal(message.text) << "\n";
    }
}

int import_csv_command(command_context& context, const arguments& args) {
    command_words words;
    std::string problem = parse_words("--import-csv", args, {"--base", "--force"}, words);
    if (problem.empty() && words.files.size() != 2) problem = "--import-csv takes a CSV file and a table file";
    if (!problem.empty()) return usage_error(context, problem);
    const std::string& out = words.files[1];
    std::vector<input_file> inputs{{words.files[0], "", file_kind::csv}};
    // The base becomes inputs[1]; load_tables reads it only in the branch where a base was given.
    if (!words.base.empty()) inputs.push_back({words.base, "", file_kind::table});
    if (!find_inputs(context, inputs)) return exit_trouble;
    // The output may be the base itself, as both are table files, but replacing it still needs
    // --force.
    if (!output_allowed(context, out, file_kind::table, inputs, words.force)) return exit_failure;
    std::string text;
    if (!read_input(context, inputs[0], text)) return exit_trouble;
    const chirp_csv_import import = read_chirp_csv(text);
    // Every fault is printed before one closing line, and out is never written.
    if (!import.ok()) {
        report(context, inputs[0].given, import.faults, "");
        return fail(context, inputs[0].given, "not imported; " + out + " not written");
    }
    // Without a base the tables start blank, so channels the CSV does not name are empty.
    if (words.base.empty()) {
        new_channel_list();
        new_call_list();
        new_band_list();
    } else if (int status = load_tables(context, inputs[1]); status != exit_ok) {
        return status;
    }
    // Applied after the tables are set up, so the CSV's channels override the base's and the
    // base's other rows stay.
    apply_chirp_csv(import);
    if (int status = save_tables(context, out); status != exit_ok) return status;
    // Notes come only after a successful save.
    report(context, inputs[0].given, import.notes, "note: ");
    if (!import.has_power) {
        say(context, inputs[0].given,
            words.base.empty() ? "no Power column: every channel is HIGH"
                               : "no Power column: each channel keeps the power it has in " + words.base +
                                     ", HIGH where it is blank there");
    }
    return exit_ok;
}

// name is matched exactly against the first argument, and run gets the words after it.
struct option_entry {
    std::string_view name;
    int (*run)(command_context&, const arguments&);
};

// --- Serial ports ---------------------------------------------------------

constexpr std::size_t output_width = 80;

// "  label  value" on one line when it fits, else the value on a line of
// its own below the label. Values are outside text: no control bytes.
void show_row(std::ostream& out, std::string_view label, std::size_t label_width, const std::string& value) {
    // Filtered first, so the width test counts the characters that will really be printed.
    const std::string shown = printable_on_terminal(value);
    std::string lead = "  " + std::string(label);
    // Worked example: label "COM1" with width 6 gives the eight characters "  COM1  ", so a value
    // of up to 72 characters stays on the same line.
    lead.resize(2 + std::max(label_width, label.size()), ' ');
    if (lead.size() + shown.size() <= output_width) {
        out << lead << shown << "\n";
    } else {
        out << "  " << label << "\n    " << shown << "\n";
    }
}

// "FTDI FT232R USB UART, serial A50285BI (ftdi_sio)", or the driver.
std::string device_text(const serial_device_info& device) {
    // Devices that are not USB show only their driver, or "serial port" without one.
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
        // Ports with no hardware are gathered and summed up in one line instead of listed.
        if (device.no_hardware) {
            empty_ports.push_back(&device);
            continue;
        }
        std::string name = device.name;
        // Padded to at least nine characters and always one space more: a 7-character name becomes
        // 9, a 10-character one 11; the second line indents by that width so the stable path sits
        // under the text.
        name.resize(std::max(name.size() + 1, name_width), ' ');
        out << "  " << printable_on_terminal(cut_to(name + device_text(device), output_width - 2)) << "\n"
            << "  " << std::string(name.size(), ' ') << printable_on_terminal(device.stable_path()) << "\n";
    }
    // "none found" is printed also when every device is an empty built-in port; the summary below
    // then has no "and".
    if (devices.size() == empty_ports.size()) out << "  none found\n";
    if (!empty_ports.empty()) {
        // Worked example: three empty ports named A, B and C, among others, give "and 3 built-in
        // ports with no hardware behind them (A ... C)".
        out << "  " << (devices.size() == empty_ports.size() ? "" : "and ") << empty_ports.size()
            << " built-in port" << (empty_ports.size() == 1 ? "" : "s") << " with no hardware behind "
            << (empty_ports.size() == 1 ? "it (" : "them (") << empty_ports.front()->name
            << (empty_ports.size() == 1 ? "" : " ... " + empty_ports.back()->name) << ")\n";
    }
}

// What the device of a COM port is, as far as can be told without opening
// it.
std::string device_state(const std::string& path) {
    // The checks go from cheap to specific: the path exists, it is among the listed devices, and
    // there is hardware behind it.
    if (!path_exists(path)) return "no such device";
    const std::optional<serial_device_info> device = serial_device_at(path);
    if (!device) return "not among the serial devices listed";
    if (device->no_hardware) return device->name + ", no hardware behind it";
    return device->name + ", " + (device->usb ? device->description() : device_text(*device));
}

// A device_source::builtin source leaves the switch and is called "the default".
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
        // Each port's device and where that choice came from.
        const com_device_choice choice = com_device_of(port);
        show_row(out, "COM" + std::to_string(port), 6, choice.device);
        // Indented eight and cut to 72 characters, so each line stays within 80 columns.
        out << "        " << printable_on_terminal(cut_to(source_text(choice.source, port) + "; " +
                                                            device_state(choice.device), output_width - 8))
            << "\n";
    }
}

void show_folders(std::ostream& out) {
    // An empty config folder is shown as "./", and the backup and rescue folders are shown under
    // it.
    std::string settings = config_dir();
    if (settings.empty()) settings = "./";
    out << "\nFolders:\n";
    show_row(out, "settings", 10, settings);
    show_row(out, "backups", 10, settings + "backups/");
    show_row(out, "rescue", 10, settings + "rescue/");
}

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
        // Only the help files are test-read; the settings and backups may not exist yet, which is
        // not a fault.
        const bool missing = p.must_be_readable && !read_whole_file(path, ignored).ok();
        show_row(out, p.what, 14, path + (missing ? " (cannot be read)" : ""));
    }
}

int help_command(command_context& context, const arguments& args) {
    if (!args.empty()) return usage_error(context, "--help takes no arguments");
    // Shifting by 20 turns bytes into whole MiB, rounding down: 16777216 >> 20 = 16. This
    // completes help_text's last sentence.
    context.out << help_text << "most " << (file_size_limit >> 20) << " MiB are read.\n\n" << exit_status_text;
    show_files(context.out);
    return exit_ok;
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

// run_command_line searches it in order; an option is reachable only through a row here.
constexpr option_entry options[] = {
    {"--help", help_command},
    {"--version", version_command},
    {"--check", check_command},
    {"--to-image", to_image_command},
    {"--from-image", from_image_command},
    {"--diff", diff_command},
    {"--lint", lint_command},
    {"--print", print_command},
    {"--write", write_command},
    {"--read", read_command},
    {"--export-csv", export_csv_command},
    {"--import-csv", import_csv_command},
    {"--ports", ports_command},
};

}  // namespace

int run_command_line(int argc, char** argv) {
    const int status = run_command_line(argc, argv, std::cout, std::cerr);
    // Only this console overload ends the process as interrupted; the stream overload just returns
    // the status.
    if (status == interrupted_status) end_as_interrupted();
    return status;
}

int run_command_line(int argc, char** argv, std::ostream& out, std::ostream& err) {
    command_context context{out, err};
    // Skips the program name; min(argc, 1) keeps an argc of 0 from reading past argv.
    arguments args(argv + std::min(argc, 1), argv + argc);
    // main() sends everything else to the screen program.
    if (args.empty() || args[0].size() < 2 || args[0][0] != '-') return usage_error(context, "no option given");
    // The short forms are rewritten, so the table holds long names only and "-h x" still gets
    // help's "takes no arguments".
    if (args[0] == "-h") args[0] = "--help";
    if (args[0] == "-V") args[0] = "--version";
    for (const option_entry& option : options) {
        if (args[0] == option.name) return option.run(context, arguments(args.begin() + 1, args.end()));
    }
    // A word starting with "-" that matches no row, "-x" included, is a usage error.
    return usage_error(context, "unknown option " + args[0]);
}

}  // namespace eep
