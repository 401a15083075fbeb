// The reading of a command line: options before or after the command's
// name, and a mistyped word told in one line with the word that was likely
// meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/help.h"
#include "cli/options.h"
#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::CliRun;

// One refused command line. The name becomes part of the test's name, so it must be unique among
// the cases and hold only letters, digits and underscores, as googletest demands.
struct MistypedCase {
    const char* name;
    std::vector<std::string> args;
    const char* err; // the whole of standard error
};

class MistypedTest : public testing::TestWithParam<MistypedCase> {};

TEST_P(MistypedTest, IsToldInOneLine) {
    // A usage error is status 2 with nothing on standard output, so a script that reads the output
    // never takes the complaint for data. The text is compared whole, its line break included.
    const CliRun r = testsupport::Cli(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.out, "");
}

// A suggestion needs a near name: 'calc' begins calculate, while 'frobnicate' is close to nothing.
// Options before the command are judged once the command is known: '--format json dump' is refused
// for dump, though report takes --format. In '--data report' the word is the option's value, which
// leaves no command.
INSTANTIATE_TEST_SUITE_P(
    Cases, MistypedTest,
    testing::Values(
        MistypedCase{"SwappedLetters",
                     {"stauts"},
                     "zorvan-cli: unknown command 'stauts'; did you mean 'status'? See zorvan-cli "
                     "--help.\n"},
        MistypedCase{"LetterMissing",
                     {"reprt", "--all"},
                     "zorvan-cli: unknown command 'reprt'; did you mean 'report'? See zorvan-cli "
                     "--help.\n"},
        MistypedCase{"TheOnlyCommandThatStartsSo",
                     {"--data", "x.dat", "calc"},
                     "zorvan-cli: unknown command 'calc'; did you mean 'calculate'? See "
                     "zorvan-cli --help.\n"},
        MistypedCase{"NothingNear",
                     {"frobnicate"},
                     "zorvan-cli: unknown command 'frobnicate'. See zorvan-cli --help.\n"},
        MistypedCase{"NoCommand",
                     {"--data", "x.dat"},
                     "zorvan-cli: no command given. See zorvan-cli --help.\n"},
        MistypedCase{"OptionMistyped",
                     {"status", "--dta", "x.dat"},
                     "zorvan-cli: unknown option '--dta' for status; did you mean '--data'? See "
                     "zorvan-cli --help.\n"},
        // Whether a mistyped option before the command takes a value is not
        // known: the word after it is no command, and the option is told.
        MistypedCase{"OptionBeforeTheCommandMistyped",
                     {"--fromat", "tsv", "report"},
                     "zorvan-cli: unknown option '--fromat'; did you mean '--format'? See "
                     "zorvan-cli --help.\n"},
        MistypedCase{"OptionOfAnotherCommand",
                     {"status", "--at", "09:00"},
                     "zorvan-cli: unknown option '--at' for status. See zorvan-cli --help.\n"},
        MistypedCase{"ValueOfAnOptionBeforeTheCommand",
                     {"--data", "report"},
                     "zorvan-cli: no command given. See zorvan-cli --help.\n"},
        MistypedCase{"OptionTheCommandDoesNotTake",
                     {"--format", "json", "dump"},
                     "zorvan-cli: unknown option '--format' for dump. See zorvan-cli --help.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed word, the names it is held against, and the one expected back; meant is empty where
// nothing should be suggested.
struct NearCase {
    const char* typed;
    std::vector<std::string> names;
    const char* meant;
};

class NearestNameTest : public testing::TestWithParam<NearCase> {};

TEST_P(NearestNameTest, IsTheNameMeant) {
    EXPECT_EQ(NearestName(GetParam().typed, GetParam().names), GetParam().meant);
}

// Several names share their first letters, so a short beginning can fit one of them or more than
// one.
const std::vector<std::string> kSome = {"start", "stop", "status", "cancel", "categories"};

// A beginning that fits one name alone wins over a closer spelling: 'stat' is one letter short of
// start, yet gives status, and '--form' gives --format although --from is only a swap away. 'ca'
// begins both cancel and categories, so it gives nothing. '--dat' is equally near --data and
// --date, and the first in the list is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestNameTest,
    testing::Values(NearCase{"stauts", kSome, "status"}, NearCase{"statsu", kSome, "status"},
                    NearCase{"stp", kSome, "stop"}, NearCase{"strat", kSome, "start"},
                    // One name starts so, however far the rest of it.
                    NearCase{"stat", kSome, "status"}, NearCase{"cat", kSome, "categories"},
                    NearCase{"ca", kSome, ""}, NearCase{"x", kSome, ""},
                    NearCase{"--dat", {"--data", "--date"}, "--data"},
                    NearCase{"--form", {"--data", "--format", "--from"}, "--format"},
                    NearCase{"--mode", {"--data"}, ""}));

// The same line with its options before, after or around the command's name.
class OptionsAnywhereTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the rest has to be
        // skipped here.
        if (HasFatalFailure()) return;
        // Two Mondays a week apart, both open, with one and two hours of Work. Both lie before
        // 2027-01-01, so the calculate below closes them.
        testsupport::WriteFile(
            path,
            SaveTablesToBytes(testsupport::SmallDiary(
                {{"Work", 50}}, {{DateToSerial(2026, 12, 14), false, {"09:00-10:00 Work"}},
                                 {DateToSerial(2026, 12, 21), false, {"09:00-11:00 Work"}}})));
        // Closed as Calculate! closes them, totals and all.
        const CliRun closed =
            testsupport::Cli({"calculate", "--data", path, "--before", "2027-01-01"});
        ASSERT_EQ(closed.status, 0) << closed.err;
    }
};

TEST_F(OptionsAnywhereTest, GiveWhatTheyGiveAfterTheCommand) {
    // The first line is the usual order and the measure for the others. The fourth also joins
    // values with an equals sign, and has --all right before the command: that option takes no
    // value, so report is still read as the command.
    const std::vector<std::vector<std::string>> lines = {
        {"report", "--data", path, "--format", "tsv", "--all"},
        {"--data", path, "report", "--format", "tsv", "--all"},
        {"--data", path, "--format", "tsv", "report", "--all"},
        {"--data=" + path, "--format=tsv", "--all", "report"},
        {"--format", "tsv", "report", "--all", "--data", path},
    };
    const CliRun first = testsupport::Cli(lines[0]);
    ASSERT_EQ(first.status, 0) << first.err;
    // Without a row for Work, lines that all printed the same empty report would pass as equal.
    EXPECT_NE(first.out.find("\nWork\t"), std::string::npos) << first.out;
    for (const std::vector<std::string>& line : lines) {
        const CliRun r = testsupport::Cli(line);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(line) << r.err;
        EXPECT_EQ(r.out, first.out) << testing::PrintToString(line);
    }
}

TEST_F(OptionsAnywhereTest, HelpIsOfTheCommandWhereverItStands) {
    const CliRun r = testsupport::Cli({"--data", path, "status", "--help"});
    EXPECT_EQ(r.status, 0);
    // A find from the end limited to position 0 asks whether the text starts so: the usage must be
    // that of status, not the general help.
    EXPECT_EQ(r.out.rfind("usage: zorvan-cli status  [--data FILE]", 0), 0u) << r.out;
}

TEST_F(OptionsAnywhereTest, TheProgramRunsTheChartWithOptionsFirst) {
    const std::string png = (dir / "chart.png").string();
    const std::string input = (dir / "in").string();
    testsupport::WriteFile(input, "");
    // Run as a program of its own, not inside the test. 'Work' and the picture's path stand before
    // the command as values of their options, and neither may be taken for its name. Only the
    // picture's existence is checked, not what it shows.
    const CliRun r = testsupport::Process(
        "", {"--data", path, "--rows", "Work", "--png", png, "chart", "--all"}, input, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(testsupport::FileExists(png));
}

} // namespace
} // namespace zorvan
