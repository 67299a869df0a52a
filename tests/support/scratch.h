// Scratch space for tests: temporary directories removed afterwards, and
// environment variables put back as they were.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace eep::test {

// Sets an environment variable, or unsets it for a null value, for the life
// of the object.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    scoped_env(const char* name, const std::string& value) : scoped_env(name, value.c_str()) {}
    ~scoped_env() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh directory, removed with everything in it at the end. Its path ends
// with a slash, so that a name can be appended directly.
class temporary_directory {
public:
    explicit temporary_directory(const char* prefix = "eep-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern + "/";
    }
    ~temporary_directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    temporary_directory(const temporary_directory&) = delete;
    temporary_directory& operator=(const temporary_directory&) = delete;

    std::string file(const std::string& name) const { return path + name; }
    // Writes the bytes exactly; returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

    std::string path;
};

// EEP_HOME in a temporary directory, so that the program's settings and
// backups land there.
class temporary_home {
public:
    explicit temporary_home(const char* prefix = "eep-home") : dir_(prefix), env_("EEP_HOME", dir_.path) {}
    const std::string& path() const { return dir_.path; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string backups() const { return dir_.path + "backups/"; }

    // The names of the files in the backups folder, sorted.
    std::vector<std::string> backup_names() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(backups(), error))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    temporary_directory dir_;
    scoped_env env_;
};

}  // namespace eep::test
