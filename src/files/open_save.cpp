#include "files/open_save.h"

#include <algorithm>
#include <optional>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "cua/window.h"
#include "platform/dos_fs.h"
#include "platform/text.h"
#include "stdpanel/confirm.h"
#include "stdpanel/error.h"
#include "stdpanel/file_panel.h"
#include "tables/channel_table.h"

namespace eep {

std::string filespec = "*.*";
history_handle filename_history;

namespace {

constexpr const char* module = "FILE";
constexpr const char* cannot_open_file = "File Not Found or Cannot Open File";
constexpr const char* overwrite_question = "File Exists.  Overwrite?";
constexpr const char* field_help_line = " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";
constexpr std::size_t panel_width = 68;  // the widest message the error panel shows

int ask_when_unsaved() {
    if (is_saved == 1) return 1;
    return confirmation_panel(8, "Channel Table Not Saved.  Are You Sure?") == 1 ? 1 : 0;
}
void nothing_to_repaint() {}

int (*are_you_sure_hook)() = ask_when_unsaved;
void (*after_open_hook)() = nothing_to_repaint;

// Row 24 shows the field keys while the file panel is open and gets its
// old contents back afterwards.
class field_help {
public:
    field_help() : cells_(get_screen(24, 0, 1, screen_columns)) {
        put_area(24, 0, 1, screen_columns, 3, ' ', color_data.menu_text_color);
        put_text(24, 0, field_help_line, color_data.menu_text_color, color_data.menu_bold_color);
    }
    ~field_help() { restore(); }
    field_help(const field_help&) = delete;
    field_help& operator=(const field_help&) = delete;

    void restore() {
        if (cells_ == nullptr) return;
        put_screen(cells_, 24, 0, 1, screen_columns);
        free_screen(cells_);
        cells_ = nullptr;
    }

private:
    screen_element* cells_;
};

// The host file the current table file is tied to: where the last Open or
// Save found it, so that a later Save writes exactly that file whatever
// came or went in its folder since. It holds while `filename` is the name
// it was found by.
struct tied_file {
    std::string name;
    dos_file file;
};
tied_file current_file;

void tie(const std::string& name, dos_file file) { current_file = {name, std::move(file)}; }

// The panel on working copies; they reach the globals only when the
// command succeeds. The name is found as typed (an exact name first) and
// held in upper case.
struct choice {
    key_code key = key::enter;
    std::string typed;
    std::string name;
    std::string spec;
};

choice choose_file(const char* title) {
    choice chosen{key::enter, filename, filename, filespec};
    field_help help;
    chosen.key = file_panel(title, 1, chosen.typed, chosen.spec, &filename_history, 0, nullptr);
    chosen.name = upper_case(chosen.typed);
    return chosen;
}

bool may_overwrite(const dos_file& target) {
    const std::optional<int> attributes = dos_file_attributes(target);
    if (!attributes || (*attributes & fa_direc) != 0) return true;
    return confirmation_panel(8, overwrite_question) == 1;
}

void reset_tables() {
    new_channel_list();
    new_call_list();
    new_band_list();
}

// Writes the tables through the safe writer: the old file stays whole
// unless every byte reached the disk. True when written.
bool write_tables(const dos_file& target) {
    const save_outcome saved = dos_write_file(target, format_table_file());
    if (saved.ok()) {
        is_saved = 1;
        return true;
    }
    error_panel(save_failure_message(saved));
    if (!saved.rescue_copy.empty()) {
        const std::string lead = "Old Contents Kept In ";
        error_panel(lead + shortened_at_start(saved.rescue_copy, panel_width - lead.size()));
    }
    return false;
}

// Reads the tables from the named file; false when it could not be opened
// or is faulty, with the message shown and the tables blank.
bool read_tables(const std::string& name, dos_file& found) {
    std::string contents;
    if (static_cast<int>(name.size()) > file_text_size || dos_locate_input(name, found) != 0 ||
        !dos_read_file(found, contents).ok()) {
        error_panel(cannot_open_file);
        return false;
    }
    const std::string diagnostic = read_table_file(contents);
    if (diagnostic.empty()) return true;
    error_panel(diagnostic);
    return false;
}

void open(std::string_view file) {
    if (are_you_sure_hook() == 0) return;
    choice chosen;
    if (file.empty()) {
        chosen = choose_file("OPEN FILE");
    } else {
        // A name from the command line may be a host path; the title shows
        // it in DOS form, as the file panel would have given it.
        chosen = {key::enter, std::string(file), dos_path_name(file), filespec};
    }
    if (chosen.key == key::esc) return;

    reset_tables();
    dos_file found;
    if (!read_tables(chosen.typed, found)) return;
    filename = std::move(chosen.name);
    filespec = std::move(chosen.spec);
    tie(filename, std::move(found));
    update_title();
    after_open_hook();
}

void save() {
    dos_file target;
    if (current_file.name == filename) {
        target = current_file.file;
    } else if (dos_locate_output(filename, target) != 0) {
        error_panel(cannot_open_for_output);
        return;
    }
    if (!may_overwrite(target)) return;
    if (write_tables(target)) tie(filename, std::move(target));
}

// The target is tried for writing without touching it; only the safe
// writer ever makes or replaces it, and the new name is taken only once the
// tables are written.
void save_as() {
    choice chosen = choose_file("SAVE FILE AS");
    if (chosen.key == key::esc) return;
    dos_file target;
    const int located = dos_locate_output(chosen.typed, target);
    if (located == 0 && !may_overwrite(target)) return;
    if (located != 0 || dos_test_output(target) != 0) {
        error_panel(cannot_open_for_output);
        return;
    }
    if (!write_tables(target)) return;
    filename = std::move(chosen.name);
    filespec = std::move(chosen.spec);
    tie(filename, std::move(target));
    update_title();
}

}  // namespace

void set_open_save_hooks(int (*are_you_sure)(), void (*after_open)()) {
    are_you_sure_hook = are_you_sure != nullptr ? are_you_sure : ask_when_unsaved;
    after_open_hook = after_open != nullptr ? after_open : nothing_to_repaint;
}

// The commands copy names about; running out of memory there is fatal.
void open_file(std::string_view file) {
    memory_guarded(library_banner, module, __LINE__, [&] { open(file); });
}

void save_file() { memory_guarded(library_banner, module, __LINE__, save); }

void saveas_file() { memory_guarded(library_banner, module, __LINE__, save_as); }

void forget_table_file() { current_file = {}; }

void update_title() {
    put_box(1, 1, 12, 50, 3, color_data.menu_border_color);
    center_text(1, 1, 50, filename, color_data.menu_text_color, color_data.menu_text_color);
}

int is_directory(std::string_view name) {
    constexpr int every_attribute = fa_rdonly | fa_hidden | fa_system | fa_label | fa_direc | fa_arch;
    dos_find found;
    // Host names may hold '*' and '?': such a name is taken as the one entry
    // it names, the one that would be written, never as a pattern.
    const std::string_view last = name.substr(std::min(name.find_last_of("\\/:") + 1, name.size()));
    if (last.find_first_of("*?") != std::string_view::npos)
        return dos_findfirst(std::string(name) + "\\*.*", found, every_attribute) == dos_path_not_found ? 0 : 1;
    if (dos_findfirst(name, found, fa_rdonly | fa_hidden | fa_system | fa_direc | fa_arch) != dos_ok) return 0;
    return (found.attrib & fa_direc) != 0 ? 1 : 0;
}

}  // namespace eep
