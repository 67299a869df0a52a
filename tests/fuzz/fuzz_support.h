// Shared by the fuzz targets: a scratch directory that lives as long as the
// process, whole-file writes, and a check that stops the run loudly (so the
// fuzzer records the input) when a property of the code under test breaks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/scratch.h"

namespace eep::fuzz {

// Aborts with a message when condition is false.
inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The input as a string view of bytes.
inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A directory made once per process and removed when it ends normally.
class scratch_dir {
public:
    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    // Writes contents exactly and returns the file's path.
    std::string write(std::string_view name, std::string_view contents) const {
        const std::string where = file(name);
        std::ofstream out(where, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close();
        check(out.good(), "writing a scratch file");
        return where;
    }

private:
    test::temporary_directory dir_{"eep-fuzz"};
    std::filesystem::path path_ = dir_.plain_path();
};

}  // namespace eep::fuzz
