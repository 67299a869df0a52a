#include "radio/backup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/program_paths.h"

namespace eep {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view name_prefix = "QM358-";
constexpr std::string_view name_suffix = ".img";

// Where a backup stands among the others: its timestamp, then the number
// that tells apart backups of the same second (1 for the first).
struct backup_order {
    std::string stamp;
    unsigned sequence = 1;
    auto operator<=>(const backup_order&) const = default;
};

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// QM358-YYYYMMDD-HHMMSS-<kind>[-N].img; anything else is not ours and is
// never removed.
std::optional<backup_order> order_of(std::string_view name) {
    if (!name.starts_with(name_prefix) || !name.ends_with(name_suffix)) return std::nullopt;
    name.remove_prefix(name_prefix.size());
    name.remove_suffix(name_suffix.size());
    if (name.size() < 17 || name[8] != '-' || name[15] != '-') return std::nullopt;
    if (!all_digits(name.substr(0, 8)) || !all_digits(name.substr(9, 6))) return std::nullopt;
    backup_order order{std::string(name.substr(0, 15))};
    std::string_view rest = name.substr(16);
    const std::size_t dash = rest.find('-');
    if (dash != std::string_view::npos) {
        std::string_view number = rest.substr(dash + 1);
        if (!all_digits(number) || number.size() > 6) return std::nullopt;
        order.sequence = static_cast<unsigned>(std::stoul(std::string(number)));
        rest = rest.substr(0, dash);
    }
    auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), lower)) return std::nullopt;
    return order;
}

std::string timestamp(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The first name of this second and kind that is still free.
std::string free_name(const std::string& directory, const std::string& stem) {
    std::error_code error;
    std::string path = directory + stem + std::string(name_suffix);
    for (unsigned n = 2; fs::exists(path, error); ++n) {
        path = directory + stem + "-" + std::to_string(n) + std::string(name_suffix);
    }
    return path;
}

// Keeps the backup just written and the newest others up to backups_kept in
// all. "Newest" is the file's modification time, not the time in its name:
// names follow the local clock, which may have been set back or moved to
// another time zone since. A backup that cannot be removed stays; the next
// save tries again.
void prune(const std::string& directory, const std::string& just_written) {
    struct backup {
        fs::file_time_type modified;
        backup_order order;
        fs::path path;
    };
    std::vector<backup> others;
    std::error_code error;
    const fs::path keep(just_written);
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (!entry.is_regular_file(error) || entry.path() == keep) continue;
        const std::optional<backup_order> order = order_of(entry.path().filename().string());
        if (!order) continue;
        const fs::file_time_type modified = entry.last_write_time(error);
        if (error) continue;
        others.push_back({modified, *order, entry.path()});
    }
    const std::size_t kept_others = static_cast<std::size_t>(backups_kept - 1);
    if (others.size() <= kept_others) return;
    std::sort(others.begin(), others.end(), [](const backup& a, const backup& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.order > b.order;
    });
    for (std::size_t i = kept_others; i < others.size(); ++i) fs::remove(others[i].path, error);
}

bool make_directory(const std::string& directory, std::string& reason) {
    std::error_code error;
    if (ensure_config_dir()) fs::create_directories(directory, error);
    std::error_code ignored;
    if (fs::is_directory(directory, ignored)) return true;
    reason = error ? error.message() : "Cannot create " + directory;
    return false;
}

}  // namespace

std::string backup_directory() { return config_dir() + "backups/"; }

backup_status save_backup(const memory_image& image, std::string_view kind, std::time_t when) {
    backup_status status;
    const std::string directory = backup_directory();
    if (!make_directory(directory, status.reason)) return status;
    status.path = free_name(directory, std::string(name_prefix) + timestamp(when) + "-" + std::string(kind));
    save_status saved =
        write_file_safely(status.path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (!saved.ok()) {
        status.reason = saved.reason;
        return status;
    }
    status.ok = true;
    prune(directory, status.path);
    return status;
}

backup_status save_backup(const memory_image& image, std::string_view kind) {
    return save_backup(image, kind, std::time(nullptr));
}

std::string backup_failure_message(const backup_status& status) {
    return "Backup Not Saved ( " + status.reason + " )";
}

}  // namespace eep
