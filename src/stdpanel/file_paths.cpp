/*
 * Turns a typed or chosen text into the panel's current directory and pattern. modify_path splits
 * the text and starts from the current directory, or from the named drive's own directory. It
 * resolves the result with normalize_path and lets new_pattern derive the pattern, stepping into a
 * folder when a bare name is one. It then checks that the directory exists and renames it by DOS
 * names, writing directory and pattern only at the very end.
 */
#include "stdpanel/file_paths.h"

#include <algorithm>
#include <vector>

#include "cua/dialog.h"
#include "platform/text.h"
#include "stdpanel/error.h"

namespace eep {

namespace {

constexpr int every_attribute = panel_dir_attributes | fa_label;

constexpr std::size_t name_limit = 8;
constexpr std::size_t ext_limit = 4;  // the dot and three characters

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// True only for the path-not-found result; a search that merely matches nothing, or fails in
// another way, counts as an existing path.
bool path_not_found(const std::string& search_path, int attributes) {
    dos_find found;
    return dos_findfirst(search_path, found, attributes) == dos_path_not_found;
}

// The pattern a typed name and extension stand for. A name alone may be a
// directory, which then joins the working path.
std::string new_pattern(std::string& work, std::string_view name, std::string_view ext) {
    const std::string short_name(name.substr(0, name_limit));
    const std::string short_ext(ext.substr(0, ext_limit));
    // With both parts, "REPORT" and ".TXT" give "REPORT.TXT"; with only ".TXT", "*.TXT"; with
    // neither, "*.*". Longer parts are cut, so "LONGNAME12" and ".TEXT" give "LONGNAME.TEX".
    if (!name.empty() && !ext.empty()) return short_name + short_ext;
    if (!ext.empty()) return "*" + short_ext;
    if (name.empty()) return "*.*";
    // Host names may be longer than eight: the whole name is looked up.
    std::string directory = work + std::string(name) + "\\";
    if (!path_not_found(directory + "*.*", every_attribute)) {
        work = std::move(directory);
        return "*.*";
    }
    // A plain short name matches whatever starts with it, so "REP" gives "REP*.*"; an
    // eight-character name or one with its own wildcard is kept as it is, so "REPORT12" gives
    // "REPORT12.*".
    std::string pattern = short_name;
    if (short_name.size() < name_limit && !has_wildcard(short_name)) pattern += '*';
    return pattern + ".*";
}

}  // namespace

std::optional<std::string> drive_directory(char letter) {
    const int drive = upper(letter) - 'A';
    // After upper-casing, letters outside A to Z yield nothing rather than an out-of-range drive
    // number.
    if (drive < 0 || drive >= 26) return std::nullopt;
    std::optional<std::string> current = dos_getcurdir(drive);
    if (!current) return std::nullopt;
    // "C:\" plus the drive's current folder, so "DOCS" gives "C:\DOCS\"; at the root the backslash
    // is already last and no second one is added.
    std::string path{upper(letter), ':', '\\'};
    path += *current;
    if (path.back() != '\\') path += '\\';
    return path;
}

int normalize_path(std::string& path) {
    if (path.size() < 2) return 0;
    std::string_view rest(path);
    rest.remove_prefix(2);
    if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
    std::vector<std::string_view> kept;
    // Empty pieces (from doubled backslashes) and "." are dropped, and ".." removes the last kept
    // folder. "C:\A\B\..\.\\C" becomes "C:\A\C\", while "C:\..\" fails and leaves path unchanged.
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\\'), rest.size());
        const std::string_view part = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (kept.empty()) return 0;
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result = path.substr(0, 2) + "\\";
    for (std::string_view part : kept) {
        result += part;
        result += '\\';
    }
    path = std::move(result);
    return 1;
}

int modify_path(std::string& directory, std::string& pattern, std::string_view text) {
    return memory_guarded(panel_banner, file_panel_module, __LINE__, [&] {
        dos_path_parts parts = dos_fnsplit(text);
        std::replace(parts.dir.begin(), parts.dir.end(), '/', '\\');

        std::string work = directory;
        // A drive letter restarts from that drive's own current directory, so "D:SUB\" is relative
        // to it; an unreadable drive returns 0 without the error panel.
        if (!parts.drive.empty()) {
            std::optional<std::string> drive = drive_directory(parts.drive[0]);
            if (!drive) return 0;
            work = std::move(*drive);
        }
        if (!parts.dir.empty()) {
            // A leading backslash roots the directory at the working drive; otherwise it is
            // relative to the working path.
            if (parts.dir.front() == '\\')
                work = work.substr(0, 2) + parts.dir;
            else
                work += parts.dir;
        }
        if (normalize_path(work) == 0 || static_cast<int>(work.size()) > file_text_size) {
            error_panel(invalid_path);
            return 0;
        }
        std::string new_spec = new_pattern(work, parts.name, parts.ext);
        // Checked again because new_pattern may have added a folder to work.
        if (static_cast<int>(work.size()) > file_text_size) {
            error_panel(invalid_path);
            return 0;
        }
        // Only a missing directory is refused; an empty one passes.
        if (path_not_found(work + "*.*", panel_file_attributes)) {
            error_panel(invalid_directory);
            return 0;
        }
        // Each folder by its DOS name, as the lists show them.
        std::string named = dos_directory_name(work).value_or(std::move(work));
        if (static_cast<int>(named.size()) > file_text_size) {
            error_panel(invalid_path);
            return 0;
        }
        directory = upper_case(std::move(named));
        pattern = upper_case(std::move(new_spec));
        return 1;
    });
}

}  // namespace eep
