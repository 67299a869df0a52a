#include "radio/backup.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/program_paths.h"
#include "platform/text.h"

namespace eep {

namespace {

constexpr std::string_view name_prefix = "QM358-";
constexpr std::string_view name_suffix = ".img";

// Where a backup stands among the others: its timestamp, then the number
// that tells apart backups of the same second (1 for the first).
struct backup_order {
    std::string stamp;
    unsigned sequence = 1;
    auto operator<=>(const backup_order&) const = default;
};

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
        if (number.empty() || !all_digits(number) || number.size() > 6) return std::nullopt;
        order.sequence = static_cast<unsigned>(std::stoul(std::string(number)));
        rest = rest.substr(0, dash);
    }
    auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), lower)) return std::nullopt;
    return order;
}

// The first name of this second and kind that is still free.
std::string free_name(const std::string& directory, const std::string& stem) {
    std::string path = directory + stem + std::string(name_suffix);
    for (unsigned n = 2; path_exists(path); ++n) {
        path = directory + stem + "-" + std::to_string(n) + std::string(name_suffix);
    }
    return path;
}

// Keeps the backup just written and the newest others up to backups_kept in
// all. "Newest" is the file's modification time, not the time in its name:
// names follow the local clock, which may have been set back or moved to
// another time zone since. A backup that cannot be removed stays; the next
// save tries again. A link named as a backup counts as the file it leads
// to, and only the link goes.
void prune(const std::string& directory, const std::string& just_written) {
    struct backup {
        std::int64_t modified;
        backup_order order;
        std::string path;
    };
    std::vector<backup> others;
    for (const folder_file& file : regular_files_in(directory, links::followed)) {
        const std::string path = directory + file.name;
        if (path == just_written) continue;
        const std::optional<backup_order> order = order_of(file.name);
        if (!order) continue;
        others.push_back({file.modified, *order, path});
    }
    const std::size_t kept_others = static_cast<std::size_t>(backups_kept - 1);
    if (others.size() <= kept_others) return;
    std::sort(others.begin(), others.end(), [](const backup& a, const backup& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.order > b.order;
    });
    for (std::size_t i = kept_others; i < others.size(); ++i) remove_file(others[i].path);
}

outcome make_directory(const std::string& directory) {
    if (ensure_config_dir()) return make_folder(directory);
    if (is_folder(directory)) return {};
    return outcome::failure("Cannot create " + directory);
}

}  // namespace

std::string backup_directory() { return config_dir() + "backups/"; }

outcome save_backup(const memory_image& image, std::string_view kind, std::time_t when, std::string& path) {
    const std::string directory = backup_directory();
    if (outcome made = make_directory(directory); !made.ok()) return made;
    path = free_name(directory, std::string(name_prefix) + file_name_time(when) + "-" + std::string(kind));
    const save_outcome saved =
        write_file_safely(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (!saved.ok()) return saved;
    prune(directory, path);
    return {};
}

outcome save_backup(const memory_image& image, std::string_view kind, std::string& path) {
    return save_backup(image, kind, time_now(), path);
}

std::string backup_failure_message(const outcome& failed) { return "Backup Not Saved ( " + failed.reason() + " )"; }

}  // namespace eep
