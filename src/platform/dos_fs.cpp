#include "platform/dos_fs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "platform/environment.h"
#include "platform/local_time.h"
#include "platform/text.h"

namespace eep {

namespace {

constexpr int drive_count = 26;
constexpr int drive_c = 2;

struct drive_state {
    bool exists = false;
    std::string root;                // host directory, no trailing '/' but "/"
    std::vector<std::string> cwd;    // host names below root; C: uses the process's
};

std::array<drive_state, drive_count> drives;
bool drives_loaded = false;
int current_drive = drive_c;

critical_error_handler installed_handler = nullptr;
int injected_error = 0;
int injected_times = 0;

// ------------------------------------------------------------ small helpers

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string host_join(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string host_path(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) path = host_join(path, part);
    return path;
}

std::vector<std::string> split_host(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> working_directory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// --------------------------------------------------------------- the drives

std::string absolute_root(std::string value) {
    if (value.front() != '/') value = host_join(working_directory().value_or("/"), value);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

void load_drives() {
    for (int drive = 0; drive < drive_count; ++drive) {
        drive_state& state = drives[static_cast<std::size_t>(drive)];
        state = {};
        if (drive == drive_c) {
            state.exists = true;
            state.root.assign(1, '/');  // a literal here trips gcc 12 -Wrestrict at -O3
            continue;
        }
        std::string name = "EEP_DRIVE_";
        name += static_cast<char>('A' + drive);
        const std::string value = environment_value(name.c_str());
        if (value.empty()) continue;
        state.exists = true;
        state.root = absolute_root(value);
    }
    current_drive = drive_c;
    drives_loaded = true;
}

drive_state* drive_at(int drive) {
    if (!drives_loaded) load_drives();
    if (drive < 0 || drive >= drive_count) return nullptr;
    drive_state& state = drives[static_cast<std::size_t>(drive)];
    return state.exists ? &state : nullptr;
}

// The drive's current directory as host names below its root.
std::optional<std::vector<std::string>> current_parts(int drive) {
    if (drive != drive_c) return drives[static_cast<std::size_t>(drive)].cwd;
    std::optional<std::string> cwd = working_directory();
    if (!cwd) return std::nullopt;
    return split_host(*cwd);
}

// ----------------------------------------------------------- path resolution

enum class parse_result { ok, invalid_drive, bad_path };

// A DOS path taken apart lexically into its drive and the components below
// the drive's root.
struct dos_location {
    int drive = drive_c;
    std::vector<std::string> parts;
};

parse_result parse_dos_path(std::string_view path, dos_location& where) {
    // A NUL would cut the host name short and name another file.
    if (path.find('\0') != std::string_view::npos) return parse_result::bad_path;
    where.drive = drive_at(current_drive) != nullptr ? current_drive : drive_c;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upper(path[0]);
        if (letter < 'A' || letter > 'Z') return parse_result::invalid_drive;
        where.drive = letter - 'A';
        path.remove_prefix(2);
    }
    if (drive_at(where.drive) == nullptr) return parse_result::invalid_drive;
    if (path.empty() || !is_separator(path.front())) {
        std::optional<std::vector<std::string>> base = current_parts(where.drive);
        if (!base) return parse_result::bad_path;
        where.parts = std::move(*base);
    } else {
        where.parts.clear();
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (where.parts.empty()) return parse_result::bad_path;
            where.parts.pop_back();
        } else if (!part.empty() && part != ".") {
            where.parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parse_result::ok;
}

bool entry_exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// The names of a directory's entries but "." and ".."; 0 or the system's
// error.
int list_names(const std::string& dir, std::vector<std::string>& names) {
    names.clear();
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return errno;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(stream);
    return error;
}

// ----------------------------------------------------------------- aliases

// A name DOS cannot say: one that holds a space, a wildcard, a separator,
// a drive colon or a control character.
bool unsayable(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == ' ' || c == '*' || c == '?' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
    });
}

bool alias_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The part of a host name an alias keeps: upper case, without spaces and
// dots, other characters DOS does not allow as '_'.
std::string alias_text(std::string_view part) {
    std::string text;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        c = upper(c);
        text += alias_char(c) ? c : '_';
    }
    return text;
}

// The alias of a host name with its number: the start of the name, "~N",
// and the first three characters of the extension, in eight plus three.
std::string alias_of(std::string_view host, unsigned number) {
    const std::size_t lead = host.find_first_not_of('.');
    host.remove_prefix(lead == std::string_view::npos ? host.size() : lead);
    const std::size_t dot = host.rfind('.');
    std::string base = alias_text(host.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? std::string() : alias_text(host.substr(dot + 1)).substr(0, 3);
    if (base.empty()) base = "_";
    const std::string tail = "~" + std::to_string(number);
    base.resize(std::min(base.size(), std::size_t{8} > tail.size() ? 8 - tail.size() : 1));
    return base + tail + (ext.empty() ? "" : "." + ext);
}

// One directory's host names with their DOS names (see dos_names_for).
struct named_entry {
    std::string host;
    std::string dos;
};

std::vector<named_entry> name_entries(const std::vector<std::string>& hosts, std::size_t dir_length) {
    const std::vector<std::string> dos = dos_names_for(hosts, dir_length);
    std::vector<named_entry> entries;
    entries.reserve(hosts.size());
    for (std::size_t i = 0; i < hosts.size(); ++i) entries.push_back({hosts[i], dos[i]});
    return entries;
}

// The DOS name of each of parts, host names below root, as its own
// directory names it. A part that cannot be listed keeps its host name.
std::vector<std::string> dos_names_of_parts(const std::string& root, const std::vector<std::string>& parts) {
    std::vector<std::string> result;
    std::size_t length = 3;  // "X:\"
    std::string dir = root;
    std::vector<std::string> names;
    for (const std::string& part : parts) {
        std::string dos = part;
        if (list_names(dir, names) == 0) {
            const auto at = std::find(names.begin(), names.end(), part);
            if (at != names.end())
                dos = dos_names_for(names, length)[static_cast<std::size_t>(at - names.begin())];
        }
        length += dos.size() + 1;
        result.push_back(std::move(dos));
        dir = host_join(dir, part);
    }
    return result;
}

std::size_t dos_length_of(const std::string& root, const std::vector<std::string>& parts) {
    std::size_t length = 3;
    for (const std::string& dos : dos_names_of_parts(root, parts)) length += dos.size() + 1;
    return length;
}

// ----------------------------------------------------------- path resolution

// How the last component of a path was found.
enum class found_as {
    entry,         // an entry of the host
    missing,       // no entry; the folders before it exist
    no_folder,     // a folder of the path is missing or not one entry
    refused,       // a wildcard, or several entries equal ignoring case and none exactly
};

// The host entry of dir that name stands for: the entry of exactly that
// name, else the one equal ignoring case, else the one whose alias it is.
// name is replaced by the entry's host name when found.
found_as resolve_component(const std::string& dir, std::string& name, const std::function<std::size_t()>& dir_length) {
    if (has_wildcard(name)) return found_as::refused;
    if (entry_exists(host_join(dir, name))) return found_as::entry;
    std::vector<std::string> names;
    if (list_names(dir, names) != 0) return found_as::missing;
    const std::string wanted = upper_case(name);
    std::size_t matches = 0;
    std::string match;
    for (const std::string& entry : names) {
        if (upper_case(entry) == wanted) {
            match = entry;
            ++matches;
        }
    }
    if (matches > 1) return found_as::refused;
    if (matches == 1) {
        name = std::move(match);
        return found_as::entry;
    }
    for (const named_entry& entry : name_entries(names, dir_length())) {
        if (upper_case(entry.dos) == wanted) {
            name = entry.host;
            return found_as::entry;
        }
    }
    return found_as::missing;
}

// Replaces each component by the host entry it names and tells how the last
// was found, or that a folder before it names nothing; an empty path is the
// root, found.
found_as resolve_parts(const std::string& root, std::vector<std::string>& parts) {
    std::string dir = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::vector<std::string> before(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i));
        const found_as found = resolve_component(dir, parts[i], [&] { return dos_length_of(root, before); });
        if (i + 1 == parts.size() || found == found_as::refused) return found;
        if (found != found_as::entry) return found_as::no_folder;
        dir = host_join(dir, parts[i]);
    }
    return found_as::entry;
}

// Where a DOS path leads on the host.
struct located {
    found_as found = found_as::no_folder;
    std::string host;
    int drive = drive_c;
};

// For reading, a name that no entry has stays as given (and is not found);
// for writing, it becomes the name of a new file, in lower case.
located locate(std::string_view path, bool for_output) {
    located place;
    dos_location where;
    if (parse_dos_path(path, where) != parse_result::ok) return place;
    place.drive = where.drive;
    const std::string& root = drives[static_cast<std::size_t>(where.drive)].root;
    place.found = resolve_parts(root, where.parts);
    if (for_output && place.found == found_as::missing) where.parts.back() = lower_case(where.parts.back());
    place.host = host_path(root, where.parts);
    return place;
}

// The host path of a path that names one entry, or that would name a new
// one (then its folders exist); nullopt for a refused name or a path that
// cannot be said.
std::optional<std::string> resolve_dos_path(std::string_view path) {
    const located place = locate(path, false);
    if (place.host.empty() || place.found == found_as::refused) return std::nullopt;
    return place.host;
}

// ------------------------------------------------------- critical errors

int take_injected_error() {
    if (injected_times <= 0) return 0;
    --injected_times;
    return injected_error;
}

std::string device_name(int drive) {
    std::string name(1, static_cast<char>('A' + drive));
    name += ':';
    return name;
}

// Runs op, asking the handler what to do while it fails because of the
// device. op gets the injected error number (0: none), which it must fail
// with instead of touching the host, and returns 0 or a system error number.
template <class Op>
int device_call(int drive, bool writing, Op&& op) {
    for (;;) {
        int error = op(take_injected_error());
        if (error == 0) return 0;
        int code = critical_error_code(error, writing);
        if (code < 0 || installed_handler == nullptr) return error;
        int allowed = critical_allow_retry | critical_allow_fail;
        if (installed_handler(code, allowed, device_name(drive)) != critical_retry) return error;
    }
}

// file_io reports a failure by the system's text for it; a device error is
// recognised by that text, anything else is the request's (otherwise).
int device_error_of(const std::string& reason, int otherwise) {
    for (int error : {EROFS, ENOMEDIUM, ENXIO, ENODEV, EIO, EMEDIUMTYPE, EREMOTEIO, ESTALE, ENOLINK, ECOMM}) {
        if (reason == std::strerror(error)) return error;
    }
    return otherwise;
}

// The drive a path is on, for the handler; the current drive when the path
// names none that exists (the operation then fails by itself).
int drive_of(std::string_view path) {
    dos_location where;
    if (parse_dos_path(path, where) == parse_result::invalid_drive) return current_drive;
    return where.drive;
}

// -------------------------------------------------------- directory search

int attributes_of(const std::string& path, std::string_view name, const struct stat& info) {
    int attrib = 0;
    if (S_ISDIR(info.st_mode)) {
        attrib |= fa_direc;
    } else {
        if (!S_ISREG(info.st_mode)) attrib |= fa_system;
        if ((info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0) attrib |= fa_rdonly;
    }
    if (name.size() > 0 && name.front() == '.' && name != "." && name != "..") attrib |= fa_hidden;
    return attrib;
}

bool dot_entry(std::string_view name) { return name == "." || name == ".."; }

// The length of the DOS path of the directory root + parts, where it can
// matter: only when a name of the directory might not fit beside it.
std::size_t dir_length_for(const std::string& root, const std::vector<std::string>& parts,
                           const std::vector<std::string>& names) {
    std::size_t longest = 0;
    for (const std::string& name : names) longest = std::max(longest, name.size());
    constexpr std::size_t longest_alias = 12;
    std::size_t at_most = 3;
    for (const std::string& part : parts) at_most += std::max(part.size(), longest_alias) + 1;
    return at_most + longest <= dos_path_limit ? at_most : dos_length_of(root, parts);
}

// Reads the entries of root + parts that match the pattern by their DOS
// or their host name into found; 0 or the system's error.
int read_directory(const std::string& root, const std::vector<std::string>& parts, std::string_view pattern,
                   int attributes, std::vector<dos_find::entry>& found) {
    found.clear();
    const std::string dir = host_path(root, parts);
    std::vector<std::string> names;
    if (const int error = list_names(dir, names); error != 0) return error;
    std::vector<named_entry> entries = name_entries(names, dir_length_for(root, parts, names));
    if (!parts.empty()) {
        entries.push_back({".", "."});
        entries.push_back({"..", ".."});
    }
    constexpr int optional_attributes = fa_hidden | fa_system | fa_direc;
    for (const named_entry& entry : entries) {
        if (!dos_match(pattern, entry.dos) && !dos_match(pattern, entry.host)) continue;
        const std::string path = host_join(dir, entry.host);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0) continue;
        const int attrib = attributes_of(path, entry.host, info);
        if ((attrib & optional_attributes & ~attributes) != 0) continue;
        found.push_back({entry.dos, entry.host, attrib, static_cast<unsigned long long>(info.st_size),
                         static_cast<long long>(info.st_mtime)});
    }
    return 0;
}

bool entry_before(const dos_find::entry& a, const dos_find::entry& b) {
    // "." and ".." come first, as a DOS directory holds them.
    bool a_dot = dot_entry(a.host_name), b_dot = dot_entry(b.host_name);
    if (a_dot != b_dot) return a_dot;
    return a.host_name < b.host_name;
}

void show_entry(dos_find& f) {
    const dos_find::entry& entry = f.found_[f.next_++];
    f.name = entry.name;
    f.host_name = entry.host_name;
    f.attrib = entry.attrib;
    f.size = entry.size;
    const std::tm local = local_time(static_cast<std::time_t>(entry.mtime));
    f.year = local.tm_year + 1900;
    f.month = local.tm_mon + 1;
    f.day = local.tm_mday;
    f.hour = local.tm_hour;
    f.minute = local.tm_min;
    f.second = local.tm_sec;
}

// Splits a search path into its directory and its last component.
std::pair<std::string_view, std::string_view> split_search(std::string_view path) {
    std::size_t last = path.find_last_of("\\/");
    if (last != std::string_view::npos) return {path.substr(0, last + 1), path.substr(last + 1)};
    if (path.size() >= 2 && path[1] == ':') return {path.substr(0, 2), path.substr(2)};
    return {std::string_view{}, path};
}

// Glob matching of * and ?, ASCII case ignored.
bool glob_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

// ------------------------------------------------------------------ drives

void dos_fs_reset() {
    load_drives();
    injected_error = 0;
    injected_times = 0;
}

bool dos_drive_exists(int drive) { return drive_at(drive) != nullptr; }

int dos_getdisk() {
    if (!drives_loaded) load_drives();
    return current_drive;
}

int dos_setdisk(int drive) {
    if (drive_at(drive) == nullptr) return dos_invalid_drive;
    current_drive = drive;
    return dos_ok;
}

std::optional<std::string> dos_drive_root(int drive) {
    const drive_state* state = drive_at(drive);
    if (state == nullptr) return std::nullopt;
    return state->root;
}

std::optional<std::string> dos_getcurdir(int drive) {
    const drive_state* state = drive_at(drive);
    if (state == nullptr) return std::nullopt;
    std::optional<std::vector<std::string>> parts = current_parts(drive);
    if (!parts) return std::nullopt;
    struct stat info {};
    if (::stat(host_path(state->root, *parts).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    std::string text;
    for (const std::string& part : dos_names_of_parts(state->root, *parts)) {
        if (!text.empty()) text += '\\';
        text += part;
    }
    return text;
}

int dos_chdir(std::string_view path) {
    dos_location where;
    parse_result parsed = parse_dos_path(path, where);
    if (parsed == parse_result::invalid_drive) return dos_invalid_drive;
    if (parsed != parse_result::ok) return dos_path_not_found;
    const std::string root = drives[static_cast<std::size_t>(where.drive)].root;
    std::vector<std::string> parts;
    int error = device_call(where.drive, false, [&](int injected) {
        if (injected != 0) return injected;
        parts = where.parts;
        if (resolve_parts(root, parts) == found_as::refused) return ENOENT;
        std::string host = host_path(root, parts);
        struct stat info {};
        if (::stat(host.c_str(), &info) != 0) return errno;
        if (!S_ISDIR(info.st_mode)) return ENOTDIR;
        if (where.drive == drive_c && ::chdir(host.c_str()) != 0) return errno;
        return 0;
    });
    if (error != 0) return dos_path_not_found;
    if (where.drive != drive_c) drives[static_cast<std::size_t>(where.drive)].cwd = std::move(parts);
    return dos_ok;
}

std::optional<unsigned long long> dos_disk_free(int drive) {
    const drive_state* state = drive_at(drive);
    if (state == nullptr) return std::nullopt;
    struct statvfs info {};
    int error = device_call(drive, false, [&](int injected) {
        if (injected != 0) return injected;
        return ::statvfs(state->root.c_str(), &info) == 0 ? 0 : errno;
    });
    if (error != 0) return std::nullopt;
    return static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
}

// ------------------------------------------------------------------- paths

std::string dos_to_host(std::string_view dos_path) { return resolve_dos_path(dos_path).value_or(std::string{}); }

dos_path_parts dos_fnsplit(std::string_view path) {
    dos_path_parts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    std::size_t last = path.find_last_of("\\/");
    std::size_t name_start = last == std::string_view::npos ? 0 : last + 1;
    std::string_view rest = path.substr(name_start);
    if (rest == "." || rest == "..") name_start = path.size();
    parts.dir = std::string(path.substr(0, name_start));
    rest = path.substr(name_start);
    std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) dot = rest.size();
    parts.name = std::string(rest.substr(0, dot));
    parts.ext = std::string(rest.substr(dot));
    return parts;
}

std::string dos_fnmerge(const dos_path_parts& parts) {
    std::string path = parts.drive + parts.dir;
    if (!parts.dir.empty() && !is_separator(parts.dir.back())) path += '\\';
    path += parts.name;
    if (!parts.ext.empty() && parts.ext.front() != '.') path += '.';
    path += parts.ext;
    return path;
}

bool dos_match(std::string_view pattern, std::string_view name) {
    if (!pattern.empty() && pattern.find_first_not_of('.') == std::string_view::npos) return pattern == name;
    bool no_dot = name.find('.') == std::string_view::npos;
    if (pattern.ends_with(".*")) {
        return glob_match(pattern, name) || (no_dot && glob_match(pattern.substr(0, pattern.size() - 2), name));
    }
    if (pattern.ends_with('.')) return no_dot && glob_match(pattern.substr(0, pattern.size() - 1), name);
    return glob_match(pattern, name);
}

// -------------------------------------------------------- directory search

int dos_findfirst(std::string_view pattern, dos_find& f, int attributes) {
    f.found_.clear();
    f.next_ = 0;
    // Named parts, not a structured binding: the lambda below captures the
    // pattern, which clang before 16 refuses for a binding.
    const std::pair<std::string_view, std::string_view> search = split_search(pattern);
    const std::string_view directory = search.first;
    const std::string_view name_pattern = search.second;
    dos_location where;
    if (parse_dos_path(directory, where) != parse_result::ok) return dos_path_not_found;
    const std::string root = drives[static_cast<std::size_t>(where.drive)].root;
    int error = device_call(where.drive, false, [&](int injected) {
        if (injected != 0) return injected;
        std::vector<std::string> parts = where.parts;
        if (resolve_parts(root, parts) == found_as::refused) return ENOENT;
        return read_directory(root, parts, name_pattern, attributes, f.found_);
    });
    if (error != 0) {
        f.found_.clear();
        return dos_path_not_found;
    }
    std::sort(f.found_.begin(), f.found_.end(), entry_before);
    return dos_findnext(f);
}

int dos_findnext(dos_find& f) {
    if (f.next_ >= f.found_.size()) return dos_no_more_files;
    show_entry(f);
    return dos_ok;
}

// ------------------------------------------------------------------- names

std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names, std::size_t dir_length) {
    std::map<std::string, int> groups;  // by the name in upper case
    for (const std::string& host : host_names) ++groups[upper_case(host)];
    std::vector<std::string> names(host_names.size());
    std::set<std::string> taken;
    std::vector<std::size_t> aliased;
    for (std::size_t i = 0; i < host_names.size(); ++i) {
        const std::string& host = host_names[i];
        const bool fits = dir_length + host.size() <= dos_path_limit;
        if (groups[upper_case(host)] == 1 && !unsayable(host) && fits) {
            names[i] = host;
            taken.insert(upper_case(host));
        } else {
            aliased.push_back(i);
        }
    }
    std::sort(aliased.begin(), aliased.end(),
              [&](std::size_t a, std::size_t b) { return host_names[a] < host_names[b]; });
    for (std::size_t i : aliased) {
        for (unsigned number = 1;; ++number) {
            std::string alias = alias_of(host_names[i], number);
            if (taken.insert(alias).second) {
                names[i] = std::move(alias);
                break;
            }
        }
    }
    return names;
}

std::optional<std::string> dos_directory_name(std::string_view path) {
    dos_location where;
    if (parse_dos_path(path, where) != parse_result::ok) return std::nullopt;
    const std::string& root = drives[static_cast<std::size_t>(where.drive)].root;
    if (resolve_parts(root, where.parts) != found_as::entry) return std::nullopt;
    struct stat info {};
    if (::stat(host_path(root, where.parts).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    std::string text = device_name(where.drive) + "\\";
    for (const std::string& dos : dos_names_of_parts(root, where.parts)) text += dos + "\\";
    return text;
}

std::string dos_path_name(std::string_view path) {
    const bool from_root = (!path.empty() && is_separator(path[0])) ||
                           (path.size() >= 3 && path[1] == ':' && is_separator(path[2]));
    dos_location where;
    if (!from_root || parse_dos_path(path, where) != parse_result::ok) {
        std::string text = upper_case(path);
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    const std::string& root = drives[static_cast<std::size_t>(where.drive)].root;
    resolve_parts(root, where.parts);  // what is found takes its host name
    std::string text = device_name(where.drive);
    for (const std::string& dos : dos_names_of_parts(root, where.parts)) text += "\\" + dos;
    if (where.parts.empty() || is_separator(path.back())) text += '\\';
    return upper_case(text);
}

// ------------------------------------------------------------------- files

namespace {

// Finds where a DOS path leads: 0, or the error the caller reports.
int locate_file(std::string_view path, bool for_output, dos_file& file) {
    const located place = locate(path, for_output);
    file = {place.drive, place.host};
    switch (place.found) {
    case found_as::entry: return 0;
    case found_as::missing: return for_output ? 0 : ENOENT;
    case found_as::no_folder: return ENOENT;
    case found_as::refused: return EINVAL;
    }
    return EINVAL;
}

outcome read_file_at(const dos_file& file, std::string& data) { return read_whole_file(file.host, data); }

int test_output_at(const dos_file& file) {
    struct stat info {};
    if (::stat(file.host.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        // Writing a pipe or a device could wait for ever, or replace it.
        if (!S_ISREG(info.st_mode)) return EINVAL;
        return ::access(file.host.c_str(), W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT) return errno;
    // A new file: its folder must take it. Nothing is made here.
    const std::size_t slash = file.host.rfind('/');
    const std::string folder = slash == 0 ? "/" : file.host.substr(0, slash);
    if (::stat(folder.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

int dos_locate_input(std::string_view path, dos_file& file) {
    int result = 0;
    device_call(drive_of(path), false, [&](int injected) {
        if (injected != 0) return result = injected;
        result = locate_file(path, false, file);
        return 0;
    });
    return result;
}

int dos_locate_output(std::string_view path, dos_file& file) {
    int result = 0;
    device_call(drive_of(path), false, [&](int injected) {
        if (injected != 0) return result = injected;
        result = locate_file(path, true, file);
        return 0;
    });
    return result;
}

bool dos_file_exists(std::string_view path) {
    bool exists = false;
    device_call(drive_of(path), false, [&](int injected) {
        if (injected != 0) return injected;
        dos_file file;
        if (locate_file(path, false, file) != 0) return ENOENT;
        struct stat info {};
        if (::lstat(file.host.c_str(), &info) != 0) return errno;
        exists = true;
        return 0;
    });
    return exists;
}

std::optional<int> dos_file_attributes(const dos_file& file) {
    std::optional<int> attributes;
    device_call(file.drive, false, [&](int injected) {
        if (injected != 0) return injected;
        struct stat info {};
        if (::stat(file.host.c_str(), &info) != 0 && ::lstat(file.host.c_str(), &info) != 0) return errno;
        const std::size_t slash = file.host.rfind('/');
        attributes = attributes_of(file.host, file.host.substr(slash + 1), info);
        return 0;
    });
    return attributes;
}

outcome dos_read_file(const dos_file& file, std::string& data) {
    outcome status;
    device_call(file.drive, false, [&](int injected) {
        if (injected != 0) {
            status = outcome::system_failure(injected);
            return injected;
        }
        status = read_file_at(file, data);
        return status.ok() ? 0 : device_error_of(status.reason(), EINVAL);
    });
    return status;
}

outcome dos_read_file(std::string_view path, std::string& data) {
    outcome status;
    device_call(drive_of(path), false, [&](int injected) {
        if (injected != 0) {
            status = outcome::system_failure(injected);
            return injected;
        }
        dos_file file;
        if (const int error = locate_file(path, false, file); error != 0) {
            status = outcome::system_failure(error);
            return error;
        }
        status = read_file_at(file, data);
        return status.ok() ? 0 : device_error_of(status.reason(), EINVAL);
    });
    return status;
}

save_outcome dos_write_file(const dos_file& file, std::string_view data) {
    save_outcome status;
    device_call(file.drive, true, [&](int injected) {
        if (injected != 0) {
            save_failure failure = injected == EIO ? save_failure::cannot_write : save_failure::cannot_create;
            status = save_outcome::failed(failure, std::strerror(injected));
            return injected;
        }
        status = write_file_safely(file.host, data);
        return status.ok() ? 0 : device_error_of(status.reason(), EINVAL);
    });
    return status;
}

save_outcome dos_write_file(std::string_view path, std::string_view data) {
    save_outcome status;
    device_call(drive_of(path), true, [&](int injected) {
        if (injected != 0) {
            save_failure failure = injected == EIO ? save_failure::cannot_write : save_failure::cannot_create;
            status = save_outcome::failed(failure, std::strerror(injected));
            return injected;
        }
        dos_file file;
        if (const int error = locate_file(path, true, file); error != 0) {
            status = save_outcome::failed(save_failure::cannot_create, std::strerror(error));
            return error;
        }
        status = write_file_safely(file.host, data);
        return status.ok() ? 0 : device_error_of(status.reason(), EINVAL);
    });
    return status;
}

int dos_test_output(const dos_file& file) {
    return device_call(file.drive, true, [&](int injected) { return injected != 0 ? injected : test_output_at(file); });
}

int dos_test_output(std::string_view path) {
    return device_call(drive_of(path), true, [&](int injected) {
        if (injected != 0) return injected;
        dos_file file;
        if (const int error = locate_file(path, true, file); error != 0) return error;
        return test_output_at(file);
    });
}

// ------------------------------------------------- critical device errors

critical_error_handler set_critical_error_handler(critical_error_handler handler) {
    critical_error_handler previous = installed_handler;
    installed_handler = handler;
    return previous;
}

int critical_error_code(int error, bool writing) {
    switch (error) {
    case EROFS:
        return critical_write_protect;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
        return critical_not_ready;
    case EIO:
        return writing ? critical_write_fault : critical_read_fault;
    case EMEDIUMTYPE:
    case EREMOTEIO:
    case ESTALE:
    case ENOLINK:
    case ECOMM:
        return critical_general_failure;
    default:
        return -1;
    }
}

void dos_inject_device_error(int error, int times) {
    injected_error = error;
    injected_times = error != 0 ? times : 0;
}

}  // namespace eep
