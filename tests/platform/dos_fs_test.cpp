/*
 * Tests the DOS file layer: drive letters mapped onto host directories through EEP_DRIVE_*
 * variables, DOS paths resolved to host paths ignoring case, wildcard matching, path splitting,
 * short aliases for host names, attribute-filtered directory search, per-drive current
 * directories, free space, reading and writing, and the critical-error handler. The DosFs fixture
 * makes a temporary directory drive D:, sets the environment, and calls `dos_fs_reset` so the
 * layer takes its drives from that environment. Device errors are forced with
 * `dos_inject_device_error` and `inject_write_failure`. `recording_handler` logs each handler call
 * into globals and answers from a queue the test fills.
 */
#include "platform/dos_fs.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace eep {
namespace {

namespace fs = std::filesystem;

// Drives are numbered from A: as 0, so C: is 2, D: is 3 and E: is 4.
constexpr int drive_c = 2;
constexpr int drive_d = 3;
constexpr int drive_e = 4;

// ------------------------------------------------------------- the handler

struct handler_call {
    // The critical-error code the layer passed, such as `critical_read_fault`.
    int code;
    // The mask of answers the handler may give, built from `critical_allow_*` bits.
    int allowed;
    // The drive the error happened on, for example "D:".
    std::string device;
};
// Every handler call in order; tests clear it before each step they check.
std::vector<handler_call> handler_calls;
std::deque<int> handler_answers;  // critical_fail once they run out

// Answers are popped one per call, so a test can script a sequence such as retry and then fail.
int recording_handler(int code, int allowed, std::string_view device) {
    handler_calls.push_back({code, allowed, std::string(device)});
    if (handler_answers.empty()) return critical_fail;
    int answer = handler_answers.front();
    handler_answers.pop_front();
    return answer;
}

// ---------------------------------------------------------------- fixture

// Drive D: is a fresh temporary directory; no other EEP_DRIVE_* is set.
// The process's working directory, the environment and the handler are put
// back afterwards.
class DosFs : public ::testing::Test {
protected:
    // Every drive variable except D's is unset and D's points at the temporary root. A deque never
    // relocates its elements on `emplace_back`, so each `scoped_env` stays where it was built
    // until `TearDown` clears them.
    void SetUp() override {
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (letter != 'D') drive_variables.emplace_back(std::string("EEP_DRIVE_") + letter, nullptr);
        drive_variables.emplace_back("EEP_DRIVE_D", root);
        // The reset comes after the variables are set, so the drive table reflects this test's
        // environment.
        dos_fs_reset();
        // Tests start with no handler; the previous one is kept so `TearDown` can reinstall it.
        previous_handler = set_critical_error_handler(nullptr);
        handler_calls.clear();
        handler_answers.clear();
    }

    // The environment is restored first, then the reset makes the layer re-read the restored
    // variables, then the handler goes back.
    void TearDown() override {
        drive_variables.clear();
        dos_fs_reset();
        set_critical_error_handler(previous_handler);
    }

    std::string host(const std::string& relative) const { return root + "/" + relative; }

    void make_file(const std::string& relative, const std::string& content = "x") const {
        // The temporary stream writes and closes at the end of the statement, so the file is
        // complete before the test goes on.
        std::ofstream(host(relative), std::ios::binary) << content;
    }
    void make_dir(const std::string& relative) const { fs::create_directories(host(relative)); }

    std::string contents(const std::string& relative) const {
        std::ifstream in(host(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names a search reports, in order.
    static std::vector<std::string> search(std::string_view pattern, int attributes) {
        std::vector<std::string> names;
        dos_find f;
        // Collects the DOS names until `dos_findfirst` or `dos_findnext` returns anything other
        // than `dos_ok`; an empty result covers both no match and a missing directory.
        for (int result = dos_findfirst(pattern, f, attributes); result == dos_ok; result = dos_findnext(f))
            names.push_back(f.name);
        return names;
    }

    // The entry a search finds for one name.
    static std::optional<dos_find> find_one(std::string_view path, int attributes = 0x37) {
        dos_find f;
        if (dos_findfirst(path, f, attributes) != dos_ok) return std::nullopt;
        return f;
    }

    // A host path in DOS form on drive C:.
    static std::string on_c(const std::string& host_path) {
        // Because C: is the host root, a host path becomes its DOS form by prefixing "C:" and
        // turning slashes round, e.g. "/tmp/x" becomes "C:\tmp\x".
        std::string path = "C:" + host_path;
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    // ASCII-only upper-casing, matching how `dos_path_name` shows names that need no alias.
    static std::string upper(std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }

    // Members are initialised in declaration order: the directory exists before `root`
    // canonicalises it, and `saved_cwd` is read before any test changes directory. `cwd_kept` puts
    // that directory back when the fixture is destroyed.
    test::temporary_directory dir{"eep-dosfs"};
    const std::string root = fs::canonical(dir.path).string();
    const fs::path saved_cwd = fs::current_path();
    test::working_directory cwd_kept{saved_cwd};
    std::deque<test::scoped_env> drive_variables;
    critical_error_handler previous_handler = nullptr;
};

// ----------------------------------------------------------------- drives

TEST_F(DosFs, DrivesAreCAndThoseNamedByTheEnvironment) {
    ::setenv("EEP_DRIVE_E", "relative/dir/", 1);
    ::setenv("EEP_DRIVE_C", root.c_str(), 1);
    // EEP_DRIVE_E and EEP_DRIVE_C already have `scoped_env` entries from `SetUp`, so these
    // `setenv` calls are undone in `TearDown`; the reset makes them take effect.
    dos_fs_reset();
    for (int drive = 0; drive < 26; ++drive) {
        SCOPED_TRACE(static_cast<char>('A' + drive));
        EXPECT_EQ(dos_drive_exists(drive), drive == drive_c || drive == drive_d || drive == drive_e);
    }
    EXPECT_FALSE(dos_drive_exists(-1));
    EXPECT_FALSE(dos_drive_exists(26));
    // Although EEP_DRIVE_C names the temporary root, C: still maps to "/".
    EXPECT_EQ(dos_drive_root(drive_c), "/") << "C: is always the host root";
    EXPECT_EQ(dos_drive_root(drive_d), root);
    // "relative/dir/" is joined to the directory saved at start-up and loses its trailing slash.
    EXPECT_EQ(dos_drive_root(drive_e), (saved_cwd / "relative/dir").string())
        << "a relative directory is taken from where the program started, without its final slash";
    // F: (5) has no variable, so it has no root.
    EXPECT_EQ(dos_drive_root(5), std::nullopt);
}

TEST_F(DosFs, SwitchingDrivesOnlyToOnesThatExist) {
    EXPECT_EQ(dos_getdisk(), drive_c);
    EXPECT_EQ(dos_setdisk(drive_d), dos_ok);
    EXPECT_EQ(dos_getdisk(), drive_d);
    // A: (0) is not mapped, so the switch is refused.
    EXPECT_EQ(dos_setdisk(0), dos_invalid_drive);
    EXPECT_EQ(dos_getdisk(), drive_d) << "a missing drive leaves the current one";
    // The reset also makes C: the current drive again.
    dos_fs_reset();
    EXPECT_EQ(dos_getdisk(), drive_c);
}

// ------------------------------------------------------------ resolution

TEST_F(DosFs, ResolvesEachComponentExactNameFirstThenIgnoringCase) {
    make_dir("Radio/Bands");
    make_file("Hf.txt");
    make_file("Radio/Chan.txt");
    make_file("dup.txt");
    make_file("Dup.txt");
    make_file("Mixed");
    make_file("MIXED");
    struct case_ {
        const char* dos;
        std::string host;
    };
    // An empty expected host path means the DOS path names nothing. Mixed slashes, "." and "..",
    // and a drive with no backslash all resolve relative to D:'s root, since D:'s current
    // directory starts there.
    const case_ cases[] = {
        {"D:\\HF.TXT", host("Hf.txt")},
        {"D:\\hf.txt", host("Hf.txt")},
        {"d:\\RADIO\\CHAN.TXT", host("Radio/Chan.txt")},
        {"D:/radio/bands/", host("Radio/Bands")},
        {"D:\\radio/chan.TXT", host("Radio/Chan.txt")},
        {"D:\\Radio\\..\\.\\hf.txt", host("Hf.txt")},
        {"D:HF.TXT", host("Hf.txt")},
        {"D:\\", root},
        {"D:", root},
        // A name no entry has keeps its spelling here (a new file is made
        // in lower case, see the writing tests).
        {"D:\\RADIO\\NEW.TXT", host("Radio/NEW.TXT")},
        {"D:\\NEWDIR\\NEW.TXT", host("NEWDIR/NEW.TXT")},
        // Two entries equal ignoring case: only an exact name picks one, and
        // a name that matches both and neither exactly names nothing.
        {"D:\\DUP.TXT", ""},
        {"D:\\DUP.TXT\\X", ""},
        {"D:\\Dup.txt", host("Dup.txt")},
        {"D:\\dup.txt", host("dup.txt")},
        {"D:\\mixed", ""},
        {"D:\\MIXED", host("MIXED")},
        // Wildcards never name an entry.
        {"D:\\H?.TXT", ""},
        {"D:\\*.*", ""},
        // Nothing above a drive's root, no drive that is not there.
        {"D:\\..", ""},
        {"D:\\RADIO\\..\\..\\ETC", ""},
        {"Q:\\X", ""},
        {"1:\\X", ""},
    };
    // Each case is resolved on its own; the trace names the DOS path on failure.
    for (const case_& c : cases) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(dos_to_host(c.dos), c.host);
    }
    // A NUL would make the host see a shorter name: another file.
    EXPECT_EQ(dos_to_host(std::string_view("D:\\HF.TXT\0.BAK", 14)), "");
}

TEST_F(DosFs, DriveCIsTheHostRootWithTheProcesssDirectory) {
    make_file("Hf.txt");
    // `on_c(root)` reaches the temporary directory through C:'s host-root mapping.
    EXPECT_EQ(dos_to_host(on_c(root) + "\\HF.TXT"), host("Hf.txt"));
    // Changing the process directory changes C:'s current directory, so relative names and
    // "C:name" resolve under `root`.
    fs::current_path(root);
    EXPECT_EQ(dos_to_host("HF.TXT"), host("Hf.txt")) << "C: is current and its directory is the process's";
    EXPECT_EQ(dos_to_host("C:hf.txt"), host("Hf.txt"));
    EXPECT_EQ(dos_to_host("C:\\"), "/");
    // ".." above "/" is refused like ".." above any drive root.
    EXPECT_EQ(dos_to_host("C:\\.."), "");
}

// -------------------------------------------------------------- patterns

TEST(DosMatch, WildcardsAsDosHasThem) {
    struct case_ {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const case_ cases[] = {
        {"*.*", "CHAN", true},         {"*.*", "a.b.c", true},        {"*.*", ".profile", true},
        {"*", "chan.txt", true},       {"*.TXT", "hf.txt", true},     {"*.TXT", "hf.txt.bak", false},
        {"*.TXT", "hftxt", false},     {"CH*.*", "CHAN", true},       {"CH*.*", "chan.txt", true},
        {"CH*.*", "xCHAN", false},     {"CH??.TXT", "chan.txt", true}, {"CH??.TXT", "chann.txt", false},
        {"CH??.TXT", "ch.txt", false}, {"*.", "README", true},        {"*.", "read.me", false},
        {"HF.TXT", "hf.TXT", true},    {"HF.TXT", "hf.txt2", false},  {"..", "..", true},
        {"..", ".", false},            {".", ".", true},               {"", "x", false},
        {"a*b*c", "aXbYc", true},      {"a*b*c", "aXbY", false},      {"*b", "bbb", true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(dos_match(c.pattern, c.name), c.matches);
    }
}

TEST(DosPaths, SplitAndMerge) {
    struct case_ {
        const char* path;
        dos_path_parts parts;
        const char* merged;  // the parts joined again
    };
    const case_ cases[] = {
        {"C:\\DIR\\CHAN.TXT", {"C:", "\\DIR\\", "CHAN", ".TXT"}, "C:\\DIR\\CHAN.TXT"},
        {"ABC", {"", "", "ABC", ""}, "ABC"},
        {"*.TXT", {"", "", "*", ".TXT"}, "*.TXT"},
        {".TXT", {"", "", "", ".TXT"}, ".TXT"},
        {"a.b.c", {"", "", "a.b", ".c"}, "a.b.c"},
        {"D:", {"D:", "", "", ""}, "D:"},
        // A final "." or ".." is a directory, and joining ends it with '\'.
        {"D:..", {"D:", "..", "", ""}, "D:..\\"},
        {"\\DIR\\.", {"", "\\DIR\\.", "", ""}, "\\DIR\\.\\"},
        {"SUB\\..", {"", "SUB\\..", "", ""}, "SUB\\..\\"},
        {"dir/sub/long-name.text", {"", "dir/sub/", "long-name", ".text"}, "dir/sub/long-name.text"},
        {"dir.d\\name", {"", "dir.d\\", "name", ""}, "dir.d\\name"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.path);
        // Each path is split, each part is compared, and the parts are merged again to check the
        // join.
        dos_path_parts parts = dos_fnsplit(c.path);
        EXPECT_EQ(parts.drive, c.parts.drive);
        EXPECT_EQ(parts.dir, c.parts.dir);
        EXPECT_EQ(parts.name, c.parts.name);
        EXPECT_EQ(parts.ext, c.parts.ext);
        EXPECT_EQ(dos_fnmerge(parts), c.merged);
    }
    // Merging adds the missing '\' after a directory and the '.' before an extension, so "\DIR"
    // with "TXT" still yields "C:\DIR\CHAN.TXT".
    EXPECT_EQ(dos_fnmerge({"C:", "\\DIR", "CHAN", "TXT"}), "C:\\DIR\\CHAN.TXT");
    EXPECT_EQ(dos_fnmerge({"", "", "CHAN", ""}), "CHAN");
}

// ---------------------------------------------------------------- aliases

// Which host names get an alias, and which: each member of a group equal
// ignoring case, names DOS cannot say, and names too long to fit beside
// their folder's DOS path, numbered in the bytewise order of the host names.
TEST(DosNames, AliasesAsLongNameFileSystemsMakeThem) {
    using names = std::vector<std::string>;
    // Eleven names equal ignoring case, to reach two-digit numbers.
    names eleven;
    // The low eight bits of `bits` pick which of the first eight letters to upper-case, so
    // counting from 0 gives distinct spellings of "longname.txt"; the loop stops once 11 exist.
    for (int bits = 0; eleven.size() < 11; ++bits) {
        std::string name = "longname.txt";
        for (int i = 0; i < 8; ++i)
            if ((bits >> i) & 1) name[static_cast<std::size_t>(i)] = static_cast<char>(name[static_cast<std::size_t>(i)] - 'a' + 'A');
        eleven.push_back(name);
    }
    std::sort(eleven.begin(), eleven.end());
    names eleven_dos;
    // From 10 upwards the base loses a letter so that name, tilde and number still fit in eight
    // characters: "LONGNA~9" and "LONGN~10" are both eight long.
    for (int n = 1; n <= 11; ++n)
        eleven_dos.push_back((n < 10 ? "LONGNA~" : "LONGN~") + std::to_string(n) + ".TXT");
    struct names_case {
        const char* what;
        names hosts;
        // The length of the folder's DOS path that the names must fit beside.
        std::size_t dir_length;
        names want;
    };
    // In the case group the aliases follow bytewise order: "UPPER.TXT" < "Upper.Txt" <
    // "upper.txt", giving ~1, ~2 and ~3. When a host file is already called "UPPER~1.TXT", the
    // group members get ~2 and ~3 instead. Unsayable characters become '_', and spaces and leading
    // dots are dropped.
    const names_case cases[] = {
        {"plain names are their own", {"HF.TXT", "notes.doc", "README", ".hidden"}, 3,
         {"HF.TXT", "notes.doc", "README", ".hidden"}},
        {"every member of a case group", {"upper.txt", "UPPER.TXT", "Upper.Txt", "other"}, 3,
         {"UPPER~3.TXT", "UPPER~1.TXT", "UPPER~2.TXT", "other"}},
        {"spaces", {"my radio.txt", "my radio 2.txt", " lead"}, 3, {"MYRADI~2.TXT", "MYRADI~1.TXT", "LEAD~1"}},
        {"wildcards, separators and control characters",
         {"a*b.txt", "q?.txt", "back\\slash", "tab\tname", "c:d", "del\x7f"}, 3,
         {"A_B~1.TXT", "Q_~1.TXT", "BACK_S~1", "TAB_NA~1", "C_D~1", "DEL_~1"}},
        {"too long for the field beside the folder", {std::string(72, 'a'), std::string(73, 'b') + ".txt"}, 8,
         {std::string(72, 'a'), "BBBBBB~1.TXT"}},
        {"a DOS name already taken is skipped", {"UPPER~1.TXT", "upper.txt", "UPPER.TXT"}, 3,
         {"UPPER~1.TXT", "UPPER~3.TXT", "UPPER~2.TXT"}},
        {"leading dots, long extensions, nothing left", {".my notes", "radio table.text", " "}, 3,
         {"MYNOTE~1", "RADIOT~1.TEX", "_~1"}},
        {"numbers beyond nine shorten the name", eleven, 3, eleven_dos},
    };
    for (const names_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dos_names_for(c.hosts, c.dir_length), c.want);
    }
}

// Every file of a folder is listed, and its DOS name leads back to exactly
// that file, whatever its neighbours are called.
TEST_F(DosFs, EveryFileIsListedAndFoundByItsDosName) {
    make_file("UPPER.TXT", "1");
    make_file("Upper.Txt", "2");
    make_file("upper.txt", "3");
    make_file("my radio.txt", "4");
    make_dir("LONG");
    make_file("LONG/" + std::string(73, 'b'), "5");
    struct listed {
        std::string dos;
        std::string host;
        std::string contents;
    };
    const std::vector<listed> files = {
        {"D:\\UPPER~1.TXT", "UPPER.TXT", "1"},
        {"D:\\UPPER~2.TXT", "Upper.Txt", "2"},
        {"D:\\upper~3.txt", "upper.txt", "3"},
        {"D:\\MYRADI~1.TXT", "my radio.txt", "4"},
        {"D:\\LONG\\BBBBBB~1", "LONG/" + std::string(73, 'b'), "5"},
    };
    // Results come in bytewise order of the host names: "UPPER.TXT", "Upper.Txt", "my radio.txt",
    // "upper.txt" ('U' < 'm' < 'u'), each shown by its DOS name.
    EXPECT_EQ(search("D:\\*.TXT", 0),
              (std::vector<std::string>{"UPPER~1.TXT", "UPPER~2.TXT", "MYRADI~1.TXT", "UPPER~3.TXT"}));
    // The 73-character name has no extension, so its alias has none either.
    EXPECT_EQ(search("D:\\LONG\\*.*", 0), std::vector<std::string>{"BBBBBB~1"});
    std::optional<dos_find> found = find_one("D:\\MYRADI~1.TXT", 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->host_name, "my radio.txt");
    // Each alias must resolve to its own host file, read that file's contents, and write back into
    // that same file.
    for (const listed& f : files) {
        SCOPED_TRACE(f.dos);
        EXPECT_EQ(dos_to_host(f.dos), host(f.host));
        std::string data;
        EXPECT_TRUE(dos_read_file(f.dos, data).ok());
        EXPECT_EQ(data, f.contents);
        ASSERT_TRUE(dos_write_file(f.dos, f.contents + "+").ok());
        EXPECT_EQ(contents(f.host), f.contents + "+");
    }
    // Typed names: an exact name wins, a unique one is found whatever its
    // case, and one that several match ignoring case and none exactly names
    // nothing, for reading and for writing.
    fs::remove(host("UPPER.TXT"));
    // Only "Upper.Txt" and "upper.txt" are left in the group after the removal.
    dos_file file;
    EXPECT_EQ(dos_locate_input("D:\\upper.txt", file), 0);
    EXPECT_EQ(file.host, host("upper.txt"));
    // "MY RADIO.TXT" matches only "my radio.txt" ignoring case, so the space-containing host name
    // is found as typed.
    EXPECT_EQ(dos_locate_input("D:\\MY RADIO.TXT", file), 0);
    EXPECT_EQ(file.host, host("my radio.txt"));
    // Both remaining files match "UPPER.TXT" ignoring case and neither matches exactly, so both
    // input and output refuse it.
    EXPECT_EQ(dos_locate_input("D:\\UPPER.TXT", file), EINVAL);
    EXPECT_EQ(dos_locate_output("D:\\UPPER.TXT", file), EINVAL);
    // A name with no entry is placed in lower case.
    EXPECT_EQ(dos_locate_output("D:\\NEW.TXT", file), 0);
    EXPECT_EQ(file.host, host("new.txt"));
    // Locating for output made no file, so the new name still cannot be read.
    EXPECT_EQ(dos_locate_input("D:\\NEW.TXT", file), ENOENT);
}

TEST_F(DosFs, FoldersAreNamedByTheirDosNames) {
    make_dir("My Radio/Bands");
    EXPECT_EQ(dos_chdir("D:\\my radio"), dos_ok);
    // The folder needs an alias because of its space, so the current directory is reported as
    // "MYRADI~1".
    EXPECT_EQ(dos_getcurdir(drive_d), "MYRADI~1");
    EXPECT_EQ(dos_chdir("D:\\MYRADI~1\\BANDS"), dos_ok);
    // "Bands" needs no alias and keeps its host spelling.
    EXPECT_EQ(dos_getcurdir(drive_d), "MYRADI~1\\Bands");
    // The trailing backslash is kept, and a folder that is not there gives `nullopt`.
    EXPECT_EQ(dos_directory_name("D:\\my radio\\bands\\"), "D:\\MYRADI~1\\Bands\\");
    EXPECT_EQ(dos_directory_name("D:\\"), "D:\\");
    EXPECT_EQ(dos_directory_name("D:\\NOPE\\"), std::nullopt);
}

TEST_F(DosFs, PathsAreShownInDosFormByTheirDosNames) {
    make_dir("My Radio/Bands");
    make_file("My Radio/Bands/hf.txt");
    // Names that need no alias are shown upper-cased, so the expected root on C: is upper-cased
    // too.
    const std::string root_on_c = upper(on_c(root));
    struct shown_case {
        std::string path;
        std::string shown;
    };
    // Host paths are shown on C:. Names with no entry, such as "gone.hlp" or anything under
    // "nope", are upper-cased as typed. Relative paths and an unmapped drive such as Q: keep their
    // form, with DOS separators.
    const shown_case cases[] = {
        {host("My Radio/Bands/hf.txt"), root_on_c + "\\MYRADI~1\\BANDS\\HF.TXT"},
        {host("my radio/bands/"), root_on_c + "\\MYRADI~1\\BANDS\\"},
        {"/", "C:\\"},
        {"D:\\my radio\\bands\\HF.TXT", "D:\\MYRADI~1\\BANDS\\HF.TXT"},
        {"d:/My Radio/gone.hlp", "D:\\MYRADI~1\\GONE.HLP"},
        {"D:\\nope\\my radio\\x.hlp", "D:\\NOPE\\MY RADIO\\X.HLP"},
        {"D:\\", "D:\\"},
        {"radio/hf.txt", "RADIO\\HF.TXT"},
        {"hf.txt", "HF.TXT"},
        {"D:hf.txt", "D:HF.TXT"},
        {"Q:\\radio\\hf.txt", "Q:\\RADIO\\HF.TXT"},
    };
    for (const shown_case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dos_path_name(c.path), c.shown);
    }
}

// ------------------------------------------------------ directory search

TEST_F(DosFs, SearchReportsDosNamesSortedAndFilteredByAttributes) {
    make_file("b.txt");
    make_file("A.TXT");
    make_file("readme");
    make_file(".hidden.txt");
    make_dir("Sub");
    make_dir(".git");
    make_file("Sub/inner.txt");
    make_file("back\\slash.txt");
    // A FIFO gives the search a host entry that is neither a file nor a directory.
    ASSERT_EQ(::mkfifo(host("pipe.txt").c_str(), 0600), 0);
    using names = std::vector<std::string>;
    struct case_ {
        const char* pattern;
        int attributes;
        names expected;
    };
    // With mask 0x00, dot-files, directories and the FIFO are left out. The order is bytewise by
    // host name: "b.txt" comes before "back\slash.txt" because '.' < 'a'. "." and ".." appear only
    // in the subdirectory search. The 0x10 mask adds "Sub" but not the hidden ".git". A search
    // that names "SUB" itself finds it only when directories are asked for.
    const case_ cases[] = {
        {"D:\\*.*", 0x00, {"A.TXT", "b.txt", "BACK_S~1.TXT", "readme"}},
        {"D:\\*.*", 0x27, {".hidden.txt", "A.TXT", "b.txt", "BACK_S~1.TXT", "pipe.txt", "readme"}},
        {"D:\\*.*", 0x10, {"A.TXT", "Sub", "b.txt", "BACK_S~1.TXT", "readme"}},
        {"D:\\*.*", 0x37, {".git", ".hidden.txt", "A.TXT", "Sub", "b.txt", "BACK_S~1.TXT", "pipe.txt", "readme"}},
        {"D:\\*.txt", 0x00, {"A.TXT", "b.txt", "BACK_S~1.TXT"}},
        {"D:\\README.*", 0x00, {"readme"}},
        {"D:\\SUB\\*.*", 0x37, {".", "..", "inner.txt"}},
        {"D:/sub/*.*", 0x27, {"inner.txt"}},
        {"D:\\SUB", 0x37, {"Sub"}},
        {"D:\\SUB", 0x27, {}},
        {"D:*.TXT", 0x00, {"A.TXT", "b.txt", "BACK_S~1.TXT"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" with ") + std::to_string(c.attributes));
        EXPECT_EQ(search(c.pattern, c.attributes), c.expected);
    }
}

TEST_F(DosFs, SearchTellsAMissingDirectoryFromNoMatch) {
    make_file("A.TXT");
    dos_find f;
    EXPECT_EQ(dos_findfirst("D:\\*.XYZ", f, 0x37), dos_no_more_files);
    EXPECT_EQ(dos_findfirst("D:\\NOPE\\*.*", f, 0x37), dos_path_not_found);
    // A file used as a directory counts as a missing path, not as no match.
    EXPECT_EQ(dos_findfirst("D:\\A.TXT\\*.*", f, 0x37), dos_path_not_found);
    EXPECT_EQ(dos_findfirst("D:\\..\\*.*", f, 0x37), dos_path_not_found);
    EXPECT_EQ(dos_findfirst("Q:\\*.*", f, 0x37), dos_path_not_found);
    ASSERT_EQ(dos_findfirst("D:\\*.*", f, 0x37), dos_ok);
    EXPECT_EQ(dos_findnext(f), dos_no_more_files);
    // Further `dos_findnext` calls past the end keep returning `dos_no_more_files`.
    EXPECT_EQ(dos_findnext(f), dos_no_more_files) << "the end stays the end";
}

TEST_F(DosFs, EntryCarriesSizeLocalTimeAndAttributes) {
    make_file("CHAN.TXT", std::string(1234, 'c'));
    std::tm when {};
    when.tm_year = 2001 - 1900;
    // `tm_mon` counts from 0, so 1 is February. `tm_isdst` = -1 lets `mktime` decide daylight
    // saving, so the expected fields are local time.
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = 13;
    when.tm_min = 5;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    // Sets both the access and the modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, host("CHAN.TXT").c_str(), times, 0), 0);

    std::optional<dos_find> f = find_one("D:\\chan.txt");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "CHAN.TXT");
    EXPECT_EQ(f->size, 1234u);
    EXPECT_EQ(f->attrib, 0);
    EXPECT_EQ(f->year, 2001);
    EXPECT_EQ(f->month, 2);
    EXPECT_EQ(f->day, 3);
    EXPECT_EQ(f->hour, 13);
    EXPECT_EQ(f->minute, 5);
    EXPECT_EQ(f->second, 9);
}

TEST_F(DosFs, AttributesComeFromTheMode) {
    make_file("plain");
    make_file("locked");
    // The owner has no write permission.
    fs::permissions(host("locked"), fs::perms::owner_read | fs::perms::group_read);
    make_file(".hidden");
    make_file(".locked");
    fs::permissions(host(".locked"), fs::perms::owner_read);
    make_dir("Dir");
    make_dir(".dotdir");
    // The directory loses owner write, yet the expected attribute is `fa_direc` alone.
    fs::permissions(host("Dir"), fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_EQ(::mkfifo(host("fifo").c_str(), 0600), 0);
    // The link is followed, so it reports as the directory it points to.
    fs::create_symlink(host("Dir"), host("link"));
    fs::create_symlink(host("nowhere"), host("broken"));
    struct case_ {
        const char* name;
        int attrib;
    };
    // A file whose owner may not write it is read-only for everybody, root
    // included; a directory is never read-only.
    const case_ cases[] = {
        {"plain", 0},
        {"locked", fa_rdonly},
        {".hidden", fa_hidden},
        {".locked", fa_hidden | fa_rdonly},
        {"Dir", fa_direc},
        {".dotdir", fa_direc | fa_hidden},
        {"fifo", fa_system},
        {"link", fa_direc},
        {"broken", fa_system | fa_rdonly},  // it leads nowhere
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<dos_find> f = find_one(std::string("D:\\") + c.name);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->attrib, c.attrib);
    }
    std::optional<dos_find> dots = find_one("D:\\DIR\\..");
    ASSERT_TRUE(dots);
    // "..", found through DIR, has a leading dot but is expected to carry `fa_direc` only.
    EXPECT_EQ(dots->attrib, fa_direc) << "\"..\" is not a hidden dot-file";
}

// --------------------------------------------------- current directories

TEST_F(DosFs, EachDriveKeepsItsOwnCurrentDirectory) {
    make_dir("Radio/Bands");
    make_file("Radio/Chan.txt");
    std::string e_root = host("Radio");
    ::setenv("EEP_DRIVE_E", e_root.c_str(), 1);
    // The reset is needed for the new EEP_DRIVE_E to be mapped.
    dos_fs_reset();
    // C:'s directory is recorded so that changes on D: can be shown to leave it alone.
    const std::string c_before = *dos_getcurdir(drive_c);

    EXPECT_EQ(dos_getcurdir(drive_d), "") << "a drive starts at its root";
    EXPECT_EQ(dos_chdir("D:\\RADIO\\BANDS"), dos_ok);
    EXPECT_EQ(dos_getcurdir(drive_d), "Radio\\Bands") << "host names, DOS separators";
    EXPECT_EQ(dos_getcurdir(drive_e), "") << "E: has its own";
    EXPECT_EQ(dos_getcurdir(drive_c), c_before) << "C: is untouched";
    EXPECT_EQ(dos_getdisk(), drive_c) << "changing a drive's directory does not make it current";

    // "D:.." is relative to D:'s own current directory, not to the current drive.
    EXPECT_EQ(dos_chdir("D:.."), dos_ok);
    EXPECT_EQ(dos_getcurdir(drive_d), "Radio");
    // A pattern with only a drive searches that drive's current directory; "Chan.txt" needs no
    // alias.
    EXPECT_EQ(search("D:*.TXT", 0), std::vector<std::string>{"Chan.txt"});
    EXPECT_EQ(dos_setdisk(drive_d), dos_ok);
    // With D: current, a bare pattern searches D:\Radio, and mask 0x10 adds ".", ".." and "Bands".
    EXPECT_EQ(search("*.*", 0x10), (std::vector<std::string>{".", "..", "Bands", "Chan.txt"}));
    EXPECT_EQ(dos_chdir("bands"), dos_ok) << "relative to the current drive's directory";
    EXPECT_EQ(dos_getcurdir(drive_d), "Radio\\Bands");

    struct case_ {
        const char* path;
        int result;
    };
    // A missing folder, a file, ".." above the root and an unmapped drive each fail, and each
    // failure leaves D:'s directory unchanged.
    const case_ failures[] = {
        {"D:\\NOPE", dos_path_not_found},
        {"D:\\RADIO\\CHAN.TXT", dos_path_not_found},
        {"D:\\..", dos_path_not_found},
        {"Q:\\", dos_invalid_drive},
    };
    for (const case_& c : failures) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dos_chdir(c.path), c.result);
        EXPECT_EQ(dos_getcurdir(drive_d), "Radio\\Bands") << "a failed change changes nothing";
    }
    // H: (7) is not mapped.
    EXPECT_EQ(dos_getcurdir(7), std::nullopt);

    // The reset puts every drive back at its root.
    dos_fs_reset();
    EXPECT_EQ(dos_getcurdir(drive_d), "");
}

TEST_F(DosFs, DriveCsCurrentDirectoryIsTheProcesss) {
    make_dir("Work");
    // Changing C:'s directory changes the process's working directory.
    EXPECT_EQ(dos_chdir(on_c(root) + "\\WORK"), dos_ok);
    EXPECT_EQ(fs::current_path().string(), host("Work"));
    // C:'s current directory is reported without a leading backslash, so one is added, and
    // `substr(2)` drops "C:" from the expected form.
    EXPECT_EQ("\\" + *dos_getcurdir(drive_c), on_c(host("Work")).substr(2));
    fs::current_path(root);
    // `substr(3)` drops "C:\" to match the form without the leading backslash.
    EXPECT_EQ(dos_getcurdir(drive_c), on_c(root).substr(3));
}

TEST_F(DosFs, AVanishedDirectoryCannotBeCurrent) {
    make_dir("Gone");
    ASSERT_EQ(dos_chdir("D:\\GONE"), dos_ok);
    fs::remove(host("Gone"));
    // The stored directory is checked when asked for and reported as missing once it is gone.
    EXPECT_EQ(dos_getcurdir(drive_d), std::nullopt);
}

// ------------------------------------------------------------ free space

TEST_F(DosFs, FreeSpaceOfADrive) {
    struct statvfs info {};
    ASSERT_EQ(::statvfs(root.c_str(), &info), 0);
    // The figure comes from D:'s host directory.
    std::optional<unsigned long long> free = dos_disk_free(drive_d);
    ASSERT_TRUE(free);
    EXPECT_EQ(*free % info.f_frsize, 0u) << "whole blocks";
    // Blocks available to unprivileged users times the fragment size.
    const unsigned long long expected = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    // 64 MiB either way absorbs writes by other processes between the two measurements.
    const unsigned long long slack = 64ull << 20;  // other programs write meanwhile
    EXPECT_LE(*free, expected + slack);
    EXPECT_GE(*free + slack, expected);
    // C: reports free space too; A: has no mapping.
    EXPECT_TRUE(dos_disk_free(drive_c));
    EXPECT_EQ(dos_disk_free(0), std::nullopt);
}

// ------------------------------------------------------------------ files

TEST_F(DosFs, ExistenceOfFilesAndDirectories) {
    make_file("Hf.txt");
    make_dir("Radio");
    struct case_ {
        const char* path;
        bool exists;
    };
    // "D:\..\X" goes above D:'s root and a Q: path has no drive, so neither exists.
    const case_ cases[] = {
        {"D:\\HF.TXT", true}, {"D:\\radio", true},   {"D:\\RADIO\\", true}, {"D:\\NONE.TXT", false},
        {"D:\\..\\X", false}, {"Q:\\HF.TXT", false}, {"D:HF.TXT", true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dos_file_exists(c.path), c.exists);
    }
}

TEST_F(DosFs, ReadingFindsTheFileAndReadsNothingButFiles) {
    make_file("Chan.txt", "QM-358\r\n");
    make_dir("Radio");
    ASSERT_EQ(::mkfifo(host("pipe").c_str(), 0600), 0);
    std::string data;
    outcome status = dos_read_file("D:\\CHAN.TXT", data);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(data, "QM-358\r\n");

    EXPECT_FALSE(dos_read_file("D:\\NONE.TXT", data).ok());
    // Opening a directory fails with the text of `EISDIR`.
    EXPECT_EQ(dos_read_file("D:\\RADIO", data).reason(), std::strerror(EISDIR));
    // A pipe from a directory list would wait for a writer for ever.
    outcome pipe = dos_read_file("D:\\PIPE", data);
    EXPECT_FALSE(pipe.ok());
    EXPECT_FALSE(pipe.reason().empty());
    // A path above the drive root fails before any read.
    EXPECT_FALSE(dos_read_file("D:\\..\\X", data).ok());
}

TEST_F(DosFs, WritingCreatesANewFileInLowerCase) {
    make_dir("Radio");
    ASSERT_TRUE(dos_write_file("d:\\radio\\NEW.TXT", "data").ok());
    EXPECT_EQ(contents("Radio/new.txt"), "data");
    // The existing "Radio" directory was matched ignoring case rather than a new "radio" being
    // made.
    EXPECT_FALSE(fs::exists(host("radio"))) << "the directory was found, not made";
    EXPECT_FALSE(fs::exists(host("Radio/NEW.TXT")));

    make_file("Hf.txt", "old");
    ASSERT_TRUE(dos_write_file("D:\\HF.TXT", "new").ok());
    EXPECT_EQ(contents("Hf.txt"), "new") << "an existing file is found whatever the case";
    // The existing "Hf.txt" was overwritten in place; no second spelling was created.
    EXPECT_FALSE(fs::exists(host("HF.TXT")));
    EXPECT_FALSE(fs::exists(host("hf.txt")));
}

// The test before a save: nothing is ever made or emptied by it, so a save
// that fails later leaves no file behind.
TEST_F(DosFs, TestingForOutputTouchesNothing) {
    make_file("Hf.txt", "keep");
    make_dir("Radio");
    make_file("two.txt");
    make_file("TWO.txt");
    ASSERT_EQ(::mkfifo(host("pipe").c_str(), 0600), 0);
    struct output_case {
        const char* path;
        int want;
    };
    // Results are errno values, with 0 meaning output could go ahead.
    const output_case cases[] = {
        {"D:\\HF.TXT", 0},
        {"D:\\OUT.TXT", 0},
        {"D:\\RADIO", EISDIR},
        {"D:\\PIPE", EINVAL},  // refused without waiting for a reader
        {"D:\\NODIR\\X.TXT", ENOENT},
        {"D:\\TWO.TXT", EINVAL},  // two files match ignoring case, none exactly
        {"D:\\A?.TXT", EINVAL},
        {"D:\\*.TXT", EINVAL},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dos_test_output(c.path), c.want);
    }
    // None of the checks created or emptied a file.
    EXPECT_EQ(contents("Hf.txt"), "keep");
    EXPECT_FALSE(fs::exists(host("OUT.TXT")));
    EXPECT_FALSE(fs::exists(host("out.txt")));
    // Writing refuses the same ambiguous and wildcard names, and no file with wildcard characters
    // appears.
    EXPECT_FALSE(dos_write_file("D:\\TWO.TXT", "x").ok());
    EXPECT_FALSE(dos_write_file("D:\\A?.TXT", "x").ok());
    EXPECT_FALSE(fs::exists(host("a?.txt")));
}

// ---------------------------------------------------- critical errors

TEST(CriticalErrorCode, DeviceErrorsAndTheirCodes) {
    struct case_ {
        int error;
        int reading;
        int writing;
    };
    // -1 means the errno is not a device error. Only `EIO` gives a different code for reading and
    // writing.
    const case_ cases[] = {
        {EROFS, critical_write_protect, critical_write_protect},
        {ENOMEDIUM, critical_not_ready, critical_not_ready},
        {ENXIO, critical_not_ready, critical_not_ready},
        {ENODEV, critical_not_ready, critical_not_ready},
        {EIO, critical_read_fault, critical_write_fault},
        {EMEDIUMTYPE, critical_general_failure, critical_general_failure},
        {EREMOTEIO, critical_general_failure, critical_general_failure},
        {ESTALE, critical_general_failure, critical_general_failure},
        // The request's own faults are reported by the caller as usual.
        {ENOENT, -1, -1},
        {EACCES, -1, -1},
        {ENOSPC, -1, -1},
        {EISDIR, -1, -1},
        {0, -1, -1},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_EQ(critical_error_code(c.error, false), c.reading);
        EXPECT_EQ(critical_error_code(c.error, true), c.writing);
    }
}

// Every service that touches the device, with what success looks like.
struct service {
    const char* name;
    bool writing;
    std::function<bool()> run;
};

// The paths rely on the test having made "Hf.txt" and "Radio" on D:.
std::vector<service> services() {
    return {
        {"findfirst", false, [] { dos_find f; return dos_findfirst("D:\\*.*", f, 0x37) == dos_ok; }},
        {"file exists", false, [] { return dos_file_exists("D:\\HF.TXT"); }},
        {"read", false, [] { std::string data; return dos_read_file("D:\\HF.TXT", data).ok(); }},
        {"chdir", false, [] { return dos_chdir("D:\\RADIO") == dos_ok; }},
        {"free space", false, [] { return dos_disk_free(drive_d).has_value(); }},
        {"write", true, [] { return dos_write_file("D:\\HF.TXT", "new").ok(); }},
        {"test output", true, [] { return dos_test_output("D:\\HF.TXT") == 0; }},
    };
}

TEST_F(DosFs, DeviceErrorsAskTheHandlerRetryRepeatsCancelFails) {
    make_file("Hf.txt");
    make_dir("Radio");
    set_critical_error_handler(recording_handler);
    for (const service& s : services()) {
        SCOPED_TRACE(s.name);
        // An injected `EIO` is reported as a write fault by writing services and as a read fault
        // by the others.
        const int code = s.writing ? critical_write_fault : critical_read_fault;

        handler_calls.clear();
        handler_answers = {critical_retry};
        // One injected failure followed by a retry lets the second attempt succeed.
        dos_inject_device_error(EIO);
        EXPECT_TRUE(s.run()) << "Retry runs the operation again";
        ASSERT_EQ(handler_calls.size(), 1u);
        EXPECT_EQ(handler_calls[0].code, code);
        // Only retry and fail are offered to the handler.
        EXPECT_EQ(handler_calls[0].allowed, critical_allow_retry | critical_allow_fail);
        EXPECT_EQ(handler_calls[0].device, "D:");

        handler_calls.clear();
        handler_answers = {critical_retry, critical_fail};
        // A count of 2 makes both the first attempt and the retry fail, so the handler is asked
        // twice and the second answer cancels.
        dos_inject_device_error(ENOMEDIUM, 2);
        EXPECT_FALSE(s.run()) << "Cancel after a Retry that failed again";
        ASSERT_EQ(handler_calls.size(), 2u);
        // `ENOMEDIUM` is reported as not ready.
        EXPECT_EQ(handler_calls[1].code, critical_not_ready);

        // Answers never offered count as fail.
        for (int answer : {critical_ignore, critical_abort}) {
            handler_answers = {answer};
            dos_inject_device_error(EIO);
            EXPECT_FALSE(s.run());
        }
        // Every injection has been used up, so the call succeeds with no handler answer queued.
        EXPECT_TRUE(s.run()) << "the injection is used up";
    }
}

TEST_F(DosFs, WithoutAHandlerADeviceErrorFails) {
    make_file("Hf.txt", "old");
    // `SetUp` left no handler installed, so the error fails the call at once.
    dos_inject_device_error(EROFS);
    save_outcome status = dos_write_file("D:\\HF.TXT", "new");
    // The failure is reported as `cannot_create`, with `EROFS` as the reason, and the old contents
    // survive.
    EXPECT_EQ(status.failure, save_failure::cannot_create);
    EXPECT_EQ(status.reason(), std::strerror(EROFS));
    EXPECT_EQ(contents("Hf.txt"), "old");
}

TEST_F(DosFs, TheRequestsOwnFaultsDoNotAskTheHandler) {
    set_critical_error_handler(recording_handler);
    std::string data;
    EXPECT_FALSE(dos_read_file("D:\\NONE.TXT", data).ok());
    EXPECT_FALSE(dos_file_exists("D:\\NONE.TXT"));
    EXPECT_EQ(dos_chdir("D:\\NONE"), dos_path_not_found);
    EXPECT_FALSE(dos_write_file("D:\\NODIR\\X.TXT", "x").ok());
    // Missing files and folders never consulted the handler.
    EXPECT_TRUE(handler_calls.empty());
}

TEST_F(DosFs, AWriteFaultWhileWritingLeavesTheOldFileWhole) {
    make_file("Hf.txt", "old");
    set_critical_error_handler(recording_handler);

    handler_answers = {critical_fail};
    // The failure is injected while the data is being written, after the file could be created.
    inject_write_failure(EIO);
    save_outcome failed = dos_write_file("D:\\HF.TXT", "new");
    // Reported as `cannot_write` with `EIO` as the reason, while "Hf.txt" still holds "old".
    EXPECT_EQ(failed.failure, save_failure::cannot_write);
    EXPECT_EQ(failed.reason(), std::strerror(EIO));
    EXPECT_EQ(contents("Hf.txt"), "old");
    ASSERT_EQ(handler_calls.size(), 1u);
    EXPECT_EQ(handler_calls[0].code, critical_write_fault);

    handler_calls.clear();
    // After one retry the write goes through and replaces the contents.
    handler_answers = {critical_retry};
    inject_write_failure(EIO);
    EXPECT_TRUE(dos_write_file("D:\\HF.TXT", "new").ok());
    EXPECT_EQ(contents("Hf.txt"), "new");
    EXPECT_EQ(handler_calls.size(), 1u);
}

TEST_F(DosFs, WriteProtectOnTheTestForOutput) {
    set_critical_error_handler(recording_handler);
    dos_inject_device_error(EROFS);
    // The test for output returns the injected errno once the handler has been asked.
    EXPECT_EQ(dos_test_output("D:\\NEW.TXT"), EROFS);
    ASSERT_EQ(handler_calls.size(), 1u);
    EXPECT_EQ(handler_calls[0].code, critical_write_protect);
    EXPECT_FALSE(fs::exists(host("NEW.TXT"))) << "an injected error stands in for the host";
}

}  // namespace
}  // namespace eep
