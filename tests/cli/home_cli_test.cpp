// The program's own diary as the real zorvan-cli finds it: without HOME,
// without any home, an empty --data, and commands that only read leaving the
// home as they found it. Another user is played with root's rights and
// setpriv, so that the built program's folder is not writable and the diary
// is looked for in the home.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using testsupport::Cli;
using testsupport::CliRun;
using testsupport::Process;
using testsupport::Quote;

bool CanPlayAnotherUser() {
    return ::geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") == 0;
}

std::string AsUser(unsigned uid) {
    const std::string id = std::to_string(uid);
    return "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups";
}

// ---- an empty --data ----

struct EmptyDataCase {
    const char* name;
    std::vector<std::string> args;
};

class EmptyDataTest : public ::testing::TestWithParam<EmptyDataCase> {};

TEST_P(EmptyDataTest, IsAUsageError) {
    const CliRun r = Cli(GetParam().args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--data needs a file name"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyDataTest,
    ::testing::Values(
        EmptyDataCase{"import", {"import", "--data", "", "--from", "csv", "--dry-run", "-"}},
        EmptyDataCase{"importjoined", {"import", "--data=", "--from", "csv", "--dry-run", "-"}},
        EmptyDataCase{"calculate", {"calculate", "--data", "", "--dry-run"}},
        EmptyDataCase{"dump", {"dump", "--data", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the home ----

struct HomeCase {
    const char* name;
    unsigned uid;
    std::vector<std::string> args;
    int status;
    std::string out; // "HOME" stands for the user database's home of uid
    const char* err; // a part of what is printed on stderr
};

class HomeTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeTest, WithoutHomeTheUserDatabaseSays) {
    const HomeCase& c = GetParam();
    if (!CanPlayAnotherUser()) GTEST_SKIP() << "another user is played with root's rights";
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.Valid());
    std::string out = c.out;
    if (out.find("HOME") != std::string::npos) {
        const struct passwd* entry = ::getpwuid(c.uid);
        ASSERT_NE(entry, nullptr);
        out.replace(out.find("HOME"), 4, entry->pw_dir);
    }
    const CliRun r = Process("cd / && env -u HOME -u XDG_DATA_HOME " + AsUser(c.uid), c.args,
                             "/dev/null", dir.Path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HomeTest,
    ::testing::Values(
        HomeCase{"nobody", 65534, {"paths"}, 0, "diary: HOME/.local/share/zorvan/base.dat\n", ""},
        // A user the database does not know has no home at all.
        HomeCase{"unknownpaths", 54321, {"paths"}, 1, "", "there is no home folder"},
        HomeCase{"unknowndump", 54321, {"dump"}, 1, "", "there is no home folder"},
        HomeCase{"unknownimport",
                 54321,
                 {"import", "--from", "csv", "-"},
                 1,
                 "",
                 "there is no home folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- commands that only read ----

struct ReaderCase {
    const char* name;
    std::vector<std::string> args;
};

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, LeavesTheHomeAsItWas) {
    if (!CanPlayAnotherUser()) GTEST_SKIP() << "another user is played with root's rights";
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.Valid());
    // The user's own home, empty; the folder around it only to pass through.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string home = dir.File("home");
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::mkdir(dir.File("run").c_str(), 0700), 0);

    Process("cd / && env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=" + Quote(home) + " " +
                AsUser(65534),
            GetParam().args, "/dev/null", dir.File("run"));
    // The cache folder is the one thing a reader may make.
    std::vector<std::string> made;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = it->path().string().substr(home.size() + 1);
        if (relative == ".cache" || relative.rfind(".cache/", 0) == 0) continue;
        made.push_back(relative);
    }
    EXPECT_EQ(made, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    ::testing::Values(ReaderCase{"paths", {"paths"}}, ReaderCase{"dump", {"dump"}},
                      ReaderCase{"weeks", {"weeks"}}, ReaderCase{"report", {"report", "--all"}},
                      ReaderCase{"records", {"records"}}, ReaderCase{"status", {"status"}},
                      ReaderCase{"chart",
                                 {"chart", "--all", "--rows", "Work", "--png", "/dev/null"}},
                      ReaderCase{"importdryrun", {"import", "--from", "csv", "--dry-run", "-"}},
                      ReaderCase{"calculatedryrun", {"calculate", "--dry-run"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvan
