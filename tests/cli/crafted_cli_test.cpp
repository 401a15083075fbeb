// zorvan-cli over crafted diaries: every command ends, and what no calendar
// can show is printed as the placeholder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "data/textforms.h"
#include "support/cli_run.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;

// The crafted diaries live with the data tests, which share them.
std::string Crafted(const std::string& name) {
    return (fs::path(ZORVAN_FIXTURES).parent_path().parent_path() / "data" / "fixtures" / name)
        .string();
}

int Lines(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

TEST(CraftedCliTest, EveryCommandEndsOnEveryCraftedDiary) {
    struct File {
        const char* name;
        bool endsEarly;
        bool undated; // has days no calendar can show, which the reports name
    };
    const File files[] = {
        {"crafted_counts_categories.dat", true, false},
        {"crafted_counts_days.dat", true, false},
        {"crafted_counts_records.dat", true, false},
        {"crafted_counts_totals.dat", true, false},
        {"crafted_counts_members.dat", true, false},
        {"crafted_dates.dat", false, true},
        {"crafted_times.dat", false, false},
        {"crafted_texts.dat", false, false},
        {"crafted_end_of_calendar.dat", false, true},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"dump"},
        {"weeks"},
        {"weeks", "--first-day", "sat"},
        {"report", "--all"},
        {"report", "--all", "--mode", "percent", "--format", "csv"},
        {"report", "--all", "--format", "tsv", "--first-day", "sun"},
    };
    for (const File& f : files) {
        ASSERT_TRUE(fs::exists(Crafted(f.name))) << f.name;
        for (std::vector<std::string> args : commands) {
            std::string line;
            for (const auto& a : args)
                line += a + " ";
            SCOPED_TRACE(std::string(f.name) + ": " + line);
            args.push_back("--data");
            args.push_back(Crafted(f.name));
            CliRun r = Cli(args);
            // The dump prints every date as it is; the reports leave out
            // what has none, and say so.
            const bool damaged = f.endsEarly || (f.undated && args[0] != "dump");
            EXPECT_EQ(r.status, damaged ? kExitDamagedDiary : 0) << r.err;
            EXPECT_EQ(r.err.find("warning") != std::string::npos, damaged) << r.err;
            if (args[0] == "dump") {
                EXPECT_EQ(r.out.rfind("{\"categories\":[", 0), 0u) << r.out.substr(0, 80);
                EXPECT_EQ(r.out.substr(r.out.size() - 3), "]}\n");
                EXPECT_EQ(Lines(r.out), 1); // control characters are escaped
            }
            if (args[0] == "report") {
                // A table, or the word that there is no period to show.
                if (r.out.empty())
                    EXPECT_NE(r.err.find("there is no period to report"), std::string::npos);
                else
                    EXPECT_GE(Lines(r.out), 2);
            }
        }
    }
}

TEST(CraftedCliTest, DatesNoCalendarShowsArePrintedAsThePlaceholder) {
    const std::string file = Crafted("crafted_end_of_calendar.dat");
    // Its day dated past the calendar is named, and left out.
    CliRun weeks = Cli({"weeks", "--data", file});
    ASSERT_EQ(weeks.status, kExitDamagedDiary);
    EXPECT_EQ(weeks.out, std::string("27.12.99 .. ") + kInvalidDateText + "\n");

    CliRun report = Cli({"report", "--all", "--format", "tsv", "--data", file});
    ASSERT_EQ(report.status, kExitDamagedDiary) << report.err;
    std::istringstream lines(report.out);
    std::string caption, header;
    std::getline(lines, caption);
    std::getline(lines, header);
    EXPECT_EQ(caption,
              std::string("Day report: 27.12.99 Mon .. ") + kInvalidDateText + " (3 days)");
    EXPECT_NE(header.find(std::string("31.12 Fri\t") + kInvalidDateText + "\t" + kInvalidDateText),
              std::string::npos)
        << header;

    // In the dump, where the raw serial is wanted, a NaN or an infinity is null.
    CliRun dump = Cli({"dump", "--data", Crafted("crafted_dates.dat")});
    ASSERT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("\"comment\":\"bad 0\",\"date\":null"), std::string::npos);
    EXPECT_NE(dump.out.find("\"comment\":\"bad 3\",\"date\":1e+300"), std::string::npos);
}

TEST(CraftedCliTest, TextsWithLineBreaksAndTabsKeepTheLineForms) {
    const std::string file = Crafted("crafted_texts.dat");
    for (const char* format : {"text", "tsv"}) {
        CliRun r = Cli({"report", "--all", "--format", format, "--data", file});
        ASSERT_EQ(r.status, 0) << format;
        // Caption, header, nine categories, Result and two compounds.
        EXPECT_EQ(Lines(r.out), 14) << format;
    }
    // CSV is the window's export: a line break stays inside its quoted
    // field, and each row ends with CR LF: the header and thirteen rows.
    CliRun csv = Cli({"report", "--all", "--format", "csv", "--data", file});
    ASSERT_EQ(csv.status, 0);
    int rows = 0;
    bool quoted = false;
    for (size_t i = 0; i < csv.out.size(); ++i) {
        if (csv.out[i] == '"') quoted = !quoted;
        if (!quoted && csv.out.compare(i, 2, "\r\n") == 0) ++rows;
    }
    EXPECT_FALSE(quoted);
    EXPECT_EQ(rows, 13);
}

} // namespace
} // namespace zorvan
