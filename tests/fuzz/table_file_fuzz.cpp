// The table file reader on arbitrary file contents. A file it accepts must
// come back unchanged through the writer: what was read is written, and
// reading that gives the same text again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/table_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using eep::fuzz::check;
    const std::string diagnostic = eep::read_table_file(eep::fuzz::bytes(data, size));
    if (!diagnostic.empty()) {
        // On a fault the tables are blank again.
        const std::string blank = eep::format_table_file();
        check(eep::read_table_file(blank).empty(), "the blank tables read back");
        check(eep::format_table_file() == blank, "blank tables stay blank");
        return 0;
    }
    const std::string written = eep::format_table_file();
    check(eep::read_table_file(written).empty(), "written tables read back");
    check(eep::format_table_file() == written, "written tables read back the same");
    return 0;
}
