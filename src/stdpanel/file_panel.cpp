/*
 * Runs the file selection dialog. file_panel runs run_file_panel inside memory_guarded.
 * run_file_panel builds a panel_run from the caller's file name and starts it in the current
 * drive's directory, moved by that name. panel_run::run works in passes. Each pass reads the
 * directory and drive lists into a fresh pass_controls, creates the File field, both lists and the
 * buttons, and runs the focused control until a key stops the pass. The pass then either ends the
 * panel or changes directory_ and pattern_ for the next pass. Any ending key other than Esc hands
 * back the file text and pattern and adds the name to the history.
 */
#include "stdpanel/file_panel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "cua/button.h"
#include "cua/dialog.h"
#include "cua/flist.h"
#include "cua/help_hook.h"
#include "cua/string_field.h"
#include "cua/xlist.h"
#include "platform/text.h"
#include "stdpanel/error.h"

namespace eep {

namespace {

constexpr int title_limit = 29;  // what fits in the file list's top line

// Ctrl-A to Ctrl-Z: each stands for its drive.
constexpr std::array<key_code, 26> drive_keys = {
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x2308, 0x1709, 0x240A, 0x250B, 0x260C, 0x320D,
    0x310E, 0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117, 0x2D18, 0x1519, 0x2C1A};

// The fields in focus order.
constexpr int file_field = 1;
// The field numbers are also the focus values. 5 is Cancel, which button_of maps to
// pass.buttons[1].
constexpr int file_list = 2;
constexpr int dir_list = 3;
constexpr int ok_button = 4;
constexpr int help_button = 6;
constexpr int extra_button = 7;

// entry_text pads the name with spaces before the details, so the text up to the first space is
// the name.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find(' ')); }

// The part of a text after its last separator.
std::string_view last_component(std::string_view text) {
    const std::size_t slash = text.find_last_of("\\/");
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// ---- The entries ----

// Twelve-hour times: 12:30 is 12:30p, 13:05 01:05p; midnight stays 00:10a.
char hour_letter(int hour) { return hour >= 12 && hour <= 23 ? 'p' : 'a'; }
int twelve_hour(int hour) { return hour >= 13 && hour <= 23 ? hour - 12 : hour; }

// The text of an entry for a directory entry under the given name.
std::string entry_text(std::string_view name, const dos_find& found) {
    char details[96];
    std::snprintf(details, sizeof details, " %9ld  %02d-%02d-%02d %02d:%02d%c %s%s%s%s",
                  static_cast<long>(std::min<unsigned long long>(found.size, LONG_MAX)), found.month, found.day,
                  found.year % 100, twelve_hour(found.hour), found.minute, hour_letter(found.hour),
                  (found.attrib & fa_rdonly) != 0 ? "R" : "", (found.attrib & fa_hidden) != 0 ? "H" : "",
                  (found.attrib & fa_system) != 0 ? "S" : "", (found.attrib & fa_arch) != 0 ? "A" : "");
    std::string entry(name);
    // The name is padded to 12 columns so the details line up; a longer name pushes them right.
    if (entry.size() < 12) entry.resize(12, ' ');
    return entry + details;
}

// ---- The busy indicator ----

// " WORKING " over row 0, columns 69-77, while directories are read.
class busy_indicator {
public:
    // Restores the saved cells if the indicator is still showing.
    ~busy_indicator() { hide(); }
    void show() {
        // The cells are saved only on the first show. Later calls repaint over the saved area, and
        // hide puts back the original contents once.
        if (cells_ == nullptr) cells_ = get_screen(0, x, 1, width);
        put_text(0, x, " WORKING ", color_data.working_color, color_data.working_color);
    }
    void hide() {
        if (cells_ == nullptr) return;
        put_screen(cells_, 0, x, 1, width);
        free_screen(cells_);
        cells_ = nullptr;
    }

private:
    static constexpr int x = 69;
    static constexpr int width = 9;
    screen_element* cells_ = nullptr;
};

unsigned insert_state_cursor() {
    // The cursor shape follows the insert mode.
    const video_data_record& adapter = video_data[video_adapter];
    return insert_status != 0 ? adapter.insert_cursor : adapter.overwrite_cursor;
}

// ---- One run of the panel ----

// Why a field loop stopped.
enum class stop_kind { end, directory, drive, parent, file_text };

struct stop {
    stop_kind what;
    key_code key = 0;
    int drive = 0;
};

// The lists and controls of one pass.
struct pass_controls {
    std::vector<std::string> files;
    std::vector<std::string> descriptions;  // one per file: its host name and details
    std::vector<std::string> dirs;
    // These 1-based scroll and selection positions are passed by pointer to the lists, which
    // update them.
    int file_start = 1, file_selected = 1, dir_start = 1, dir_selected = 1;
    std::string summary;
    String string = nullptr;
    Flist flist = nullptr;
    Xlist xlist = nullptr;
    std::array<Button, 4> buttons{};  // OK, Cancel, Help, extra
};

class panel_run {
public:
    panel_run(int field, std::string& filename, History history, key_code extra_key, const char* extra_label)
        : field_(field), focus_(std::clamp(field, 1, extra_key != 0 ? extra_button : help_button)),
          history_(history), extra_key_(extra_key), extra_label_(extra_label), file_text_(filename) {
        file_text_ = cut_to(std::move(file_text_), file_text_size);
    }

    // The panel starts from the process's current directory, moved by the
    // caller's text.
    bool start() {
        const std::optional<std::string> here = drive_directory(static_cast<char>('A' + dos_getdisk()));
        directory_ = here.value_or("C:\\");
        pattern_ = "*.*";
        return modify_path(directory_, pattern_, file_text_) != 0;
    }

    void use_pattern(std::string_view filespec) {
        // The caller applies this only when the panel starts on the File field; otherwise the
        // pattern stays "*.*".
        pattern_ = upper_case(filespec.substr(0, filespec_size));
    }

    key_code run(std::string_view title, busy_indicator& busy) {
        const std::vector<key_code> keys = critical_keys();
        Dialog dialog = create_dialog(2, 7, 19, 64, title, keys.data(), static_cast<int>(keys.size()));
        my_setcursor(cursor_hidden);
        std::optional<key_code> ended;
        // first is true only for the first pass. Only that pass selects the typed name, and only
        // there can the caller's text stay in the File field.
        for (bool first = true; !ended; first = false) {
            pass_controls pass;
            read_lists(pass, first);
            make_controls(dialog, pass);
            // The indicator shows while lists are read and is hidden while the user works in the
            // dialog.
            busy.hide();
            my_setcursor(insert_state_cursor());
            const stop how = field_loop(pass);
            busy.show();
            if (how.what == stop_kind::end)
                ended = how.key;
            else
                go(how, pass);
            // The controls are rebuilt each pass, but the dialog stays.
            remove_controls(pass);
        }
        remove_dialog(dialog);
        return *ended;
    }

    const std::string& file_text() const { return file_text_; }
    const std::string& pattern() const { return pattern_; }

private:
    // When there is no extra key, Ctrl-Backspace fills its slot. All 26 drive keys follow.
    std::vector<key_code> critical_keys() const {
        std::vector<key_code> keys{key::enter, key::keypad_enter, key::esc,    key::f1,
                                   key::tab,   key::shift_tab,    key::alt_f,       key::alt_d,
                                   key::ctrl_backspace,           extra_key_ != 0 ? extra_key_ : key::ctrl_backspace};
        keys.insert(keys.end(), drive_keys.begin(), drive_keys.end());
        return keys;
    }

    int last_field() const { return extra_key_ != 0 ? extra_button : help_button; }

    // The lists of one pass, the first selection and the File field.
    void read_lists(pass_controls& pass, bool first) {
        // -1 means the free space is unknown, and the summary then shows "?K".
        long free_kib = -1;
        // When the directory does not exist, the file list stays empty, but the directory list
        // still holds the drives.
        if (load_dir_list(directory_, pass.dirs, drives_) != 0) {
            load_file_list(directory_ + pattern_, pass.files, &pass.descriptions);
            drop_unnameable(pass);
            const long free = disk_free(directory_[0]);
            if (free >= 0) free_kib = free / 1024;
        }
        const int count = static_cast<int>(pass.files.size());
        if (first && count > 0) select_typed_name(pass);
        pass.summary = file_summary(directory_[0], free_kib, count);
        // Except on a first pass that starts on the File field, the field is rewritten as the
        // directory plus the selected name, e.g. "C:\DATA\" + "NOTES.TXT".
        if (!first || field_ != file_field) {
            file_text_ = directory_;
            if (count > 0) file_text_ += name_of(pass.files[static_cast<std::size_t>(pass.file_selected - 1)]);
            file_text_ = cut_to(std::move(file_text_), file_text_size);
        }
    }

    // A file whose DOS name would not fit the File field beside a folder
    // this deep could only be named cut short, which names another file.
    void drop_unnameable(pass_controls& pass) const {
        // files and descriptions are compacted in step so that index i still pairs a name with its
        // description.
        const std::size_t room = static_cast<std::size_t>(file_text_size) - directory_.size();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pass.files.size(); ++i) {
            if (name_of(pass.files[i]).size() > room) continue;
            if (kept != i) {
                pass.files[kept] = std::move(pass.files[i]);
                pass.descriptions[kept] = std::move(pass.descriptions[i]);
            }
            ++kept;
        }
        pass.files.resize(kept);
        pass.descriptions.resize(kept);
    }

    // The file named by the starting text, shown on the last visible row
    // when it lies beyond the first 24.
    void select_typed_name(pass_controls& pass) const {
        const int count = static_cast<int>(pass.files.size());
        const int found = find_prefix(last_component(file_text_), pass.files.data(), count);
        pass.file_selected = found != 0 ? found : 1;
        // Selected 30 gives start 30 + 0 - 23 = 7; selected 31 gives 31 + 1 - 23 = 9.
        if (pass.file_selected > 24) pass.file_start = pass.file_selected + pass.file_selected % 2 - 23;
    }

    std::string list_title() const {
        const std::string search = directory_ + pattern_;
        // A search path too long for the list's top line falls back to the pattern alone.
        return static_cast<int>(search.size()) <= title_limit ? search : pattern_;
    }

    void make_controls(Dialog dialog, pass_controls& pass) {
        put_dialog(dialog, 1, 1, "|F|ile:");
        // run_field detects edits by comparing file_text_ before and after, since the field writes
        // into it.
        pass.string = create_string(dialog, 1, 7, 51, file_text_, file_text_size, history_, history_panel);
        pass.flist = create_flist(dialog, 3, 1, 14, list_title(), pass.summary, pass.files.data(),
                                  static_cast<int>(pass.files.size()), &pass.file_start, &pass.file_selected, 17, 2,
                                  directory_, pass.string, pass.descriptions.data());
        pass.xlist = create_xlist(dialog, 3, 34, 14, 15, "|D|irectories", pass.dirs.data(),
                                  static_cast<int>(pass.dirs.size()), &pass.dir_start, &pass.dir_selected, "");
        pass.buttons[0] = create_button(dialog, 4, 51, "OK|<ENTER>|");
        pass.buttons[1] = create_button(dialog, 6, 51, "Cancel|<ESC>|");
        pass.buttons[2] = create_button(dialog, 10, 51, "Help|<F1>|");
        // Without an extra key, slot 3 stays null, and remove_controls skips it.
        if (extra_key_ != 0) pass.buttons[3] = create_button(dialog, 12, 51, extra_label_);
    }

    static void remove_controls(pass_controls& pass) {
        for (Button button : pass.buttons)
            if (button != nullptr) remove_button(button);
        remove_xlist(pass.xlist);
        remove_flist(pass.flist);
        remove_string(pass.string);
    }

    Button button_of(const pass_controls& pass, int field) const {
        // Maps fields 4-7 to slots 0-3.
        return pass.buttons[static_cast<std::size_t>(field - ok_button)];
    }

    // The focused control's own loop; 0 when the file list is entered after
    // the File field changed, so that the panel applies the new text first.
    key_code run_field(pass_controls& pass, bool& stale) {
        switch (focus_) {
        case file_field: {
            const std::string before = file_text_;
            const key_code key = dialog_string(pass.string);
            // stale is never cleared within a pass. Once the text has changed, entering the file
            // list returns 0, and field_loop ends the pass so the new text is applied.
            if (file_text_ != before) stale = true;
            return key;
        }
        case file_list: return stale ? 0 : dialog_flist(pass.flist);
        case dir_list: return dialog_xlist(pass.xlist);
        default: {
            const key_code key = dialog_button(button_of(pass, focus_));
            if (key != key::space) return key;
            // Space on OK, Cancel or Help acts as Enter, Esc or F1, and on the extra button as its
            // key.
            static constexpr key_code meaning[] = {key::enter, key::esc, key::f1};
            return focus_ == extra_button ? extra_key_ : meaning[focus_ - ok_button];
        }
        }
    }

    std::optional<stop> act(pass_controls& pass, key_code key) {
        const int last = last_field();
        switch (key) {
        case key::enter:
        case key::keypad_enter:
            // Enter in the directory list opens the selected entry instead of ending the panel.
            if (focus_ == dir_list) return stop{stop_kind::directory};
            push_button(pass.buttons[0]);
            return stop{stop_kind::end, key};
        case key::esc:
            push_button(pass.buttons[1]);
            return stop{stop_kind::end, key};
        case key::f1:
            push_button(pass.buttons[2]);
            call_help("FILE_PROMPT");
            pull_button(pass.buttons[2]);
            return std::nullopt;
        // Tab and Shift-Tab cycle through every field, but the arrow keys below cycle only among
        // the buttons, from ok_button to the last.
        case key::tab: focus_ = focus_ >= last ? file_field : focus_ + 1; return std::nullopt;
        case key::shift_tab: focus_ = focus_ <= file_field ? last : focus_ - 1; return std::nullopt;
        case key::alt_f: focus_ = file_field; return std::nullopt;
        case key::alt_d: focus_ = dir_list; return std::nullopt;
        case key::down: case key::grey_down: case key::right: case key::grey_right:
            focus_ = focus_ >= last ? ok_button : focus_ + 1;
            return std::nullopt;
        case key::up: case key::grey_up: case key::left: case key::grey_left:
            focus_ = focus_ <= ok_button ? last : focus_ - 1;
            return std::nullopt;
        case key::ctrl_backspace: return stop{stop_kind::parent};
        default: break;
        }
        const int drive = is_member(key, drive_keys.data(), static_cast<int>(drive_keys.size()));
        if (drive != 0) {
            // Keys for drives that load_dir_list did not find are ignored.
            if (drives_[static_cast<std::size_t>(drive - 1)]) return stop{stop_kind::drive, key, drive - 1};
            return std::nullopt;
        }
        if (extra_key_ != 0 && key == extra_key_) return stop{stop_kind::end, key};
        return std::nullopt;
    }

    stop field_loop(pass_controls& pass) {
        bool stale = false;
        for (;;) {
            const key_code key = run_field(pass, stale);
            // Only the file list returns 0, and only when the File field has changed.
            if (key == 0) return stop{stop_kind::file_text};
            if (std::optional<stop> how = act(pass, key)) return *how;
        }
    }

    // A change of place. Failures leave the panel where it was.
    void go(const stop& how, const pass_controls& pass) {
        switch (how.what) {
        case stop_kind::directory:
            if (!pass.dirs.empty())
                modify_path(directory_, pattern_, pass.dirs[static_cast<std::size_t>(pass.dir_selected - 1)]);
            break;
        case stop_kind::drive: {
            const char text[] = {static_cast<char>('A' + how.drive), ':', '\0'};
            modify_path(directory_, pattern_, text);
            break;
        }
        case stop_kind::parent: modify_path(directory_, pattern_, ".."); break;
        case stop_kind::file_text:
            // When the text does not lead anywhere, focus returns to the File field, and the next
            // pass rewrites that field from directory_.
            if (modify_path(directory_, pattern_, file_text_) == 0) focus_ = file_field;
            break;
        case stop_kind::end: break;
        }
    }

    int field_;
    int focus_;
    History history_;
    key_code extra_key_;
    const char* extra_label_;
    std::string file_text_;
    std::string directory_;
    std::string pattern_;
    std::array<bool, 26> drives_{};
};

}  // namespace

// ---- The inner operations ----

int load_file_list(std::string_view search_path, std::vector<std::string>& entries,
                   std::vector<std::string>* descriptions) {
    return memory_guarded(panel_banner, file_panel_module, __LINE__, [&] {
        entries.clear();
        if (descriptions != nullptr) descriptions->clear();
        dos_find found;
        int result = dos_findfirst(search_path, found, panel_file_attributes);
        // A missing path gives 0 with empty lists. An existing path with no match gives 1 and
        // empty lists.
        if (result == dos_path_not_found) return 0;
        for (; result == dos_ok; result = dos_findnext(found)) {
            entries.push_back(file_entry(found));
            if (descriptions != nullptr) descriptions->push_back(file_description(found));
        }
        return 1;
    });
}

int load_dir_list(std::string_view directory, std::vector<std::string>& entries, std::array<bool, 26>& drives) {
    return memory_guarded(panel_banner, file_panel_module, __LINE__, [&] {
        entries.clear();
        dos_find found;
        int result = dos_findfirst(std::string(directory) + "*.*", found, panel_dir_attributes);
        // Whether the directory exists is judged only by the first search. Drives are appended
        // after the subdirectories either way.
        const int exists = result == dos_path_not_found ? 0 : 1;
        for (; result == dos_ok; result = dos_findnext(found))
            if ((found.attrib & fa_direc) != 0 && found.name != ".") entries.push_back(found.name + "\\");
        for (int drive = 0; drive < 26; ++drive) {
            drives[static_cast<std::size_t>(drive)] = dos_drive_exists(drive);
            if (drives[static_cast<std::size_t>(drive)]) entries.push_back({static_cast<char>('A' + drive), ':'});
        }
        return exists;
    });
}

long disk_free(char drive) {
    // A letter outside A-Z gives -1, the same as a failed query.
    const int number = upper(drive) - 'A';
    if (number < 0 || number >= 26) return -1;
    const std::optional<unsigned long long> bytes = dos_disk_free(number);
    if (!bytes) return -1;
    return static_cast<long>(std::min<unsigned long long>(*bytes, LONG_MAX));
}

std::string file_entry(const dos_find& found) { return entry_text(found.name, found); }

std::string file_description(const dos_find& found) {
    // The host name is preferred when there is one, so the description can differ from the DOS
    // name in the entry.
    return entry_text(found.host_name.empty() ? found.name : found.host_name, found);
}

std::string file_summary(char drive, long free_kib, int count) {
    char text[64];
    const char* files = count == 1 ? "file" : "files";
    // The count takes the singular only for exactly one file.
    if (free_kib < 0)
        std::snprintf(text, sizeof text, "%c:?K\xCD%d %s", drive, count, files);
    else
        std::snprintf(text, sizeof text, "%c:%ldK\xCD%d %s", drive, free_kib, count, files);
    return text;
}

namespace {

key_code run_file_panel(std::string_view title, int field, std::string& filename, std::string& filespec,
                        History history, key_code extra_key, const char* extra_label) {
    busy_indicator busy;
    busy.show();
    panel_run panel(field, filename, history, extra_key, extra_label != nullptr ? extra_label : "");
    // A failed start returns Esc and leaves filename and filespec untouched.
    if (!panel.start()) return key::esc;
    if (field == file_field) panel.use_pattern(filespec);

    const key_code key = panel.run(title, busy);
    if (key != key::esc) {
        filename = panel.file_text();
        // The pattern handed back is cut to filespec_size.
        filespec = panel.pattern().substr(0, filespec_size);
        // A null history skips recording the name.
        if (history != nullptr) add_history(history, filename);
    }
    return key;
}

}  // namespace

key_code file_panel(std::string_view title, int field, std::string& filename, std::string& filespec,
                    History history, key_code extra_key, const char* extra_label) {
    return memory_guarded(panel_banner, file_panel_module, __LINE__, [&] {
        return run_file_panel(title, field, filename, filespec, history, extra_key, extra_label);
    });
}

}  // namespace eep
