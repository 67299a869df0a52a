// The file panel's path arithmetic on arbitrary typed texts. Input: a byte
// that picks the panel's current directory, then texts separated by line
// ends, applied one after another as the user would type them. Drive D: is
// a small scratch tree; C: is the host's root, its current directory the
// process's (left alone: the fuzzer reads its corpus by relative paths).
// Every error panel is answered with Esc.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "cua/dialog.h"
#include "cua/screen.h"
#include "fuzz_support.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "stdpanel/file_panel.h"

namespace {

using eep::fuzz::check;

class esc_forever : public eep::keyboard_device {
public:
    bool key_waiting() override { return true; }
    eep::key_code read_key() override { return eep::key::esc; }
};

const eep::fuzz::scratch_dir& scratch() {
    static const eep::fuzz::scratch_dir dir;
    return dir;
}

void set_up_once() {
    static const bool done = [] {
        const std::filesystem::path& root = scratch().path();
        std::filesystem::create_directories(root / "D" / "SUB" / "DEEP");
        std::filesystem::create_directories(root / "D" / "lower" / "Mixed Case");
        std::filesystem::create_directories(root / "D" / "LONGDIRECTORYNAME.EXTENSION");
        scratch().write("D/CHAN.TXT", "x");
        scratch().write("D/SUB/INNER.TXT", "x");
        ::setenv("EEP_DRIVE_D", (root / "D").c_str(), 1);
        eep::dos_fs_reset();
        eep::dos_setdisk(3);
        eep::init_tcua(0, 0);
        eep::beep_errors = 0;
        static esc_forever keyboard;
        eep::set_keyboard(&keyboard);
        return true;
    }();
    (void)done;
}

bool upper_case(std::string_view text) {
    for (const char c : text)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

// What normalize_path promises of a path it accepts: the drive part, one
// backslash after it and after every name, and no "." or ".." names left;
// normalising it again changes nothing.
void check_normalized(std::string path) {
    const std::string before = path;
    if (eep::normalize_path(path) == 0) {
        check(path == before, "a refused path is left alone");
        return;
    }
    check(path.size() >= 3 && path.substr(0, 2) == before.substr(0, 2) && path[2] == '\\',
          "a normalised path keeps its drive part and a backslash");
    check(path.back() == '\\', "a normalised path ends in a backslash");
    const std::string names = path.substr(2);
    check(names.find("\\\\") == std::string::npos, "no empty names");
    check(names.find("\\.\\") == std::string::npos && names.find("\\..\\") == std::string::npos, "no dot names");
    std::string again = path;
    check(eep::normalize_path(again) == 1 && again == path, "normalising twice changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    if (size < 1) return 0;
    static const char* const starts[] = {"D:\\", "D:\\SUB\\", "D:\\SUB\\DEEP\\", "D:\\LOWER\\", "C:\\"};
    std::string directory = starts[data[0] % std::size(starts)];
    std::string pattern = "*.*";
    std::string_view rest = eep::fuzz::bytes(data + 1, size - 1);

    while (true) {
        const std::size_t end = rest.find('\n');
        const std::string_view text = rest.substr(0, end);
        check_normalized(std::string(text));
        check_normalized(directory + std::string(text));

        const std::string old_directory = directory;
        const std::string old_pattern = pattern;
        if (eep::modify_path(directory, pattern, text) == 1) {
            check(directory.size() >= 3 && directory[1] == ':' && directory[2] == '\\' && directory.back() == '\\',
                  "the directory is X:\\...\\");
            check(static_cast<int>(directory.size()) <= eep::file_text_size, "the directory fits the field");
            check(upper_case(directory) && upper_case(pattern), "directory and pattern are upper case");
            check(!pattern.empty(), "there is a pattern");
        } else {
            check(directory == old_directory && pattern == old_pattern, "a failure changes nothing");
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
