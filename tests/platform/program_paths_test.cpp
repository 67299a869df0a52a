/*
 * Checks where the program finds its own directory, its settings and its help files.
 * config_dir_for and help_dir_for take every input as an argument, a config_places value or an
 * existence callback, so each rule is tried with chosen directories. default_dir and
 * ensure_config_dir then run against the real executable, with EEP_HOME pointed at a temporary
 * directory.
 */
#include "platform/program_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace eep::test {
namespace {

namespace fs = std::filesystem;


// /proc/self/exe is the Linux link to the running executable; canonical resolves it, and a slash
// is added because the expected directories end in one.
std::string test_program_dir() { return fs::canonical("/proc/self/exe").parent_path().string() + "/"; }

TEST(ProgramPaths, ProgramDirIsTheExecutablesDirectoryNotTheCurrentOne) {
    temporary_directory elsewhere{"eep-paths"};
    const fs::path before = fs::current_path();
    // Moving into another directory shows program_dir does not use the current one. The old
    // directory is restored right after the call so later tests run where they started.
    fs::current_path(elsewhere.plain_path());
    const std::string dir = program_dir();
    fs::current_path(before);
    EXPECT_EQ(dir, test_program_dir());
}

struct config_case {
    const char* what;
    config_places places;
    const char* expected;
};

// Rows give, in order, the EEP_HOME value, the program directory, the build-tree flag, an XDG
// directory, a home directory and a working directory. A non-empty EEP_HOME wins and gains a
// trailing slash. Next comes the program directory when the flag is set, then an absolute XDG
// value plus "eep/", then home plus ".config/eep/" without a doubled slash, as "/home/ham/" shows.
// The working directory comes last.
const config_case config_cases[] = {
    {"EEP_HOME wins over everything", {"/srv/radio", "/opt/eep/", true, "/x", "/home/ham", "/w/"}, "/srv/radio/"},
    {"EEP_HOME keeps its separator", {"/srv/radio/", "/opt/eep/", false, "", "", "/w/"}, "/srv/radio/"},
    {"a build tree keeps its files", {"", "/src/eep/build/src/", true, "/x", "/home/ham", "/w/"},
     "/src/eep/build/src/"},
    {"an installed program uses XDG", {"", "/usr/bin/", false, "/home/ham/cfg", "/home/ham", "/w/"},
     "/home/ham/cfg/eep/"},
    {"no XDG: ~/.config", {"", "/usr/bin/", false, "", "/home/ham", "/w/"}, "/home/ham/.config/eep/"},
    {"a relative XDG is ignored", {"", "/usr/bin/", false, "cfg", "/home/ham/", "/w/"}, "/home/ham/.config/eep/"},
    // A ~/.local install must not send the settings into ~/.local/bin, however
    // writable that is: only the marker says "build tree".
    {"a user's own install", {"", "/home/ham/.local/bin/", false, "", "/home/ham", "/w/"}, "/home/ham/.config/eep/"},
    {"no home at all: the working directory", {"", "/usr/bin/", false, "", "", "/w/"}, "/w/"},
};

TEST(ProgramPaths, ConfigDirChoice) {
    for (const config_case& c : config_cases) EXPECT_EQ(config_dir_for(c.places), c.expected) << c.what;
}

struct help_case {
    const char* what;
    const char* program_dir;
    bool in_build_tree;
    std::vector<std::string> existing;
    const char* expected;
};

// Outside a build tree, share/eep beside the program directory's parent is preferred, so /usr/bin/
// gives /usr/share/eep/ even when the file is missing. The program directory wins only when it
// holds the file and share/eep does not. An empty program directory gives "../share/eep/".
TEST(ProgramPaths, HelpDirChoice) {
    const help_case cases[] = {
        {"a build tree: beside the program", "/src/eep/build/src/", true, {}, "/src/eep/build/src/"},
        {"installed: share/eep", "/usr/bin/", false, {"/usr/share/eep/QELMR358.HLP"}, "/usr/share/eep/"},
        {"installed, file missing: still share/eep", "/usr/bin/", false, {}, "/usr/share/eep/"},
        {"a copy kept beside the program", "/opt/eep/", false, {"/opt/eep/QELMR358.HLP"}, "/opt/eep/"},
        {"share/eep wins over a copy beside", "/opt/eep/bin/", false,
         {"/opt/eep/bin/QELMR358.HLP", "/opt/eep/share/eep/QELMR358.HLP"}, "/opt/eep/share/eep/"},
        {"a program in the working directory", "", false, {}, "../share/eep/"},
    };
    for (const help_case& c : cases) {
        // Existence is answered from the row's list, so no files have to be created.
        auto exists = [&c](const std::string& path) {
            return std::find(c.existing.begin(), c.existing.end(), path) != c.existing.end();
        };
        EXPECT_EQ(help_dir_for(c.program_dir, c.in_build_tree, "QELMR358.HLP", exists), c.expected) << c.what;
    }
}

// default_dir sends names ending in .HLP, in any letter case, to the help directory, computed here
// as the program would compute it. Every other name, even a bare "HLP", goes into the EEP_HOME
// directory.
TEST(ProgramPaths, HelpFilesByNameSettingsInTheConfigDir) {
    temporary_directory home{"eep-paths"};
    scoped_env env("EEP_HOME", home.plain_path().c_str());
    const std::string help_dir = help_dir_for(test_program_dir(), runs_from_build_tree(), "QELMR358.HLP",
                                              [](const std::string& path) { return fs::exists(path); });
    EXPECT_EQ(default_dir("QELMR358.HLP"), help_dir + "QELMR358.HLP");
    // Only the directory prefix is compared, so the test does not depend on the letter case the
    // file name keeps.
    EXPECT_EQ(default_dir("hype.hlp").substr(0, help_dir.size()), help_dir) << "any case of .HLP is a help file";
    EXPECT_EQ(default_dir("EEP.CFG"), home.plain_path() + "/EEP.CFG");
    EXPECT_EQ(default_dir("HLP"), home.plain_path() + "/HLP");
}

TEST(ProgramPaths, EnsureConfigDirCreatesMissingParents) {
    temporary_directory home{"eep-paths"};
    const std::string nested = home.plain_path() + "/a/b";
    scoped_env env("EEP_HOME", nested.c_str());
    ASSERT_FALSE(fs::exists(nested));
    EXPECT_TRUE(ensure_config_dir());
    EXPECT_TRUE(fs::is_directory(nested));
    // A second call on the existing directory must still succeed.
    EXPECT_TRUE(ensure_config_dir()) << "an existing directory is fine";
}

TEST(ProgramPaths, EnsureConfigDirFailsWhereAFileIsInTheWay) {
    temporary_directory home{"eep-paths"};
    // A regular file named "file" sits where a directory of the path must go, so the directory
    // cannot be made.
    const std::string blocked = home.plain_path() + "/file/eep";
    std::ofstream(home.plain_path() + "/file") << "in the way";
    scoped_env env("EEP_HOME", blocked.c_str());
    EXPECT_FALSE(ensure_config_dir());
}

}  // namespace
}  // namespace eep::test
