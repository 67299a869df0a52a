#include "app/rescue.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "app/main_screen.h"
#include "files/table_file.h"
#include "platform/process.h"
#include "stdpanel/confirm.h"

namespace eep {

namespace {

// Rescued tables are table files; the old contents kept by an in-place save
// share the folder under other names.
constexpr std::string_view rescue_extension = ".TXT";
// The name of the last rescue copy offered at a start.
constexpr const char* seen_file = ".seen";
constexpr std::size_t longest_name = 20;

// Memory a rescue can spend even when the heap ran out: given back just
// before the tables are formatted and written.
constexpr std::size_t reserve_size = 256 * 1024;
std::unique_ptr<char[]> reserve;

bool rescue_failed = false;

}  // namespace

void prepare_rescue() {
    if (!reserve) reserve.reset(new (std::nothrow) char[reserve_size]);
    rescue_failed = false;
    set_rescue_hook(rescue_tables);
    set_quit_note(small_terminal_note);
}

bool rescue_tables(std::string& line) {
    if (!tables_would_be_lost()) return true;
    reserve.reset();
    std::string path;
    const outcome kept = write_rescue_file(rescue_name(filename), rescue_extension, format_table_file(), path);
    rescue_failed = !kept.ok();
    line = rescue_failed ? "eep: the unsaved tables could not be kept: " + kept.reason()
                         : "eep: the unsaved tables are kept in " + path;
    return !rescue_failed;
}

const char* small_terminal_note() {
    if (!tables_would_be_lost()) return nullptr;
    return rescue_failed ? "Channel Table Not Saved: enlarge the terminal to save it."
                         : "Alt-X or Ctrl-C: Exit, keeping the unsaved tables in a rescue copy";
}

std::string rescue_name(std::string_view title) {
    const std::size_t separator = title.find_last_of("\\/:");
    std::string_view last = separator == std::string_view::npos ? title : title.substr(separator + 1);
    last = last.substr(0, last.find('.'));
    std::string name;
    for (char c : last) {
        if (name.size() == longest_name) break;
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name.empty() ? "UNTITLED" : name;
}

std::string rescue_copy_to_offer(const std::vector<folder_file>& files, std::string_view seen) {
    const folder_file* newest = nullptr;
    for (const folder_file& file : files) {
        if (!file.name.ends_with(rescue_extension) || file.name.front() == '.') continue;
        if (newest == nullptr || file.modified > newest->modified ||
            (file.modified == newest->modified && file.name > newest->name))
            newest = &file;
    }
    if (newest == nullptr || newest->name == seen) return "";
    return newest->name;
}

std::string offer_rescue_copy() {
    const std::string folder = rescue_directory();
    std::string seen;
    if (!read_whole_file(folder + seen_file, seen).ok()) seen.clear();
    const std::string name = rescue_copy_to_offer(regular_files_in(folder), seen);
    if (name.empty()) return "";
    // Marked before the question: asked once, whatever happens next.
    write_file_safely(folder + seen_file, name);
    return confirmation_panel(8, rescue_question) == 1 ? folder + name : "";
}

}  // namespace eep
