#include "platform/program_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch.h"

namespace eep {
namespace {

namespace fs = std::filesystem;

using test::scoped_env;

class scratch_dir {
public:
    scratch_dir() {
        std::string pattern = (fs::temp_directory_path() / "eep-paths-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~scratch_dir() {
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
    std::string path;
};

std::string test_program_dir() { return fs::canonical("/proc/self/exe").parent_path().string() + "/"; }

TEST(ProgramPaths, ProgramDirIsTheExecutablesDirectoryNotTheCurrentOne) {
    scratch_dir elsewhere;
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path);
    const std::string dir = program_dir();
    fs::current_path(before);
    EXPECT_EQ(dir, test_program_dir());
}

struct config_case {
    const char* what;
    config_places places;
    const char* expected;
};

const config_case config_cases[] = {
    {"EEP_HOME wins over everything", {"/srv/radio", "/opt/eep/", true, "/x", "/home/ham"}, "/srv/radio/"},
    {"EEP_HOME keeps its separator", {"/srv/radio/", "/opt/eep/", false, "", ""}, "/srv/radio/"},
    {"a writable program directory", {"", "/opt/eep/", true, "/x", "/home/ham"}, "/opt/eep/"},
    {"an installed program uses XDG", {"", "/usr/bin/", false, "/home/ham/cfg", "/home/ham"}, "/home/ham/cfg/eep/"},
    {"no XDG: ~/.config", {"", "/usr/bin/", false, "", "/home/ham"}, "/home/ham/.config/eep/"},
    {"a relative XDG is ignored", {"", "/usr/bin/", false, "cfg", "/home/ham/"}, "/home/ham/.config/eep/"},
    {"nowhere else: the program directory", {"", "/usr/bin/", false, "", ""}, "/usr/bin/"},
};

TEST(ProgramPaths, ConfigDirChoice) {
    for (const config_case& c : config_cases) EXPECT_EQ(config_dir_for(c.places), c.expected) << c.what;
}

TEST(ProgramPaths, HelpFilesBesideTheProgramSettingsInTheConfigDir) {
    scratch_dir home;
    scoped_env env("EEP_HOME", home.path.c_str());
    EXPECT_EQ(default_dir("QELMR358.HLP"), test_program_dir() + "QELMR358.HLP");
    EXPECT_EQ(default_dir("hype.hlp"), test_program_dir() + "hype.hlp");
    EXPECT_EQ(default_dir("EEP.CFG"), home.path + "/EEP.CFG");
    EXPECT_EQ(default_dir("HLP"), home.path + "/HLP");
}

TEST(ProgramPaths, EnsureConfigDirCreatesMissingParents) {
    scratch_dir home;
    const std::string nested = home.path + "/a/b";
    scoped_env env("EEP_HOME", nested.c_str());
    ASSERT_FALSE(fs::exists(nested));
    EXPECT_TRUE(ensure_config_dir());
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(ensure_config_dir()) << "an existing directory is fine";
}

TEST(ProgramPaths, EnsureConfigDirFailsWhereAFileIsInTheWay) {
    scratch_dir home;
    const std::string blocked = home.path + "/file/eep";
    std::ofstream(home.path + "/file") << "in the way";
    scoped_env env("EEP_HOME", blocked.c_str());
    EXPECT_FALSE(ensure_config_dir());
}

}  // namespace
}  // namespace eep
