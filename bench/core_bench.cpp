// Costs of the work behind Open, Save, Read and Write on full tables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/table_file.h"
#include "radio/image_codec.h"
#include "tables/channel_table.h"

namespace eep {
namespace {

// Every row of all three tables filled.
void fill_tables() {
    // Each table is reset before rows are merged, so every benchmark starts from the same contents
    // whatever ran before it.
    new_channel_list();
    new_call_list();
    new_band_list();
    for (int n = 0; n < channel_count; ++n) {
        char frequency[16];
        // Worked example: n = 0 gives "010.1000", and n = 95 gives 10 + 95 % 90 = 15 and 1000 + 95
        // = 1095, so "015.1095".
        std::snprintf(frequency, sizeof frequency, "%03d.%04d", 10 + n % 90, 1000 + n);
        // The same text goes into both frequency fields; the last two arguments cycle through 1 to
        // 3 and 1 to 2 as n grows.
        merge_channel(channel_list[static_cast<std::size_t>(n)], n, frequency, frequency, 1 + n % 3, 1 + n % 2);
    }
    merge_call(call_list[0], "014.2000", "014.2500", 2, 1);
    for (int n = 0; n < band_count; ++n) {
        merge_band(band_list[static_cast<std::size_t>(n)], n, "001.8000", "002.0000");
    }
}

void BM_FormatTableFile(benchmark::State& state) {
    fill_tables();
    for (auto _ : state) benchmark::DoNotOptimize(format_table_file());
}
BENCHMARK(BM_FormatTableFile);

void BM_ReadTableFile(benchmark::State& state) {
    fill_tables();
    // The file text is made once, outside the timed loop, so only parsing is measured.
    const std::string contents = format_table_file();
    for (auto _ : state) benchmark::DoNotOptimize(read_table_file(contents));
}
BENCHMARK(BM_ReadTableFile);

void BM_EncodeAndDecodeImage(benchmark::State& state) {
    fill_tables();
    for (auto _ : state) {
        // The image is encoded and then decoded in the same iteration, so the pair is timed as one
        // round trip.
        memory_image image = encode_image();
        decode_image(image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_EncodeAndDecodeImage);

}  // namespace
}  // namespace eep
