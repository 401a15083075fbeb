/*
 * Builds diaries in memory, saves them to a test folder and runs the dump, weeks, report and chart
 * commands on them, checking exit status, output, messages and pictures. The commands see only the
 * file, so a test fills the diary first, calls Save and then runs them. Cli runs a command inside
 * the test process; Process starts the real program, for what depends on its environment or on its
 * helper zorvan-chart. Later tests cover the summary kept in the cache folder and reports by week,
 * month and year.
 */
#include "cli/cli.h"
#include "support/cli_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "data/datafile.h"
#include "data/indexcache.h"
#include "data/textforms.h"

#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::Process;
using testsupport::Quote;

// Holds a diary in memory and the helpers that fill it. Nothing reaches a command until Save has
// written it to path.
class CliTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
    }

    // Add gives the index of the new entry and At the entry itself. The pointer leads into the
    // table, so fields set through it before Save, such as a comment, reach the file too.
    TCategory* Category(const std::string& name, int weight) {
        auto* c = categories.At<TCategory>(categories.Add());
        c->Name = name;
        c->Weight = weight;
        return c;
    }
    // A closed day with the given minutes per category.
    TTimeArray* ClosedDay(double date, std::vector<std::pair<std::string, int>> minutes,
                          float value) {
        // The day gets totals but no records; the reports in these tests are made from the totals
        // alone.
        auto* day = days.At<TTimeArray>(days.Add());
        day->Date = date;
        day->Closed = true;
        for (auto& [name, m] : minutes) {
            // Every pair becomes an entry of its own, even if a name comes twice.
            auto* t = day->Totals->At<TCategoryData>(day->Totals->Add());
            t->Name = name;
            t->Duration = m;
            // The day's duration is the sum of its entries: 60 and 30 minutes give 90.
            day->Totals->Duration += m;
        }
        // The value is stored as given and not worked out from the minutes, so a test can choose
        // it freely.
        day->Totals->Value = value;
        return day;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. Save may be called
    // again to write a changed diary over the old one.
    void Save() { ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok); }

    Diary diary;
    // These references are bound to parts of diary, so diary has to be declared before them. What
    // is added through them is what Save writes.
    TArray& categories = diary.categories;
    TDays& days = diary.days;
    TArray& compounds = diary.compounds;
};

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    // None of these names a data file that could be read, and each must end with 2, not with the 1
    // that a missing file gives. They cover a missing or unknown command, bad values, options that
    // do not go together or are incomplete, and an option without its value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"dump", "--first-day", "mon"},
        {"dump", "--bogus"},
        {"weeks", "--first-day", "monday"},
        {"report", "--mode", "hours"},
        {"report", "--format", "xml"},
        {"report", "--all", "1.1.06"},
        {"chart", "--png", "x.png"},
        {"chart", "--rows", "A"},
        {"dump", "--data"},
    };
    for (const auto& args : cases) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        // One line, no usage: the usage would push it off the screen.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(" See zorvan-cli --help.\n"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(CliTest, AMissingDataFileExitsWithOne) {
    CliRun r = Cli({"dump", "--data", (dir / "none.dat").string()});
    // Status 1 keeps a file that cannot be read apart from a wrong command line, and the message
    // names the file.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.dat"), std::string::npos);
}

TEST_F(CliTest, DumpPrintsTheTablesAsJson) {
    // The quotes in the name must come out escaped wherever the name is printed: in the category,
    // the record and the totals.
    auto* work = Category("Work \"paid\"", 50);
    // The byte E9 is é in Windows-1252, and the dump writes it as the UTF-8 pair C3 A9.
    work->Comment = std::string("caf\xE9", 4); // an 8-bit text is shown as Windows-1252
    // The date is dumped as the plain serial number. The value is a float and must be printed with
    // these digits, not with the longer ones it shows as a double.
    auto* day = ClosedDay(37316, {{"Work \"paid\"", 90}}, 26.666666f);
    // A day's Name is dumped under "comment", with the tab written as \t.
    day->Name = "x\ty";
    auto* rec = day->At<TRecord>(day->Add());
    rec->Name = "Work \"paid\"";
    // Times are minutes of the day, 08:00 to 09:30 here, and 570 - 480 gives the duration of 90.
    rec->Start = 480;
    rec->Stop = 570;
    rec->Duration = 90;
    rec->Weight = 50;
    auto* body = compounds.At<TCombined>(compounds.Add());
    body->Name = "Body";
    body->Members = {"Sleep", "Sport"};
    Save();
    CliRun r = Cli({"dump", "--data", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole line is compared, so the order of the keys and the lack of spaces count as part of
    // the format. The record has weight 50 but the totals entry weight 0, because ClosedDay sets
    // none.
    EXPECT_EQ(r.out,
              "{\"categories\":[{\"name\":\"Work \\\"paid\\\"\",\"comment\":\"caf\xC3\xA9\","
              "\"weight\":50}],"
              "\"days\":[{\"comment\":\"x\\ty\",\"date\":37316,\"closed\":true,"
              "\"records\":[{\"category\":\"Work \\\"paid\\\"\",\"start\":480,\"stop\":570,"
              "\"comment\":\"\",\"duration\":90,\"weight\":50}],"
              "\"totals\":{\"duration\":90,\"value\":26.666666,\"items\":[{\"name\":\"Work "
              "\\\"paid\\\"\",\"comment\":\"\",\"weight\":0,\"duration\":90}]}}],"
              "\"compounds\":[{\"name\":\"Body\",\"comment\":\"\",\"weight\":0,\"duration\":0,"
              "\"members\":[\"Sleep\",\"Sport\"]}]}\n");
}

TEST_F(CliTest, WeeksAndReportFollowTheWeekList) {
    // Sunday 08.01.2006 and Monday 09.01.2006.
    ClosedDay(DateToSerial(2006, 1, 8), {{"A", 60}, {"B", 30}}, 10.0f);
    // The two dates are neighbours on both sides of a week's start: two weeks if weeks begin on
    // Monday, one if they begin on Sunday.
    ClosedDay(DateToSerial(2006, 1, 9), {{"A", 120}}, -12.0f);
    // The compound gets a row of its own below Result, adding up its members.
    auto* both = compounds.At<TCombined>(compounds.Add());
    both->Name = "AB";
    both->Members = {"A", "B"};
    Save();

    CliRun weeks = Cli({"weeks", "--data", path});
    ASSERT_EQ(weeks.status, 0) << weeks.err;
    EXPECT_EQ(weeks.out, "02.01.06 .. 08.01.06\n09.01.06 .. 15.01.06\n");
    EXPECT_EQ(Cli({"weeks", "--data", path, "--first-day", "sun"}).out, "08.01.06 .. 14.01.06\n");

    // Any date within a week picks that week. A dash stands for a date without a closed day; an
    // empty cell, as for B on Monday, for a closed day without that category.
    CliRun tsv = Cli({"report", "--data", path, "--format", "tsv", "9.1.2006"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_EQ(tsv.out, "Day report: 09.01.06 Mon .. 15.01.06 Sun (1 day)\n"
                       "Name\t09.01 Mon\t10.01 Tue\t11.01 Wed\t12.01 Thu\t13.01 Fri\t14.01 Sat\t"
                       "15.01 Sun\tSum\n"
                       "A\t02:00\t-\t-\t-\t-\t-\t-\t02:00\n"
                       "B\t\t-\t-\t-\t-\t-\t-\t00:00\n"
                       "Result\t02:00\t-\t-\t-\t-\t-\t-\t02:00\n"
                       "AB\t02:00\t-\t-\t-\t-\t-\t-\t02:00\n");

    // Percentages are shares of the column's minutes. In the first week A has 60 of 90, 66.67%,
    // and in the sum 180 of 210, 85.71%. A week's column is headed by its first day.
    CliRun csv = Cli({"report", "--data", path, "--format", "csv", "--mode", "percent", "--all"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // CSV is the window's export: the column captions first, lines ended
    // with CR LF.
    EXPECT_EQ(csv.out, "Name,02.01 Mon,09.01 Mon,Sum\r\n"
                       "A,66.67%,100.00%,85.71%\r\n"
                       "B,33.33%,0.00%,14.29%\r\n"
                       "Result,0.00%,0.00%,0.00%\r\n"
                       "AB,100.00%,100.00%,100.00%\r\n");

    // Without --format the report is the aligned text. With Sunday first, both closed days fall
    // into this one week and stand side by side.
    CliRun text = Cli({"report", "--data", path, "--first-day", "sun", "8.1.06"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Columns are aligned: names padded on the right, figures on the left.
    EXPECT_NE(text.out.find("\nName    08.01 Sun  09.01 Mon"), std::string::npos) << text.out;
    // Sunday's 60 and 30 minutes make 01:30, Monday's 120 make 02:00.
    EXPECT_NE(text.out.find("\nResult      01:30      02:00"), std::string::npos) << text.out;

    // A real date that no listed week holds and a date that does not exist both end with 2, and
    // the message repeats the date as it was typed.
    CliRun outside = Cli({"report", "--data", path, "1.1.2007"});
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(outside.err.find("1.1.2007"), std::string::npos);
    CliRun bad = Cli({"report", "--data", path, "31.02.06"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("31.02.06"), std::string::npos);
}

TEST_F(CliTest, ChartWritesAPictureOfTheChartsSize) {
    ClosedDay(DateToSerial(2006, 1, 9), {{"A", 300}}, 0.0f);
    ClosedDay(DateToSerial(2006, 1, 10), {{"A", 420}}, 0.0f);
    ClosedDay(DateToSerial(2006, 1, 11), {{"A", 480}}, 0.0f);
    Save();
    const std::string png = (dir / "chart.png").string();
    // One unknown row is enough to refuse the command, even beside a row that exists.
    CliRun r = Cli({"chart", "--data", path, "9.1.06", "--rows", "A,Nope", "--png", png});
    EXPECT_EQ(r.status, 2);
    r = Cli({"chart", "--data", path, "9.1.06", "--rows", "A", "--png", png});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(png));
    // A picture that is missing or cannot be read gives a null image, and the checks below would
    // mean nothing.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 605);
    EXPECT_EQ(image.height(), 303);
    // The first series is red; its first point (Monday) sits in the first column.
    bool red = false;
    // How high the point sits depends on the chart's scale, so a whole line of pixels is searched
    // instead of one spot.
    for (int y = 15; y < 278; ++y)
        if (image.pixelColor(82, y) == QColor(255, 0, 0)) red = true;
    EXPECT_TRUE(red);
}

// zorvan-cli itself hands its chart command to zorvan-chart: the picture is
// the one drawn in process, and the helper's status and messages are the
// command's.
TEST_F(CliTest, TheProgramDrawsTheChartThroughZorvanChart) {
    ClosedDay(DateToSerial(2006, 1, 9), {{"A", 300}}, 0.0f);
    ClosedDay(DateToSerial(2006, 1, 10), {{"A", 420}}, 0.0f);
    Save();
    const std::string here = (dir / "here.png").string();
    const std::string there = (dir / "there.png").string();
    // The picture drawn in process is the measure for the other one, so the test stops here if it
    // fails.
    ASSERT_EQ(Cli({"chart", "--data", path, "9.1.06", "--rows", "A", "--png", here}).status, 0);
    // As under cron: no runtime folder, about which Qt would have a word to
    // say (on the console, not in the journal, whatever stderr is).
    CliRun r = Process("env -u XDG_RUNTIME_DIR QT_LOGGING_TO_CONSOLE=1",
                       {"chart", "--data", path, "9.1.06", "--rows", "A", "--png", there},
                       "/dev/null", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // An empty err shows that no message of Qt's got through to the user.
    EXPECT_EQ(r.err, "");
    const QImage drawn(QString::fromStdString(there));
    ASSERT_FALSE(drawn.isNull());
    // Images are compared by their pixels, so the two files may differ in how they are packed.
    EXPECT_TRUE(drawn == QImage(QString::fromStdString(here)));

    // The helper's refusal must come back unchanged, with its status 2 and its message on one
    // line.
    r = Process("", {"chart", "--data", path, "9.1.06", "--rows", "Nope", "--png", there},
                "/dev/null", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvan-cli: the table has no row 'Nope'\n");
    r = Process("", {"chart", "--help"}, "/dev/null", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Cli({"chart", "--help"}).out);
}

// Without zorvan-chart beside it or in ../libexec/zorvan, zorvan-cli still checks
// the chart command as it checks any, and then says why it draws nothing.
TEST_F(CliTest, WithoutZorvanChartTheProgramSaysWhyItDrawsNothing) {
    ClosedDay(DateToSerial(2006, 1, 9), {{"A", 300}}, 0.0f);
    Save();
    const fs::path alone = dir / "alone";
    fs::create_directory(alone);
    // Only the program is copied, so neither its own folder nor ../libexec/zorvan holds the
    // helper.
    fs::copy_file(fs::path(ZORVAN_BIN_DIR) / "zorvan-cli", alone / "zorvan-cli");
    const std::string program = (alone / "zorvan-cli").string();
    const std::string png = (dir / "chart.png").string();
    // The last argument makes Process start the copy.
    CliRun r = Process("", {"chart", "--data", path, "9.1.06", "--rows", "A", "--png", png},
                       "/dev/null", dir, program);
    // The command line is right and only the drawing is impossible, so the status is 1 and not 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zorvan-cli: cannot run the chart painter: zorvan-chart is in neither " +
                         alone.string() + "/ nor " + alone.string() + "/../libexec/zorvan/\n");
    EXPECT_FALSE(fs::exists(png));

    // A wrong row is still reported as a wrong command, with 2, so the check of the rows comes
    // before the search for the helper.
    r = Process("", {"chart", "--data", path, "9.1.06", "--rows", "Nope", "--png", png},
                "/dev/null", dir, program);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Nope"), std::string::npos);
    r = Process("", {"chart", "--help"}, "/dev/null", dir, program);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Cli({"chart", "--help"}).out);
}

// The day names follow LC_TIME in zorvan-cli as in the reports window, in the
// program itself as in the tests' process.
TEST_F(CliTest, TheProgramsDayNamesFollowTheLocale) {
    ClosedDay(DateToSerial(2006, 1, 9), {{"A", 120}}, 0.0f);
    Save();
    // A German locale compiled into the test's folder, where LOCPATH finds it.
    const fs::path locales = dir / "locales";
    fs::create_directory(locales);
    // The command goes through a shell, hence the quoting of the path.
    const std::string compile = "localedef -i de_DE -f UTF-8 " +
                                Quote((locales / "de_DE.UTF-8").string()) + " >/dev/null 2>&1";
    // A system without the sources of the locale skips the test; that says nothing about the
    // program.
    if (std::system(compile.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot compile de_DE.UTF-8 (the locales package is missing)";
    // Both runs share these arguments, so a difference between them comes from the environment
    // alone.
    const std::vector<std::string> report = {"report", "--data", path, "--format", "tsv", "9.1.06"};
    // LC_ALL overrides LC_TIME and the other categories, whatever the caller's environment has
    // set.
    CliRun german = Process("LOCPATH=" + Quote(locales.string()) + " LC_ALL=de_DE.UTF-8", report,
                            "/dev/null", dir);
    ASSERT_EQ(german.status, 0) << german.err;
    // Only the title and the heading are compared, up to the row of A, since the day names stand
    // there.
    EXPECT_EQ(german.out.substr(0, german.out.find("\nA\t")),
              "Day report: 09.01.06 Mo .. 15.01.06 So (1 day)\n"
              "Name\t09.01 Mo\t10.01 Di\t11.01 Mi\t12.01 Do\t13.01 Fr\t14.01 Sa\t15.01 So\tSum");
    CliRun plain = Process("LC_ALL=C", report, "/dev/null", dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("\nName\t09.01 Mon\t10.01 Tue\t"), std::string::npos) << plain.out;
}

} // namespace
} // namespace zorvan

namespace zorvan {
namespace {

// Tells a file that was left alone from one put in its place, which normally has another inode
// number. A file that cannot be looked up gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Reports of a diary that has not changed for a while go through the summary
// kept in the user's cache folder, and say what a reading of the whole file
// says; a change to the diary is seen at once.
TEST_F(CliTest, ReportsOfAnUnchangedDiaryGoThroughItsSummary) {
    // The cache is moved into the test's folder before any command runs or the cache path is asked
    // for, so the user's own cache is neither read nor changed.
    testsupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME", (dir / "cache").string());
    // Forty days from Monday 02.01.06 on. Day d has d minutes of A and 2 * d of C if d divides by
    // 3, of B otherwise: d = 14 is 16.01.06 with A 14 and B 28. So neighbouring days differ, and a
    // mixed-up day would show.
    for (int d = 0; d < 40; ++d)
        ClosedDay(DateToSerial(2006, 1, 2) + d, {{"A", d}, {d % 3 ? "B" : "C", 2 * d}}, 1.0f);
    auto* both = compounds.At<TCombined>(compounds.Add());
    both->Name = "AB";
    both->Members = {"A", "B"};
    Save();
    // The week list, one week, a span of weeks in percent and all weeks as CSV each need something
    // else from the summary.
    const std::vector<std::vector<std::string>> commands = {
        {"weeks", "--data", path},
        {"report", "--data", path, "16.1.06"},
        {"report", "--data", path, "--mode", "percent", "9.1.06", "30.1.06"},
        {"report", "--data", path, "--all", "--format", "csv"},
    };
    std::vector<CliRun> before;
    // These results come from the file just saved, before any summary exists, and are what the
    // later runs must match.
    for (const auto& command : commands)
        before.push_back(Cli(command));
    const std::string cache = IndexCachePath(path);
    ASSERT_FALSE(cache.empty());
    // Only a diary unchanged for a moment is summarized.
    EXPECT_FALSE(fs::exists(cache));
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // Waits until the file's last change is kSettledSeconds old, looking every 50 ms. Without the
    // wait the rounds below would not go through the summary.
    while (std::time(nullptr) < status.st_ctim.tv_sec + kSettledSeconds)
        ::usleep(50000);

    // The first round may make the summary, the second finds it there. Both must give the same
    // output, messages and status as before.
    for (int round = 0; round < 2; ++round) {
        for (size_t c = 0; c < commands.size(); ++c) {
            const CliRun now = Cli(commands[c]);
            EXPECT_EQ(now.status, before[c].status);
            EXPECT_EQ(now.out, before[c].out) << commands[c][0];
            EXPECT_EQ(now.err, before[c].err);
        }
    }
    // The summary was made once and then only read.
    const ino_t made = InodeOf(cache);
    // A number other than 0 also proves that the summary exists now.
    EXPECT_NE(made, 0u);
    EXPECT_EQ(Cli(commands[1]).out, before[1].out);
    EXPECT_EQ(InodeOf(cache), made);

    // Day 14 is 16.01.06, the Monday of the week commands[1] reports, and its entry 0 is A. It
    // goes from 14 minutes to 600, which the report shows as 10:00.
    static_cast<TCategoryData*>(static_cast<TTimeArray*>(days.Get(14))->Totals->Get(0))->Duration =
        600;
    // There is no waiting after this Save: the change has to show while the old summary still lies
    // in the cache.
    Save();
    const CliRun changed = Cli(commands[1]);
    EXPECT_NE(changed.out, before[1].out);
    EXPECT_NE(changed.out.find("10:00"), std::string::npos) << changed.out;
}

} // namespace
} // namespace zorvan

// ---- periods: --by, --averages and YYYY-MM-DD ----

namespace zorvan {
namespace {

// Over a year change and a leap February, 29.02.24 with two closed days.
class CliPeriodsTest : public CliTest {
  protected:
    // The diary is saved here, so the tests below only run commands on it.
    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        // A Sunday followed by a Monday that also begins a month and a year, so these two days are
        // apart in every kind of period.
        ClosedDay(DateToSerial(2023, 12, 31), {{"A", 60}}, 10.0f);
        ClosedDay(DateToSerial(2024, 1, 1), {{"A", 30}, {"B", 90}}, 20.0f);
        // The two days of this date hold different categories and values, so a report that took
        // only one of them would show it.
        ClosedDay(DateToSerial(2024, 2, 29), {{"B", 45}}, 30.0f);
        ClosedDay(DateToSerial(2024, 2, 29), {{"A", 15}}, 40.0f);
        ClosedDay(DateToSerial(2025, 1, 15), {{"A", 120}}, 50.0f);
        Save();
    }
    // The data file goes in after the command word: "weeks --by month" becomes "weeks --data
    // <path> --by month". The first argument must therefore be the command, and args must not be
    // empty.
    CliRun Run(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--data", path});
        return Cli(args);
    }
};

TEST_F(CliPeriodsTest, WeeksListsThePeriodsOfBy) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Periods without a closed day are listed too: 12.23 to 01.25 makes 14 months though only four
    // of them hold one. The first day of the week has no effect on years.
    const Case cases[] = {
        {{"weeks", "--by", "month"},
         "12.23\n01.24\n02.24\n03.24\n04.24\n05.24\n06.24\n07.24\n08.24\n09.24\n10.24\n"
         "11.24\n12.24\n01.25\n"},
        {{"weeks", "--by=year"}, "2023\n2024\n2025\n"},
        {{"weeks", "--by", "year", "--first-day", "sun"}, "2023\n2024\n2025\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << ::testing::PrintToString(c.args);
    }
    // By week it is the week list as before.
    const CliRun weeks = Run({"weeks"});
    EXPECT_EQ(Run({"weeks", "--by", "week"}).out, weeks.out);
    // The first closed day, 31.12.23, is a Sunday and so ends the week that began on 25.12.23.
    EXPECT_EQ(weeks.out.substr(0, weeks.out.find('\n')), "25.12.23 .. 31.12.23");
}

TEST_F(CliPeriodsTest, ReportByYearAndMonthWithAverages) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // For 2024, A has 30 + 15 = 45 minutes and B 90 + 45 = 135, shown as 02:15. A date only picks
    // the period it lies in and needs no closed day itself: 2023-06-01 and 2025-01-01 select the
    // years 2023 to 2025. With several periods each is a column, while a single year is split into
    // its months.
    const Case cases[] = {
        {{"report", "--by", "year", "--all", "--format", "csv"},
         "Name,2023,2024,2025,Sum\r\n"
         "A,01:00,00:45,02:00,03:45\r\n"
         "B,00:00,02:15,00:00,02:15\r\n"
         "Result,01:00,03:00,02:00,06:00\r\n"},
        // Three columns hold closed days: 225 / 3, 135 / 3, 360 / 3.
        {{"report", "--by", "year", "--averages", "--format", "csv", "2023-06-01", "2025-01-01"},
         "Name,2023,2024,2025,Sum,Average\r\n"
         "A,01:00,00:45,02:00,03:45,01:15\r\n"
         "B,00:00,02:15,00:00,02:15,00:45\r\n"
         "Result,01:00,03:00,02:00,06:00,02:00\r\n"},
        // One year: a column per month; February's two days count together.
        {{"report", "--by", "year", "--format", "tsv", "2024-12-31"},
         "Month report: 01.01.24 Mon .. 31.12.24 Tue (2 days)\n"
         "Name\t01.24\t02.24\t03.24\t04.24\t05.24\t06.24\t07.24\t08.24\t09.24\t10.24\t11.24\t"
         "12.24\tSum\n"
         "A\t00:30\t00:15\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t"
         "00:45\n"
         "B\t01:30\t00:45\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t"
         "02:15\n"
         "Result\t02:00\t01:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t"
         "00:00\t03:00\n"},
        {{"report", "--by", "month", "--format", "csv", "2023-12-01", "1.1.24"},
         "Name,12.23,01.24,Sum\r\n"
         "A,01:00,00:30,01:30\r\n"
         "B,00:00,01:30,01:30\r\n"
         "Result,01:00,02:00,03:00\r\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << ::testing::PrintToString(c.args);
    }
}

TEST_F(CliPeriodsTest, OneMonthIsADayReport) {
    // The 10th has no closed day; it only picks February 2024.
    const CliRun r = Run({"report", "--by", "month", "--format", "tsv", "10.2.24"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string dashes;
    // The dates 1 to 28 have no closed day, and the 29th of the leap year follows as the last
    // column before the sum.
    for (int i = 0; i < 28; ++i)
        dashes += "\t-";
    // The count is of dates: the two closed days of 29.02.24 make one.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "Day report: 01.02.24 Thu .. 29.02.24 Thu (1 day)");
    EXPECT_NE(r.out.find("\nA" + dashes + "\t00:15\t00:15\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nB" + dashes + "\t00:45\t00:45\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nResult" + dashes + "\t01:00\t01:00\n"), std::string::npos) << r.out;
    // The date's value: 30 over 45 minutes and 40 over 15.
    const CliRun percent =
        Run({"report", "--by", "month", "--format", "tsv", "--mode", "percent", "2024-02-10"});
    // The values are weighted by their minutes: (30 * 45 + 40 * 15) / 60 = 32.5. A plain mean
    // would give 35.
    EXPECT_NE(percent.out.find("\nResult" + dashes + "\t32.50%\t"), std::string::npos)
        << percent.out;
    // Any date of the month, in either notation, gives the same report to the last character.
    EXPECT_EQ(Run({"report", "--by", "month", "--format", "tsv", "2024-02-01"}).out, r.out);
}

TEST_F(CliPeriodsTest, DatesAreReadBothWays) {
    // No date, one date, and two with the later one first and the notations mixed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--all"}, {"1.1.24"}, {"2024-02-29", "31.12.23"}}) {
        std::vector<std::string> dotted = {"report", "--format", "tsv"};
        dotted.insert(dotted.end(), args.begin(), args.end());
        std::vector<std::string> byWeek = dotted;
        // The option goes right after "report", and Run then puts the data file in front of it.
        // Asking for weeks by name must give what the default gives.
        byWeek.insert(byWeek.begin() + 1, "--by=week");
        const CliRun plain = Run(dotted);
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(Run(byWeek).out, plain.out);
    }
    EXPECT_EQ(Run({"report", "2024-01-01"}).out, Run({"report", "1.1.24"}).out);
    // Two dates at opposite ends of 2024 pick the same year.
    EXPECT_EQ(Run({"report", "--by", "year", "2024-01-01"}).out,
              Run({"report", "--by", "year", "31.12.2024"}).out);
}

TEST_F(CliPeriodsTest, RefusedPeriods) {
    struct Case {
        std::vector<std::string> args;
        std::string err; // the start of the message
    };
    // The list of periods runs from the first closed day to the last, so February 2025 and the
    // year 2022 are real periods outside it. 2024-02-30 fails earlier, as no date at all, since
    // even a leap February has 29 days.
    const Case cases[] = {
        {{"report", "--by", "day"}, "zorvan-cli: bad period 'day' for --by (week, month or year)"},
        {{"weeks", "--by"}, "zorvan-cli: option --by needs a value"},
        {{"report", "--averages=yes"}, "zorvan-cli: --averages takes no value"},
        {{"weeks", "--averages"}, "zorvan-cli: unknown option '--averages' for weeks"},
        {{"report", "--by", "month", "2025-02-01"},
         "zorvan-cli: no month of the month list holds '2025-02-01'\n"},
        {{"report", "--by", "year", "2022-12-31"},
         "zorvan-cli: no year of the year list holds '2022-12-31'\n"},
        {{"report", "--by", "month", "2024-02-30"},
         "zorvan-cli: '2024-02-30' is not a date (dd.mm.yy or YYYY-MM-DD) nor a period (today, "
         "yesterday, week, lastweek, month, lastmonth, year, lastyear)\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args);
        // Only the start is compared, so a case can leave out the hint at --help. Where the
        // expected text ends in a line break, the message must end there as well.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliPeriodsTest, TheChartLeavesTheAverageOut) {
    const std::string plain = (dir / "plain.png").string();
    const std::string averaged = (dir / "averaged.png").string();
    const std::string weekly = (dir / "weekly.png").string();
    ASSERT_EQ(Run({"chart", "--by", "month", "--all", "--rows", "A,B", "--png", plain}).status, 0);
    // The same command as above with --averages added, so the average column is the only thing
    // that could make the pictures differ.
    ASSERT_EQ(
        Run({"chart", "--by", "month", "--all", "--averages", "--rows", "A,B", "--png", averaged})
            .status,
        0);
    // A third picture that must differ, so that the match below cannot come from charts that all
    // look alike.
    ASSERT_EQ(Run({"chart", "--all", "--rows", "A,B", "--png", weekly}).status, 0);
    const QImage image(QString::fromStdString(plain));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image == QImage(QString::fromStdString(averaged)));
    // Fourteen month columns are not the weeks' columns.
    EXPECT_FALSE(image == QImage(QString::fromStdString(weekly)));
}

} // namespace
} // namespace zorvan
