// The host file system seen as DOS sees a disk: drive letters, backslashes,
// names found whatever their case, directory search with attributes, a
// current drive and one current directory per drive, free space — and the
// critical device-error hook that lets the user retry or cancel an operation
// the device refused.
//
// Drives. C: is the host root "/" and its current directory is the process's
// working directory. EEP_DRIVE_<LETTER>=/some/dir adds drive <LETTER>: with
// that directory as its root (EEP_DRIVE_C is ignored: C: is always "/"); each
// such drive keeps its own current directory here, starting at its root. The
// environment is read on first use and again by dos_fs_reset.
//
// Paths. A DOS path is "X:" (optional), then components separated by '\'
// ('/' is accepted wherever '\' is). Without a leading separator it starts
// at the drive's current directory; without a drive, on the current drive.
// "." and ".." are taken lexically; ".." at a drive's root is an error (it
// never leaves the drive). Each component is turned into the host entry with
// exactly that name, else the one entry whose name matches ignoring case
// (ASCII letters), else the entry whose DOS name (below) it is. A component
// with a wildcard, or one that several entries match ignoring case and none
// exactly, names nothing. A name that no entry has is, for writing, a new
// file of that name in lower case ("HF.TXT" becomes hf.txt).
//
// DOS names. Every host entry has exactly one DOS name, and a DOS name leads
// back to exactly one entry. A host name that no other entry of its folder
// equals ignoring case, that holds no space, wildcard, backslash, colon or
// control character, and whose DOS path fits dos_path_limit, is its own DOS
// name. Every other gets an alias as long-name file systems make them:
// "UPPER~1.TXT", "MYRADI~1.TXT", numbered in the bytewise order of the host
// names and never equal to another entry's DOS name.
//
// Drive numbers are 0 for A:, 1 for B:, 2 for C: … 25 for Z: throughout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace eep {

// ---------------------------------------------------------------- attributes

inline constexpr int fa_rdonly = 0x01;  // not writable by us (see dos_find)
inline constexpr int fa_hidden = 0x02;  // a dot-file
inline constexpr int fa_system = 0x04;  // a device, pipe or socket
inline constexpr int fa_label = 0x08;   // never reported: hosts have no labels
inline constexpr int fa_direc = 0x10;
inline constexpr int fa_arch = 0x20;    // never set: hosts keep no archive bit

// ------------------------------------------------------------- result codes

// The DOS error numbers the services return (0 = success).
inline constexpr int dos_ok = 0;
inline constexpr int dos_path_not_found = 3;  // a directory of the path is missing
inline constexpr int dos_access_denied = 5;
inline constexpr int dos_invalid_drive = 15;
inline constexpr int dos_no_more_files = 18;  // search ended, or nothing matched

// ------------------------------------------------------------------- drives

// Rereads EEP_DRIVE_*; the current drive becomes C: and every other drive's
// current directory its root. The program calls nothing of this; tests do.
void dos_fs_reset();

bool dos_drive_exists(int drive);
// The current drive; C: (2) at start.
int dos_getdisk();
// Makes drive current when it exists and returns 0; otherwise leaves the
// current drive alone and returns dos_invalid_drive.
int dos_setdisk(int drive);

// The host directory that is the drive's root, without a trailing '/'
// except for "/" itself; nullopt for a drive that does not exist.
std::optional<std::string> dos_drive_root(int drive);

// The drive's current directory as DOS gives it: without drive and leading
// backslash, components separated by '\' ("" at the root, "HOME\ANNA"
// style), each by its DOS name (callers upper-case what they show). nullopt when the drive does not exist or its current directory
// cannot be read (the process's working directory was removed).
std::optional<std::string> dos_getcurdir(int drive);

// Makes path the current directory of its drive (not the current drive, as
// on DOS). For C: this is the process's working directory. Returns dos_ok,
// dos_invalid_drive, or dos_path_not_found when path is not an existing
// directory (or climbs above the root).
int dos_chdir(std::string_view path);

// Free bytes on the drive for us (statvfs: available blocks × fragment
// size); nullopt when the drive does not exist or cannot be read.
std::optional<unsigned long long> dos_disk_free(int drive);

// -------------------------------------------------------------------- paths

// The longest DOS path the program's file fields hold.
inline constexpr std::size_t dos_path_limit = 80;

// The host path a DOS path names; "" when its drive does not exist, a ".."
// climbs above the drive's root, or a component names nothing (see Paths).
// A name that no entry has is kept as given. Never raises a critical error.
std::string dos_to_host(std::string_view dos_path);

// The DOS names of the entries of one folder, given their host names (not
// "." and "..") and the length of the folder's own DOS path ("D:\LONG\"
// is 8); one for each host name, in the order given.
std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names, std::size_t dir_length);

// The DOS path of an existing directory as "X:\A\B\", each component by
// its DOS name; nullopt when the path names no directory.
std::optional<std::string> dos_directory_name(std::string_view path);

// A path as the program's texts show it, in upper case with backslashes.
// One from the root — a host path such as /usr/share/eep/QELMR358.HLP, or
// a DOS path with drive and backslash — gets its drive, and each component
// that names an entry its DOS name, as the file panel shows it:
// "C:\USR\SHARE\EEP\QELMR358.HLP". Components that name nothing keep
// their names; a relative path stays as given. Never raises a critical
// error.
std::string dos_path_name(std::string_view path);

// The parts of a path as typed: drive "X:" or "", directory up to and
// including the last separator (a final "." or ".." belongs to it), name,
// and extension from the last dot of what remains, dot included. Nothing is
// cut to 8.3 lengths; callers apply the limits they show.
struct dos_path_parts {
    std::string drive;
    std::string dir;
    std::string name;
    std::string ext;
};
dos_path_parts dos_fnsplit(std::string_view path);
// Joins parts: a '\' is put after a non-empty directory that lacks one and a
// '.' before an extension that lacks it.
std::string dos_fnmerge(const dos_path_parts& parts);

// True when the wildcard pattern (*, ?) matches the name, ignoring the case
// of ASCII letters. As on DOS, "*.*" matches every name, a pattern ending
// in ".*" also matches names without a dot ("CH*.*" matches "CHAN"), and a
// pattern ending in "." matches only names without a dot.
bool dos_match(std::string_view pattern, std::string_view name);

// --------------------------------------------------------- directory search

// One entry of a directory search: its DOS name, and its host name as it
// is (the two differ for an alias). Attributes: fa_direc for a directory (a link counts as what it points
// to); fa_hidden for a name beginning with '.' (not "." and ".."); fa_system
// for anything that is neither a regular file nor a directory; fa_rdonly
// for a non-directory that we may not write — its owner's write bit is off,
// or access() refuses it. The owner's bit is what makes a file read-only
// also for root, who may write everything.
struct dos_find {
    std::string name;       // the DOS name
    std::string host_name;
    int attrib = 0;
    unsigned long long size = 0;
    int year = 0;  // full year (2001); modification time, local time
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;   // 0-23
    int minute = 0;
    int second = 0;

    // Search state, the services' own.
    struct entry {
        std::string name;
        std::string host_name;
        int attrib = 0;
        unsigned long long size = 0;
        long long mtime = 0;
    };
    std::vector<entry> found_;
    std::size_t next_ = 0;
};

// Searches the directory of pattern (a DOS path whose last component may
// hold wildcards) for entries matching it by their DOS or their host name.
// Entries with fa_hidden, fa_system or fa_direc are reported only when
// attributes holds those bits; read-only and plain entries always. "." and
// ".." are reported in every directory but a drive's root, as DOS does.
// Entries come sorted by host name (byte order).
// Returns dos_ok with the first entry in f, dos_path_not_found when the
// directory does not exist (or the drive does not), or dos_no_more_files
// when nothing matched.
int dos_findfirst(std::string_view pattern, dos_find& f, int attributes);
// The next entry: dos_ok, or dos_no_more_files at the end.
int dos_findnext(dos_find& f);

// ---------------------------------------------------------------- files

// A file found by its DOS path and held by its host path, so that it can be
// read or written again exactly, whatever came or went in its folder since:
// the table file the program opened or saved.
struct dos_file {
    int drive = 2;     // the drive it was named on, for the critical error panel
    std::string host;  // its host path
};

// Finds the entry a DOS path names, for reading. Returns 0, ENOENT when no
// entry has that name, or EINVAL when the name names nothing (a wildcard, or
// several entries equal ignoring case and none exactly).
int dos_locate_input(std::string_view path, dos_file& file);
// The same for writing: a name that no entry has in an existing folder is a
// new file, its host name in lower case; ENOENT when a folder is missing.
int dos_locate_output(std::string_view path, dos_file& file);

// True when the path names an existing entry, file or directory.
bool dos_file_exists(std::string_view path);
// The entry's attributes as a search reports them; nullopt when it is gone.
std::optional<int> dos_file_attributes(const dos_file& file);

// Reads a whole regular file. Anything else (a directory, a pipe, a device)
// is refused, so a name chosen from a list can only ever be read as a file.
outcome dos_read_file(std::string_view path, std::string& data);
outcome dos_read_file(const dos_file& file, std::string& data);

// Writes data to the file with write_file_safely: the old file stays whole
// unless every byte was written, and a new file never replaces one that
// appeared meanwhile.
save_outcome dos_write_file(std::string_view path, std::string_view data);
save_outcome dos_write_file(const dos_file& file, std::string_view data);

// Whether the file could be written, without touching it: an existing
// regular file we may write, or a new name in a folder that takes it.
// Nothing is made. Returns 0 or the system's error number (EINVAL for a
// name that names nothing, or for what is not a regular file).
int dos_test_output(std::string_view path);
int dos_test_output(const dos_file& file);

// --------------------------------------------------- critical device errors

// Error codes given to the handler.
inline constexpr int critical_write_protect = 0;
inline constexpr int critical_not_ready = 2;
inline constexpr int critical_write_fault = 10;
inline constexpr int critical_read_fault = 11;
inline constexpr int critical_general_failure = 12;

// The allowed-actions word: its high byte holds what the handler may answer.
inline constexpr int critical_allow_fail = 0x0800;
inline constexpr int critical_allow_retry = 0x1000;
inline constexpr int critical_allow_ignore = 0x2000;

// The handler's answers.
inline constexpr int critical_ignore = 0;
inline constexpr int critical_retry = 1;
inline constexpr int critical_abort = 2;
inline constexpr int critical_fail = 3;

// Called while a file service is failing because of the device, not the
// request: EROFS → Write Protect; ENOMEDIUM, ENXIO, ENODEV → Drive Not
// Ready; EIO → Read Fault or Write Fault; EMEDIUMTYPE, EREMOTEIO, ESTALE,
// ENOLINK, ECOMM → General Failure. The services allow retry and fail;
// device is the drive, "C:". Retry repeats the whole operation; any other
// answer makes it fail with the system's error, and the caller reports it
// as usual. Without a handler device errors simply fail.
using critical_error_handler = int (*)(int error_code, int allowed_actions, std::string_view device);

// Installs handler (null: none); returns the previous one.
critical_error_handler set_critical_error_handler(critical_error_handler handler);

// The code the handler gets for a system error number, or -1 when the error
// is the request's, not the device's.
int critical_error_code(int error, bool writing);

// Test seam: the next `times` device operations of these services fail with
// the system error number `error` before touching the host.
void dos_inject_device_error(int error, int times = 1);

}  // namespace eep
