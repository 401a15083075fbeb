// zorvan-cli list over a span of dates (a word, --since and --until) and as
// JSON: each date with records under its own line, the numbers the record
// commands take, the running record without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/folder_test.h"
#include "support/track_diary.h"
#include "track/running.h"
#include "track/track.h"

namespace zorvan {
namespace {

using testsupport::CliRun;
using testsupport::InZone;
using testsupport::Local;
using testsupport::SmallDiary;
using testsupport::WriteFile;

// Runs list with different words against one fixed diary and compares the exit status and stdout.
// The diary has days for 14 and 16 December 2026, and a running record is written beside it for
// the 17th. Zone and clock are pinned, because the relative words and the minutes of the running
// record depend on them.
double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

struct SpanCase {
    // Handed to gtest unchanged as the parameter's name, so it must be unique and hold no spaces
    // or punctuation.
    const char* name;
    // Appended after "list --data path", in this order.
    std::vector<std::string> words;
    int status;
    const char* out;
};

class ListSpan : public testsupport::FolderTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(ListSpan, ListsEachDateWithRecords) {
    InZone berlin("Europe/Berlin");
    // The 15th has no entry, so a span from the 15th until yesterday prints the 16th alone. Only
    // the 14th is closed.
    SmallDiary diary({{"Work", 50}, {"Lunch", 0}},
                     {{Dec(14), true, {"08:00-09:00 Work"}},
                      {Dec(16), false, {"09:00-10:00 Work", "12:00-12:30 Lunch"}}});
    // Index 1 is the 16th and record 0 its 09:00 record. That one is listed as @2, since the
    // numbers count back from the day's last record.
    diary.days.At<TTimeArray>(1)->At<TRecord>(0)->Comment = "report";
    WriteFile(path, SaveTablesToBytes(diary));
    std::string error;
    ASSERT_TRUE(WriteRunning(path, StartRecord(Local(2026, 12, 17, 10, 30), "Lunch", ""), 0, &error))
        << error;
    std::vector<std::string> args = {"list", "--data", path};
    args.insert(args.end(), GetParam().words.begin(), GetParam().words.end());
    // At 10:55 the record begun at 10:30 has run 25 minutes, printed as 0:25 or "minutes":25. The
    // 17th is a Thursday, so the week opens on Monday the 14th.
    const CliRun r = testsupport::CliWith(testsupport::At(Local(2026, 12, 17, 10, 55)), args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
}

// A span without records succeeds and prints nothing, while one whose end precedes its start exits
// with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListSpan,
    ::testing::Values(
        SpanCase{"ThisWeek", {"week"}, 0,
                 "2026-12-14:\n@1  08:00 .. 09:00  1:00  Work\n2026-12-14 is closed\n"
                 "2026-12-16:\n@2  09:00 .. 10:00  1:00  Work   report\n"
                 "@1  12:00 .. 12:30  0:30  Lunch\n"
                 "2026-12-17:\n  10:30 .. now  0:25  Lunch\n"},
        SpanCase{"SinceAndUntil", {"--since", "2026-12-15", "--until", "yesterday"}, 0,
                 "2026-12-16:\n@2  09:00 .. 10:00  1:00  Work   report\n"
                 "@1  12:00 .. 12:30  0:30  Lunch\n"},
        SpanCase{"NothingInTheSpan", {"--since", "2026-12-10", "--until", "2026-12-12"}, 0, ""},
        SpanCase{"UntilBeforeSince", {"--since", "2026-12-16", "--until", "2026-12-15"}, 2, ""},
        SpanCase{"Json",
                 {"--format", "json", "yesterday"},
                 0,
                 "{\"version\":1,\"dates\":[{\"date\":\"2026-12-16\",\"closed\":false,"
                 "\"records\":[{\"number\":2,\"start\":\"09:00\",\"end\":\"10:00\",\"minutes\":60,"
                 "\"category\":\"Work\",\"comment\":\"report\"},{\"number\":1,\"start\":\"12:00\","
                 "\"end\":\"12:30\",\"minutes\":30,\"category\":\"Lunch\",\"comment\":\"\"}]}]}\n"},
        SpanCase{"JsonWithTheRunningRecord",
                 {"--format", "json"},
                 0,
                 "{\"version\":1,\"dates\":[{\"date\":\"2026-12-17\",\"closed\":false,"
                 "\"records\":[{\"running\":true,\"start\":\"10:30\",\"minutes\":25,"
                 "\"category\":\"Lunch\",\"comment\":\"\"}]}]}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvan
