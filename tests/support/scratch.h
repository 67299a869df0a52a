// Scratch space for tests: temporary directories removed afterwards, and
// environment variables and the working directory put back as they were.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace eep::test {

// Sets an environment variable, or unsets it for a null value, for the life
// of the object.
class scoped_env {
public:
    scoped_env(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) old_ = old;
        if (value != nullptr)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    scoped_env(std::string name, const std::string& value) : scoped_env(std::move(name), value.c_str()) {}
    ~scoped_env() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    std::string name_;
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
    // A test may have taken away its own permissions on the directory.
    ~temporary_directory() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path, ignored);
    }
    temporary_directory(const temporary_directory&) = delete;
    temporary_directory& operator=(const temporary_directory&) = delete;

    std::string file(const std::string& name) const { return path + name; }
    // The path without its final slash, as a user names a directory.
    std::string plain_path() const { return path.substr(0, path.size() - 1); }
    // Writes the bytes exactly; returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

    std::string path;
};

// Runs the test body with the process in another working directory.
class working_directory {
public:
    explicit working_directory(const std::filesystem::path& path) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~working_directory() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    working_directory(const working_directory&) = delete;
    working_directory& operator=(const working_directory&) = delete;

private:
    std::filesystem::path saved_;
};

// EEP_HOME in a temporary directory, so that the program's settings and
// backups land there.
class temporary_home {
public:
    explicit temporary_home(const char* prefix = "eep-home") : dir_(prefix), env_("EEP_HOME", dir_.path) {}
    const std::string& path() const { return dir_.path; }
    std::string plain_path() const { return dir_.plain_path(); }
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
