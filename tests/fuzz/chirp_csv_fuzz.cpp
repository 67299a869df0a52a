// The CSV importer on arbitrary text. An import without faults is installed;
// the channels it gave must then export and import again to the same rows,
// and exporting those gives the same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/chirp_csv.h"
#include "fuzz_support.h"
#include "tables/channel_table.h"

using eep::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = eep::fuzz::bytes(data, size);
    for (const eep::csv_record& record : eep::split_csv_records(text))
        check(record.line >= 1, "records are counted from line 1");

    eep::new_channel_list();
    eep::new_call_list();
    eep::new_band_list();
    const eep::chirp_csv_import import = eep::read_chirp_csv(text);
    for (const eep::csv_channel& channel : import.channels)
        check(channel.number >= 0 && channel.number < eep::channel_count, "a channel number in range");
    const bool applied = eep::apply_chirp_csv(import);
    check(applied == import.ok(), "an import is applied exactly when it has no faults");
    if (!applied) return 0;

    const std::string exported = eep::export_chirp_csv();
    const eep::chirp_csv_import again = eep::read_chirp_csv(exported);
    check(again.ok(), "an export imports without faults");
    eep::new_channel_list();
    check(eep::apply_chirp_csv(again), "an export applies");
    check(eep::export_chirp_csv() == exported, "export, import and export give the same text");
    return 0;
}
