// The terminal input decoder on arbitrary byte streams split into reads at
// arbitrary times. Input: a flags byte (bit 0: UTF-8), an escape delay byte
// (times 4 ms), then reads, each a control byte (low nibble: how many bytes
// follow; high nibble: milliseconds, times 8, since the read before) and its
// bytes. After the last read and the escape delay, nothing may wait for time
// any more: a lone or broken-off ESC always settles.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using eep::fuzz::check;
    if (size < 2) return 0;
    const bool utf8 = (data[0] & 1) != 0;
    const unsigned delay = data[1] * 4u;
    eep::key_decoder decoder(delay, utf8);
    std::string_view rest = eep::fuzz::bytes(data + 2, size - 2);
    std::uint64_t now = 1000;
    while (!rest.empty()) {
        const auto control = static_cast<unsigned char>(rest[0]);
        rest.remove_prefix(1);
        now += (control >> 4) * 8u;
        const std::string_view read = rest.substr(0, control & 0x0F);
        rest.remove_prefix(read.size());
        if (const auto due = decoder.deadline(); due && *due <= now) decoder.poll(now);
        decoder.feed(read, now);
        if (const auto due = decoder.deadline()) check(*due >= now, "a deadline never lies before the newest read");
    }
    if (const auto due = decoder.deadline()) {
        decoder.poll(*due);
        check(!decoder.deadline(), "the escape delay settles every waiting sequence");
    }
    return 0;
}
