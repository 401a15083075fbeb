/*
 * Tests the way a time history takes into the diary. Bytes come from a source, a Timewarrior
 * export or CSV text is parsed into an ImportBatch, and ApplyImport turns the batch into new days
 * and categories of a Diary. Many tests are tables of cases run in a loop, with the expected
 * records written as short strings that Shown produces from the batch. Records hold local minutes
 * of a day, so tests whose result depends on the zone set it through TimeZone before they read.
 * The diary tests also check what a refusal leaves behind, compare closed days with CalculateDay,
 * and write records out and read them back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <tuple>

#include "data/encoding.h"
#include "data/store.h"
#include "data/textforms.h"
#include "import/apply.h"
#include "import/csv.h"
#include "import/source.h"
#include "import/timewarrior.h"
#include "mainwindow/core_calculate.h"
#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

// Runs the test in a time zone and restores the process's own afterwards.
class TimeZone {
  public:
    // The member is built before the body runs, so tzset() already sees the new TZ. The C library
    // keeps the zone it last read, and changing the variable alone is not certain to reach later
    // local time conversions.
    explicit TimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { ::tzset(); }
    ~TimeZone() {
        // Ends the override by hand, because members are destroyed after the destructor's body.
        // Without the reset, tzset() would read the test's zone once more and leave it in force
        // for later tests.
        zone_.reset();
        ::tzset();
    }

  private:
    // An optional so that the destructor can end the override early, before its own call of
    // tzset().
    std::optional<testsupport::ScopedEnvironment> zone_;
};

// The serial must be one that SerialToDate can convert, as the result is used without a check. Ten
// characters and the terminator fit the buffer for years of up to four digits.
std::string Iso(double serial) {
    auto d = SerialToDate(serial);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d->year, d->month, d->day);
    return text;
}

// A record as "YYYY-MM-DD hh:mm-hh:mm category|comment".
std::string Show(const ImportRecord& r) {
    // A stop at midnight shows as 00:00, and the date is that of the start. A record from 22:00 to
    // midnight on 2 January therefore reads "2020-01-02 22:00-00:00 x|", with nothing after the
    // bar when there is no comment.
    return Iso(r.date) + " " + ClockText(r.start) + "-" + ClockText(r.stop) + " " + r.category +
           "|" + r.comment;
}

// Keeps the order of the batch, so comparing the result with a list checks the order of the
// records as well as their contents.
std::vector<std::string> Shown(const ImportBatch& batch) {
    std::vector<std::string> out;
    for (const auto& r : batch.records)
        out.push_back(Show(r));
    return out;
}

// ---- Timewarrior ----

TEST(ReadTimewarriorExport, IntervalsBecomeLocalRecords) {
    // A stop equal to the start counts as no time at all, so a full day cannot be one record from
    // 00:00 to 00:00 and is cut at noon. The 30 hour case gives 240 + 720 + 720 + 120 = 1800
    // minutes over three dates.
    const struct {
        const char* what;
        // A POSIX zone rule, which needs no zone database. Its sign is the reverse of the usual
        // one: IST-5:30 lies east of UTC and turns 03:00Z into 08:30, while EST5 lies west and
        // turns 03:00Z on 1 January into 22:00 on 31 December.
        const char* zone;
        const char* json;
        // Rounding comes before the date is taken: 23:59:30 becomes 00:00 of the next day, and the
        // record moves there. When the clocks go back, 05:50Z is 01:50 and 06:10Z is 01:10 on the
        // wall. Written that way the record would count 1400 minutes, so the stop is the start
        // plus the real 20 minutes, 02:10.
        std::vector<std::string> records;
        // An interval without an end does not fail the import. It gives no record but is listed in
        // the batch, and the intervals around it are still taken.
        size_t skipped;
    } cases[] = {
        {"tags joined by a blank, annotation as comment",
         "UTC0",
         R"([{"id":1,"start":"20200101T080000Z","end":"20200101T093000Z",)"
         R"("tags":["tag one","b"],"annotation":"an \"a\" \u00e9\ud83d\ude00"}])",
         {"2020-01-01 08:00-09:30 tag one b|an \"a\" \xC3\xA9\xF0\x9F\x98\x80"},
         0},
        {"no tags, or an empty list",
         "UTC0",
         R"([{"start":"20200101T080000Z","end":"20200101T090000Z"},)"
         R"( {"start":"20200101T090000Z","end":"20200101T100000Z","tags":[]}])",
         {"2020-01-01 08:00-09:00 (no tags)|", "2020-01-01 09:00-10:00 (no tags)|"},
         0},
        {"an empty tag is no tag",
         "UTC0",
         R"([{"start":"20200101T080000Z","end":"20200101T090000Z","tags":[""]},)"
         R"( {"start":"20200101T090000Z","end":"20200101T100000Z","tags":["","Work",""]}])",
         {"2020-01-01 08:00-09:00 (no tags)|", "2020-01-01 09:00-10:00 Work|"},
         0},
        {"split at midnight",
         "UTC0",
         R"([{"start":"20200102T230000Z","end":"20200103T010000Z","tags":["x"]}])",
         {"2020-01-02 23:00-00:00 x|", "2020-01-03 00:00-01:00 x|"},
         0},
        {"ending on the stroke of midnight leaves the next day alone",
         "UTC0",
         R"([{"start":"20200102T220000Z","end":"20200103T000000Z","tags":["x"]}])",
         {"2020-01-02 22:00-00:00 x|"},
         0},
        {"30 hours: a whole day in the middle is two halves",
         "UTC0",
         R"([{"start":"20200101T200000Z","end":"20200103T020000Z","tags":["x"]}])",
         {"2020-01-01 20:00-00:00 x|", "2020-01-02 00:00-12:00 x|", "2020-01-02 12:00-00:00 x|",
          "2020-01-03 00:00-02:00 x|"},
         0},
        {"rounding to the nearest minute, 30 seconds up",
         "UTC0",
         R"([{"start":"20200101T080029Z","end":"20200101T085930Z","tags":["x"]},)"
         R"( {"start":"20200101T090030Z","end":"20200101T090031Z","tags":["x"]},)"
         R"( {"start":"20200101T235930Z","end":"20200101T235959Z","tags":["x"]}])",
         {"2020-01-01 08:00-09:00 x|", "2020-01-01 09:01-09:01 x|", "2020-01-02 00:00-00:00 x|"},
         0},
        {"a running interval is skipped",
         "UTC0",
         R"([{"start":"20200101T080000Z","end":"20200101T090000Z","tags":["x"]},)"
         R"( {"start":"20200101T090000Z","tags":["x"]}])",
         {"2020-01-01 08:00-09:00 x|"},
         1},
        {"an offset of +05:30 moves the times and the date",
         "IST-5:30",
         R"([{"start":"20200101T030000Z","end":"20200101T043000Z","tags":["x"]},)"
         R"( {"start":"20200101T180000Z","end":"20200101T190000Z","tags":["y"]},)"
         R"( {"start":"20200101T200000Z","end":"20200101T203000Z","tags":["z"]}])",
         {"2020-01-01 08:30-10:00 x|", "2020-01-01 23:30-00:00 y|", "2020-01-02 00:00-00:30 y|",
          "2020-01-02 01:30-02:00 z|"},
         0},
        {"a negative offset moves the date back",
         "EST5",
         R"([{"start":"20200101T030000Z","end":"20200101T040000Z","tags":["x"]}])",
         {"2019-12-31 22:00-23:00 x|"},
         0},
        {"the hour the clocks go back keeps the interval's real length",
         "EST5EDT,M3.2.0,M11.1.0",
         R"([{"start":"20201101T055000Z","end":"20201101T061000Z","tags":["x"]}])",
         {"2020-11-01 01:50-02:10 x|"},
         0},
        {"unknown keys and blanks are passed over",
         "UTC0",
         " [ {\"id\" : 7 , \"x\":{\"a\":[1,2.5e3,true,null,\"s\"]},\n"
         "  \"start\":\"20200101T080000Z\",\"end\":\"20200101T090000Z\"} ]\n",
         {"2020-01-01 08:00-09:00 (no tags)|"},
         0},
        {"an empty export", "UTC0", "[]\n", {}, 0},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the former zone is back before the next case sets its
        // own.
        TimeZone zone(c.zone);
        ImportBatch batch;
        ImportResult r = ReadTimewarriorExport(c.json, batch);
        // Stops the whole test, not just this case, since the records of a failed read would say
        // nothing. The text of the case is printed to show which row it was.
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(Shown(batch), c.records) << c.what;
        EXPECT_EQ(batch.skipped.size(), c.skipped) << c.what;
    }
}

TEST(ReadTimewarriorExport, SkippedIntervalsAreNamedWithTheirStart) {
    ImportBatch batch;
    ImportResult r = ReadTimewarriorExport(
        R"([{"start":"20200101T080000Z","end":"20200101T090000Z"},{"start":"20200101T090000Z"}])",
        batch);
    ASSERT_TRUE(r.ok) << r.message;
    // The number is the interval's place in the export, counted from 1 and including those that
    // gave records. The start is quoted as the export wrote it, in UTC, so this test needs no zone
    // of its own.
    EXPECT_EQ(batch.skipped, std::vector<std::string>{"interval 2, started 20200101T090000Z"});
}

// The minutes the day calculation gives a record.
int32_t Minutes(const ImportRecord& r) {
    // A stop before the start lies on the next day: 22:00 to 00:00 is 0 - 1320 + 1440 = 120. Equal
    // times give 0 and not 1440, so one record can hold at most 1439 minutes.
    return r.stop >= r.start ? r.stop - r.start : r.stop - r.start + 1440;
}

TEST(ReadTimewarriorExport, EveryIntervalKeepsItsRealMinutesAcrossClockChanges) {
    // On days with a clock change, the stop is counted in real minutes from the start of the
    // record and may differ from the wall clock. The interval ending at 08:00Z on 25 October ends
    // at 09:00 in Berlin, but ten real hours have passed since midnight, so its second record
    // reads 00:00-10:00.
    const struct {
        const char* what;
        // Named zones come from the system's zone database, which must be installed for the
        // expected times to hold.
        const char* zone;
        const char* start;
        const char* end;
        // On a day of 25 hours the second half runs past midnight and still keeps its date:
        // 12:00-01:00 is 780 minutes and makes 1500 with the 720 of the first half. A day of 23
        // hours stays below 1440 minutes and fits in one record, 00:00-23:00.
        std::vector<std::string> records;
        int32_t minutes; // end - start
    } cases[] = {
        {"the hour the clocks go back: 02:00 CEST to 02:00 CET",
         "Europe/Berlin",
         "20261025T000000Z",
         "20261025T010000Z",
         {"2026-10-25 02:00-03:00 x|"},
         60},
        {"six hours over the change back",
         "Europe/Berlin",
         "20261024T220000Z",
         "20261025T040000Z",
         {"2026-10-25 00:00-06:00 x|"},
         360},
        {"two hours over the change forward: 01:00 CET to 04:00 CEST",
         "Europe/Berlin",
         "20260329T000000Z",
         "20260329T020000Z",
         {"2026-03-29 01:00-03:00 x|"},
         120},
        {"over midnight and the change back: the next day keeps the rest",
         "Europe/Berlin",
         "20261024T200000Z",
         "20261025T080000Z",
         {"2026-10-24 22:00-00:00 x|", "2026-10-25 00:00-10:00 x|"},
         720},
        {"the whole day the clocks go back has 25 hours",
         "Europe/Berlin",
         "20261024T220000Z",
         "20261025T230000Z",
         {"2026-10-25 00:00-12:00 x|", "2026-10-25 12:00-01:00 x|"},
         1500},
        {"the whole day the clocks go forward has 23 hours",
         "Europe/Berlin",
         "20260328T230000Z",
         "20260329T220000Z",
         {"2026-03-29 00:00-23:00 x|"},
         1380},
        {"three days over the change back",
         "Europe/Berlin",
         "20261024T100000Z",
         "20261026T100000Z",
         {"2026-10-24 12:00-00:00 x|", "2026-10-25 00:00-12:00 x|", "2026-10-25 12:00-01:00 x|",
          "2026-10-26 00:00-11:00 x|"},
         2880},
        {"half an hour back on Lord Howe: 01:00 +11 to 02:30 +10:30",
         "Australia/Lord_Howe",
         "20260404T140000Z",
         "20260404T160000Z",
         {"2026-04-05 01:00-03:00 x|"},
         120},
        {"half an hour forward on Lord Howe: 01:30 +10:30 to 03:00 +11",
         "Australia/Lord_Howe",
         "20261003T150000Z",
         "20261003T160000Z",
         {"2026-10-04 01:30-02:30 x|"},
         60},
        {"the whole day Lord Howe goes back has 24.5 hours",
         "Australia/Lord_Howe",
         "20260404T130000Z",
         "20260405T133000Z",
         {"2026-04-05 00:00-12:00 x|", "2026-04-05 12:00-00:30 x|"},
         1470},
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        ImportBatch batch;
        // The export has no annotation, which is why the expected strings end right after the bar.
        const std::string json = std::string(R"([{"start":")") + c.start + R"(","end":")" + c.end +
                                 R"(","tags":["x"]}])";
        ImportResult r = ReadTimewarriorExport(json, batch);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(Shown(batch), c.records) << c.what;
        // Checks the sum apart from the strings, so that a wrong split written into the table
        // would show too. The three days over the change back give 720 + 720 + 780 + 660 = 2880,
        // the 48 hours between the two UTC times.
        int32_t total = 0;
        for (const ImportRecord& record : batch.records)
            total += Minutes(record);
        EXPECT_EQ(total, c.minutes) << c.what;
    }
}

// The bound counts the dates an interval has time on, not its hours. An end exactly at midnight
// does not touch the date that begins there, so noon on 1 January 2024 to midnight on 1 January
// 2025 still covers 366 dates.
TEST(ReadTimewarriorExport, AnIntervalMayTouchAYearOfDates) {
    TimeZone zone("UTC0");
    const struct {
        const char* start;
        const char* end;
        // The expected sum follows from the rounding: 23:59:59 on 31 December becomes midnight, so
        // the first case gives the full 366 * 1440 = 527040 minutes rather than one less.
        int64_t minutes; // 0: refused
    } cases[] = {
        {"20240101T000000Z", "20241231T235959Z", 366 * 1440},       // 366 dates of a leap year
        {"20240101T120000Z", "20250101T000000Z", 366 * 1440 - 720}, // ends at midnight
        {"20240101T000000Z", "20250101T000100Z", 0},                // a minute on the 367th
        {"00010101T000000Z", "99991231T235959Z", 0},                // a millennium
    };
    for (const auto& c : cases) {
        ImportBatch batch;
        const std::string json =
            std::string("[\n{\"id\":7,\"start\":\"") + c.start + "\",\n\"end\":\"" + c.end + "\"}]";
        ImportResult r = ReadTimewarriorExport(json, batch);
        EXPECT_EQ(r.ok, c.minutes != 0) << c.start << " " << c.end << ": " << r.message;
        if (c.minutes != 0) {
            int64_t total = 0;
            for (const ImportRecord& record : batch.records)
                total += Minutes(record);
            EXPECT_EQ(total, c.minutes) << c.start;
        } else {
            // The message has to quote both times as the export wrote them, next to the place, the
            // id and the line, so that the interval can be found in a long export.
            EXPECT_NE(r.message.find("interval 1 (id 7, line 2): it runs from " +
                                     std::string(c.start) + " to " + c.end),
                      std::string::npos)
                << r.message;
            EXPECT_NE(r.message.find("at most 366"), std::string::npos) << r.message;
        }
    }
}

TEST(ReadTimewarriorExport, LocalDatesOutsideTheYears1To9999AreRefused) {
    // The UTC times in the table all lie within the years 1 to 9999, and it is the shift to local
    // time that carries some of them out. A check on the times as written would let these through.
    const struct {
        const char* zone;
        const char* start;
        // The end is checked on its own. In the last row the start is 23:30 on 31 December 9999,
        // still allowed, while the end one minute past midnight falls in the year 10000.
        const char* end;
        bool ok;
    } cases[] = {
        {"EST5", "00010101T050000Z", "00010101T060000Z", true},      // 1 January 1, 00:00
        {"EST5", "00010101T045900Z", "00010101T060000Z", false},     // 31 December 0
        {"IST-5:30", "99991231T182900Z", "99991231T182900Z", true},  // 31 December 9999, 23:59
        {"IST-5:30", "99991231T183000Z", "99991231T183000Z", false}, // 1 January 10000
        {"IST-5:30", "99991231T180000Z", "99991231T183100Z", false}, // ends on 1 January 10000
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        ImportBatch batch;
        const std::string json =
            std::string(R"([{"start":")") + c.start + R"(","end":")" + c.end + R"("}])";
        ImportResult r = ReadTimewarriorExport(json, batch);
        EXPECT_EQ(r.ok, c.ok) << c.zone << " " << c.start << " " << c.end << ": " << r.message;
        if (!c.ok) {
            // Compares the whole message, where other tests look for a part of it, so any change
            // of the wording has to be made here as well.
            EXPECT_EQ(r.message, "interval 1: its times lie outside the years 1 to 9999");
        }
    }
}

TEST(ReadTimewarriorExport, RecordsBeyondTheMemoryBoundAreRefused) {
    TimeZone zone("UTC0");
    // A year-long interval repeats its annotation on every one of its dates:
    // 731 records of 100 KB are more than a source of 100 KB may make.
    const std::string annotation(100 * 1024, 'a');
    // From 1 January to noon on 31 December 2024 there are 365 full days of two halves and one
    // last half day, 365 * 2 + 1 = 731 records. With 100 KiB of annotation in each that comes to
    // about 71 MiB, just over the bound of 64 MiB.
    const std::string json = R"([{"start":"20240101T000000Z","end":"20241231T120000Z",)"
                             R"("annotation":")" +
                             annotation + "\"}]";
    ImportBatch batch;
    ImportResult r = ReadTimewarriorExport(json, batch);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("interval 1 (line 1): the records would take more than 64 MiB"),
              std::string::npos)
        << r.message;
    // The same interval with a short annotation is fine.
    batch = ImportBatch{};
    // Has the same times and so the same number of records, which shows that the bound above is on
    // the memory they take and not on their count.
    EXPECT_TRUE(ReadTimewarriorExport(R"([{"start":"20240101T000000Z","end":"20241231T120000Z",)"
                                      R"("annotation":"holiday"}])",
                                      batch)
                    .ok);
    // Makes sure the interval really was split into as many records as the refused case relies on.
    EXPECT_EQ(batch.records.size(), 731u);
}

TEST(ReadTimewarriorExport, RefusalsNameTheInterval) {
    const struct {
        // Several rows have no end, and such an interval would otherwise be skipped. A wrong
        // start, tag list or annotation in it still refuses the export. The NUL is written as a
        // JSON escape inside a raw string, since a real one would end this C string early. The row
        // with the control character holds a real line break inside a JSON text, which JSON does
        // not allow.
        const char* json;
        // A part of the message is enough to match. An unknown key is passed over, but its value
        // is still parsed, and the last row shows that its nesting is bounded.
        const char* message;
    } cases[] = {
        {"", "not a Timewarrior export"},
        {"Total 1:00", "not a Timewarrior export"},
        {R"({"start":"20200101T080000Z"})", "not a Timewarrior export"},
        {R"([{"end":"20200101T080000Z"}])", "interval 1: it has no start"},
        {R"([{"start":"2020-01-01T08:00:00"}])",
         "interval 1: the start \"2020-01-01T08:00:00\" is not a time of the form"},
        {R"([{"start":"20200101T080000Z","end":"20200230T080000Z"}])",
         "interval 1: the end \"20200230T080000Z\" is not a time"},
        {R"([{"start":"20200101T080000Z","end":"20200101T250000Z"}])", "interval 1: the end"},
        {R"([{"start":20200101}])", "interval 1 (line 1): \"start\" is not a text"},
        {R"([{"start":"20200101T090000Z","end":"20200101T080000Z"}])",
         "interval 1: it ends (20200101T080000Z) before it starts (20200101T090000Z)"},
        {R"([{"start":"20200101T080000Z","tags":"work"}])",
         "interval 1 (line 1): \"tags\" is not a list of texts"},
        {R"([{"start":"20200101T080000Z","tags":["a",1]}])", "\"tags\" is not a list of texts"},
        {R"([{"start":"20200101T080000Z","annotation":["a"]}])", "\"annotation\" is not a text"},
        {"[{\"start\":\"20200101T080000Z\"},\n{\"start\":\"x\"}]", "interval 2: the start \"x\""},
        {"[{\"start\":\"20200101T080000Z\"},\n{\"start\":\"20200101T080000Z\"",
         "interval 2 (line 2)"},
        {"[1]", "interval 1 (line 1): expected an interval object, found '1'"},
        {R"([{"start":"20200101T080000Z","annotation":"a\u0000b"}])", "NUL"},
        {"[{\"start\":\"20200101T080000Z\",\"annotation\":\"a\nb\"}]", "control character"},
        {R"([{"start":"20200101T080000Z"} {"start":"20200101T090000Z"}])",
         "after interval 1 (line 1): expected ',' or ']'"},
        {"[] []", "after the list of intervals"},
        {R"([{"start":"20200101T080000Z","x":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}])",
         "nested too deeply"},
    };
    TimeZone zone("UTC0");
    for (const auto& c : cases) {
        ImportBatch batch;
        ImportResult r = ReadTimewarriorExport(c.json, batch);
        EXPECT_FALSE(r.ok) << c.json;
        EXPECT_NE(r.message.find(c.message), std::string::npos)
            << c.json << "\n  gave: " << r.message;
    }
}

// ---- CSV ----

TEST(ReadRecordsCsv, RowsAreRecordsAsWritten) {
    // Puts together the forms a spreadsheet may save: a UTF-8 byte order mark, both kinds of line
    // end, an empty line between rows, a quoted comma, doubled quotes, a line break inside quotes
    // and a last row without a line end.
    const std::string csv =
        "\xEF\xBB\xBF"
        "date,start,end,category,comment\r\n"
        "2026-12-14,22:00,02:00,Sleep,over midnight\r\n"
        "\r\n"
        "2026-12-14,08:00,08:00,\"Work, paid\",\"said \"\"hi\"\"\nthen left\"\r\n"
        "2024-02-29,00:00,23:59,Caf\xC3\xA9,\n"
        "2026-12-15,09:30,10:00,,no category";
    ImportBatch batch;
    ImportResult r = ReadRecordsCsv(csv, batch);
    ASSERT_TRUE(r.ok) << r.message;
    // The rows keep the order of the text, with 22:00 ahead of 08:00 on the same date, because
    // sorting is left to ApplyImport. A stop before or equal to the start is accepted here, and an
    // empty category stays empty.
    EXPECT_EQ(Shown(batch), (std::vector<std::string>{
                                "2026-12-14 22:00-02:00 Sleep|over midnight",
                                "2026-12-14 08:00-08:00 Work, paid|said \"hi\"\nthen left",
                                "2024-02-29 00:00-23:59 Caf\xC3\xA9|",
                                "2026-12-15 09:30-10:00 |no category",
                            }));
}

TEST(ReadRecordsCsv, RefusalsNameTheLine) {
    const std::string header = "date,start,end,category,comment\n";
    const struct {
        // A std::string because one row holds a NUL. That row is built with its length of 32: 29
        // characters up to the "a", then the NUL, the "b" and the line end. Without the length the
        // text would stop at the NUL.
        std::string csv;
        const char* message;
    } cases[] = {
        {"", "line 1: the header date,start,end,category,comment is missing"},
        {"date,start,end,category\n", "line 1: the header is not"},
        {"Date,Start,End,Category,Comment\n", "line 1: the header is not"},
        {"2026-12-14,08:00,09:00,Work,x\n", "line 1: the header is not"},
        {header + "2026-12-14,08:00,09:00,Work,x\n2026-12-14,08:00,09:00,Work\n",
         "line 3: the column comment is missing (5 columns expected, 4 found)"},
        {header + "2026-12-14,08:00\n", "line 2: the column end is missing"},
        {header + "2026-12-14,08:00,09:00,Work,x,y\n", "line 2: 6 columns, 5 expected"},
        {header + "2025-02-29,08:00,09:00,Work,x\n",
         "line 2: \"2025-02-29\" is not a date YYYY-MM-DD"},
        {header + "14.12.26,08:00,09:00,Work,x\n", "line 2: \"14.12.26\" is not a date"},
        {header + "2026-12-1,08:00,09:00,Work,x\n", "line 2: \"2026-12-1\" is not a date"},
        {header + "2026-12-14,24:00,09:00,Work,x\n",
         "line 2: the start \"24:00\" is not a time from 00:00 to 23:59"},
        {header + "2026-12-14,08:00,12:60,Work,x\n", "line 2: the end \"12:60\" is not a time"},
        {header + "2026-12-14,8:00,09:00,Work,x\n", "line 2: the start \"8:00\""},
        {header + "2026-12-14,08:00:00,09:00,Work,x\n", "line 2: the start \"08:00:00\""},
        {header + "2026-12-14,08:00,09:00,Work,\"x\n", "line 2: a quoted field is not closed"},
        {header + "2026-12-14,08:00,09:00,\"Work\"x,y\n", "line 2: text after a closing quote"},
        {header + "2026-12-14,08:00,09:00,Work,\"a\nb\nc\"\n2026-12-14,08:00,09:00\n",
         "line 5: the column category is missing"},
        {header + std::string("2026-12-14,08:00,09:00,Work,a\0b\n", 32),
         "line 2: a NUL character in the comment"},
    };
    for (const auto& c : cases) {
        ImportBatch batch;
        ImportResult r = ReadRecordsCsv(c.csv, batch);
        EXPECT_FALSE(r.ok) << c.csv;
        EXPECT_NE(r.message.find(c.message), std::string::npos)
            << c.csv << "\n  gave: " << r.message;
    }
}

// Ten million empty fields would cost a lot of memory if each were stored as a string before the
// row is refused.
TEST(ReadRecordsCsv, ALineOfTenMillionFieldsIsRefusedByItsCount) {
    // The fields past the fifth are counted, not kept.
    const std::string csv = "date,start,end,category,comment\n2026-12-14,08:00,09:00,Work,x" +
                            std::string(10'000'000, ',') + "\n";
    ImportBatch batch;
    ImportResult r = ReadRecordsCsv(csv, batch);
    EXPECT_FALSE(r.ok);
    // The row has five fields before the added commas, and each comma begins one more, which gives
    // 10000005. The full number in the message shows that counting goes on after the fifth field.
    EXPECT_NE(r.message.find("line 2: 10000005 columns, 5 expected"), std::string::npos)
        << r.message;
}

// ---- reading a source ----

TEST(ReadSourceText, EveryReadIsCheckedAndTheSourceIsBounded) {
    // The letters repeat every 26 bytes, and 26 is no multiple of the chunk of 7 used below. A
    // chunk lost, doubled or swapped therefore shifts the letters and fails the comparison, which
    // a text of equal bytes would not show.
    const std::string bytes = [] {
        std::string text(100'000, ' ');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        return text;
    }();
    // The expected message names this bound as 1 MiB, so the two have to be changed together.
    const size_t kLimit = size_t{1} << 20;
    const struct {
        const char* what;
        size_t chunk;        // the most one read hands out
        long failAfter;      // bytes before the failing read; -1 for none
        bool endless;        // bytes without end
        const char* message; // nullptr: read whole
    } cases[] = {
        {"short reads and interruptions are put together", 7, -1, false, nullptr},
        {"a read error in the middle", 1000, 70'000, false,
         "cannot read the source after 70000 bytes: Input/output error"},
        {"a read error at once", 1000, 0, false,
         "cannot read the source after 0 bytes: Input/output error"},
        {"a source that never ends", 1 << 16, -1, true,
         "the source holds more than the 1 MiB an import takes in"},
    };
    for (const auto& c : cases) {
        // Counts the bytes handed out so far. It serves as the read position in the text and,
        // after the call, shows how far the reader went.
        size_t given = 0;
        int calls = 0;
        auto read = [&](char* buffer, size_t size) -> ssize_t {
            // Every second call is interrupted before it hands out anything, so a reader that took
            // EINTR for an error would fail in every case here. As the first call is not
            // interrupted, a failure after 0 bytes comes at once.
            if (++calls % 2 == 0) {
                errno = EINTR;
                return -1;
            }
            // Comes after the interruption, so in the case that fails after 70000 bytes the reader
            // may meet EINTR first and has to try again before it sees EIO.
            if (c.failAfter >= 0 && given >= static_cast<size_t>(c.failAfter)) {
                errno = EIO;
                return -1;
            }
            size_t n = std::min(size, c.chunk);
            // Once the whole text is handed out this leaves 0, the usual sign for the end of a
            // file. An endless source skips the line and so does not end by itself.
            if (!c.endless) n = std::min(n, bytes.size() - given);
            // Cuts the last good read so that the failure falls exactly on the given byte, as the
            // message states that number.
            if (c.failAfter >= 0) n = std::min(n, static_cast<size_t>(c.failAfter) - given);
            for (size_t i = 0; i < n; ++i)
                buffer[i] = c.endless ? 'x' : bytes[given + i];
            given += n;
            return static_cast<ssize_t>(n);
        };
        std::string text;
        ImportResult r = ReadSourceText("the source", read, 0, kLimit, text);
        if (!c.message) {
            // Has to hold before the text is compared, since a failed read need not have put all
            // of it together.
            ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
            EXPECT_EQ(text, bytes) << c.what;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.what;
        // The message ends in the system's text for EIO, so the error of the failing read has to
        // reach it, and not the EINTR of an earlier call.
        EXPECT_EQ(r.message, c.message) << c.what;
        // An endless source is read only a little past the bound.
        EXPECT_LE(given, kLimit + (1 << 16)) << c.what;
    }
}

TEST(ReadImportSource, OnlyRegularFilesAreReadAndNothingWaits) {
    testsupport::TempDir temp;
    ASSERT_TRUE(temp.Valid());
    const std::string file = temp.File("history.csv");
    testsupport::WriteFile(file, "date,start,end,category,comment\n");
    const std::string link = temp.File("link.csv");
    // The link leads to a regular file and is to be read like that file, which means it is the
    // target that counts and not the link itself.
    std::filesystem::create_symlink(file, link);
    const std::string big = temp.File("big.csv");
    testsupport::WriteFile(big, std::string(2000, 'x'));
    // Nothing ever writes to this FIFO. A plain blocking open for reading would wait for a writer,
    // so a reader that opened it that way would hang the test instead of failing it.
    const std::string fifo = temp.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        // Is put right after the path in the check below, which is why the texts begin with a
        // blank or a colon.
        const char* message; // nullptr: read
    } cases[] = {
        {file, nullptr},
        {link, nullptr},
        {temp.Path(), " is a folder, not a file; give a file, or - to read standard input"},
        {fifo, " is a FIFO, not a file"},
        {"/dev/zero", " is a device, not a file"},
        {temp.File("missing.csv"), ": No such file or directory"},
        {big, " holds 2000 bytes, more than the 1000 bytes an import takes in"},
    };
    for (const auto& c : cases) {
        std::string text;
        // The bound of 1000 bytes lies between the header line of 32 bytes and the big file of
        // 2000, so the one is read and the other refused.
        ImportResult r = ReadImportSource(c.path, text, 1000);
        if (!c.message) {
            EXPECT_TRUE(r.ok) << c.path << ": " << r.message;
            EXPECT_EQ(text, "date,start,end,category,comment\n");
            continue;
        }
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_NE(r.message.find(c.path + c.message), std::string::npos) << r.message;
    }
}

// ---- adding to the diary ----

class ApplyImportTest : public ::testing::Test {
  protected:
    // Gives each test a diary with one weighed category and one day without records on 1 December
    // 2026. The tests count on both: days imported for later dates begin at index 1, and "Work"
    // can be used in a calculated import because it is there already.
    void SetUp() override {
        auto* work = diary.categories.At<TCategory>(diary.categories.Add());
        work->Name = "Work";
        work->Weight = 50;
        work->Comment = "paid";
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2026, 12, 1);
    }
    // Reads the CSV and applies it in one go, leaving the diary and the summary in the fixture for
    // the test to look at. With calculateBefore at 0 no day is closed. The check of the read is an
    // EXPECT, as a gtest ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    ImportResult Apply(const std::string& csv, double calculateBefore = 0) {
        ImportBatch batch;
        ImportResult read = ReadRecordsCsv(csv, batch);
        EXPECT_TRUE(read.ok) << read.message;
        ImportOptions options;
        options.calculateBefore = calculateBefore;
        return ApplyImport(batch, diary, options, summary);
    }
    // GoogleTest builds a new fixture for each test, so changes to the diary do not carry over to
    // the next one. Within one test, repeated calls of Apply work on the same diary.
    Diary diary;
    ImportSummary summary;
};

TEST_F(ApplyImportTest, RecordsGoToNewOpenDaysInDateAndStartOrder) {
    // The rows are out of order on purpose: the later date comes first, and on that date the 10:00
    // record stands ahead of the two at 08:00.
    ImportResult r = Apply("date,start,end,category,comment\n"
                           "2026-12-03,10:00,11:00,Games,b\n"
                           "2026-12-02,09:00,10:00,Work,a\n"
                           "2026-12-03,08:00,09:00,Read,c\n"
                           "2026-12-03,08:00,08:30,Games,d\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(summary.records, 4u);
    EXPECT_EQ(summary.addedDays.size(), 2u);
    EXPECT_EQ(summary.newCategoryNames.size(), 2u);
    EXPECT_EQ(summary.calculated, 0u);
    // Ends the test if the count is wrong, because the lines below index the first two entries.
    ASSERT_EQ(summary.addedDays.size(), 2u);
    EXPECT_EQ(summary.addedDays[0].date, DateToSerial(2026, 12, 2));
    EXPECT_EQ(summary.addedDays[0].records, 1u);
    EXPECT_EQ(summary.addedDays[0].minutes, 60);
    EXPECT_EQ(summary.addedDays[1].date, DateToSerial(2026, 12, 3));
    EXPECT_EQ(summary.addedDays[1].records, 3u);
    // The sum is 60 + 30 + 60 = 150. The records at 08:00 overlap, and both count in full.
    EXPECT_EQ(summary.addedDays[1].minutes, 150);
    // First use goes by the sorted records and not by the text. "Games" stands in the first row
    // but at 10:00, so "Read" at 08:00 comes before it. Of the two records at 08:00, "Read" leads
    // because it is written first.
    EXPECT_EQ(summary.newCategoryNames, (std::vector<std::string>{"Read", "Games"}));
    EXPECT_EQ(WriteRecords(diary.days, ','), "date,start,end,category,comment\n"
                                             "2026-12-02,09:00,10:00,Work,a\n"
                                             "2026-12-03,08:00,09:00,Read,c\n"
                                             "2026-12-03,08:00,08:30,Games,d\n"
                                             "2026-12-03,10:00,11:00,Games,b\n");
    ASSERT_EQ(diary.days.Count(), 3);
    // Begins at 1 because index 0 is the empty day from SetUp, which is earlier than the imported
    // dates. That day gives no line in the text above either, having no records.
    for (int i = 1; i < 3; ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        EXPECT_FALSE(day->Closed);
        EXPECT_EQ(day->Name, "");
        EXPECT_EQ(day->Totals->Count(), 0);
    }
    // New categories in order of first use, with weight 0; the old one unchanged.
    ASSERT_EQ(diary.categories.Count(), 3);
    const auto* work = diary.categories.At<TCategory>(0);
    EXPECT_EQ(work->Weight, 50);
    EXPECT_EQ(work->Comment, "paid");
    EXPECT_EQ(diary.categories.Get(1)->Name, "Read");
    EXPECT_EQ(diary.categories.Get(2)->Name, "Games");
    EXPECT_EQ(diary.categories.At<TCategory>(2)->Weight, 0);
    EXPECT_EQ(diary.categories.At<TCategory>(2)->Comment, "");
}

TEST_F(ApplyImportTest, ADateTheDiaryHasIsRefusedAndNothingChanges) {
    // The first row is for a free date and the second for the day from SetUp. The refusal covers
    // the import as a whole, so the free date may not be added either.
    ImportResult r = Apply("date,start,end,category,comment\n"
                           "2026-11-30,09:00,10:00,New,a\n"
                           "2026-12-01,09:00,10:00,New,a\n");
    EXPECT_FALSE(r.ok);
    // The message gives the date in two forms, as the CSV writes it and as day, month and
    // two-digit year.
    EXPECT_NE(r.message.find("2026-12-01 (01.12.26)"), std::string::npos) << r.message;
    EXPECT_EQ(diary.days.Count(), 1);
    // The category "New" appears in both rows, so a count still at 1 shows that no category was
    // created before the dates were checked.
    EXPECT_EQ(diary.categories.Count(), 1);
}

TEST_F(ApplyImportTest, CalculateIsRefusedWhenTheImportWouldAddCategories) {
    // Takes the whole diary as text, so that the comparison after the refusal also covers fields
    // that are not looked at one by one.
    const std::string before = DiaryStore::Snapshot(diary);
    ImportResult r = Apply("date,start,end,category,comment\n"
                           "2026-11-02,09:00,10:00,Work,a\n"
                           "2026-11-03,09:00,10:00,social media,b\n"
                           "2026-11-03,10:00,11:00,Games,c\n",
                           DateToSerial(2026, 12, 14));
    EXPECT_FALSE(r.ok);
    // A flag of its own for this kind of refusal, so that a caller can tell it from others without
    // reading the message. New categories come in with weight 0, and days closed at once would be
    // valued with that.
    EXPECT_TRUE(r.unweighedCategories);
    EXPECT_NE(r.message.find("\"social media\", \"Games\""), std::string::npos) << r.message;
    // The summary is filled in despite the refusal, so the names that still need a weight can be
    // taken from there.
    EXPECT_EQ(summary.newCategoryNames, (std::vector<std::string>{"social media", "Games"}));
    EXPECT_EQ(DiaryStore::Snapshot(diary), before);

    // Without closing the days the same import goes in.
    ASSERT_TRUE(Apply("date,start,end,category,comment\n"
                      "2026-11-03,09:00,10:00,social media,b\n")
                    .ok);
    EXPECT_EQ(diary.categories.Count(), 2);
    // Any other refusal is not one for the categories.
    ImportResult again = Apply("date,start,end,category,comment\n"
                               "2026-11-03,09:00,10:00,New,b\n",
                               DateToSerial(2026, 12, 14));
    EXPECT_FALSE(again.ok);
    // This import would add a category and asks for closing too, but its date was taken by the
    // call before. The flag stays off, so the refusal for the date comes first.
    EXPECT_FALSE(again.unweighedCategories);
}

// The category a record takes, whether it comes from a spreadsheet or from
// Timewarrior.
TEST(ApplyImport, ANameFindsTheOneCategoryThatDiffersInLetterCaseOnly) {
    // An exact match wins over one by letter case. With "Sleep" and "SLEEP" both present, "sleep"
    // fits neither better and gets a category of its own. Names added during the import take part
    // as well: "Sleep" after a new "sleep" goes to that one, so the first spelling is kept.
    const struct {
        const char* what;
        std::vector<std::string> table;    // the categories before
        std::vector<std::string> imported; // one record each, in this order
        // A record takes the name as the diary has it, byte for byte. "CAF\xC3\x89" in UTF-8 finds
        // the Windows-1252 name "Caf\xE9", and that name is not rewritten as UTF-8.
        std::vector<std::string> records;  // the names the records get
        std::vector<std::string> added;    // new categories
        // Lists matches by letter case and leaves exact ones out, so "Work" found as "Work" does
        // not appear.
        std::vector<std::string> matched;  // "imported=category"
    } cases[] = {
        {"exact", {"Sleep", "sleep"}, {"sleep"}, {"sleep"}, {}, {}},
        {"one match by case",
         {"Sleep", "Social media", "Work"},
         {"sleep", "social MEDIA", "Work"},
         {"Sleep", "Social media", "Work"},
         {},
         {"sleep=Sleep", "social MEDIA=Social media"}},
        {"two matches by case: a category of its own",
         {"Sleep", "SLEEP"},
         {"sleep"},
         {"sleep"},
         {"sleep"},
         {}},
        {"no match", {"Sleep"}, {"Sleeping"}, {"Sleeping"}, {"Sleeping"}, {}},
        {"accented, Greek and Cyrillic letters",
         {"\xC3\x89T\xC3\x89", "\xCE\x94\xCE\xA9", "\xD0\xA0\xD0\xB0\xD0\xB1"},
         {"\xC3\xA9t\xC3\xA9", "\xCE\xB4\xCF\x89", "\xD1\x80\xD0\xB0\xD0\xB1"},
         {"\xC3\x89T\xC3\x89", "\xCE\x94\xCE\xA9", "\xD0\xA0\xD0\xB0\xD0\xB1"},
         {},
         {"\xC3\xA9t\xC3\xA9=\xC3\x89T\xC3\x89", "\xCE\xB4\xCF\x89=\xCE\x94\xCE\xA9",
          "\xD1\x80\xD0\xB0\xD0\xB1=\xD0\xA0\xD0\xB0\xD0\xB1"}},
        {"a name of an old file's code page keeps its bytes",
         {"Caf\xE9"},
         {"CAF\xC3\x89"},
         {"Caf\xE9"},
         {},
         {"CAF\xC3\x89=Caf\xE9"}},
        {"one tag written two ways becomes one new category",
         {},
         {"sleep", "Sleep", "sleep"},
         {"sleep", "sleep", "sleep"},
         {"sleep"},
         {"Sleep=sleep"}},
        {"no category stays without one", {""}, {""}, {""}, {}, {}},
    };
    // Runs the same table through both readers, since the choice of the category has to depend on
    // the name alone and not on where it came from.
    for (const bool timewarrior : {false, true}) {
        TimeZone zone("UTC0");
        for (const auto& c : cases) {
            // The case holds for CSV, which keeps the empty name. A Timewarrior interval with an
            // empty tag would get "(no tags)" instead and not fit the expected row.
            if (timewarrior && c.imported.front().empty()) continue; // a tag is never empty
            const std::string what = std::string(c.what) + (timewarrior ? " (timew)" : " (csv)");
            Diary diary;
            for (const std::string& name : c.table)
                diary.categories.Get(diary.categories.Add())->Name = name;
            std::string source = timewarrior ? "[" : "date,start,end,category,comment\n";
            for (size_t i = 0; i < c.imported.size(); ++i) {
                // The records lie an hour apart and last half an hour, so sorting by start keeps
                // the order of the table. Counting from 10 gives two digits without padding.
                const std::string hour = std::to_string(10 + i);
                if (timewarrior) {
                    // The name goes into the JSON as it is, which works because no name in the
                    // table holds a quote or a backslash. The CSV side leaves quoting to CsvField.
                    source += std::string(i ? "," : "") + R"({"start":"20260101T)" + hour +
                              R"(0000Z","end":"20260101T)" + hour + R"(3000Z","tags":[")" +
                              c.imported[i] + "\"]}";
                } else {
                    source += "2026-01-01," + hour + ":00," + hour + ":30," +
                              CsvField(c.imported[i]) + ",\n";
                }
            }
            if (timewarrior) source += "]";
            ImportBatch batch;
            ImportResult read =
                timewarrior ? ReadTimewarriorExport(source, batch) : ReadRecordsCsv(source, batch);
            ASSERT_TRUE(read.ok) << what << ": " << read.message;
            ImportSummary summary;
            // Default options close no day. With closing asked for, the cases that add a category
            // would be refused.
            ASSERT_TRUE(ApplyImport(batch, diary, {}, summary).ok) << what;

            std::vector<std::string> records, matched, table;
            // The records of a case share the date 2026-01-01, so they are found together in the
            // diary's one day.
            const auto* day = diary.days.At<TTimeArray>(0);
            for (int32_t i = 0; i < day->Count(); ++i)
                records.push_back(day->Get(i)->Name);
            for (const CaseMatch& m : summary.matchedByCase)
                matched.push_back(m.name + "=" + m.category);
            for (int32_t i = 0; i < diary.categories.Count(); ++i)
                table.push_back(diary.categories.Get(i)->Name);
            // New categories are expected behind the old ones, whose order and spelling must stay
            // as they were.
            std::vector<std::string> expectedTable = c.table;
            expectedTable.insert(expectedTable.end(), c.added.begin(), c.added.end());
            EXPECT_EQ(records, c.records) << what;
            EXPECT_EQ(summary.newCategoryNames, c.added) << what;
            EXPECT_EQ(summary.newCategoryNames.size(), c.added.size()) << what;
            EXPECT_EQ(matched, c.matched) << what;
            EXPECT_EQ(table, expectedTable) << what;
        }
    }
}

TEST(FoldCase, CapitalsOfTheLatinGreekAndCyrillicAlphabetsAreMadeSmall) {
    // The rows pick letters where a plain shift goes wrong. The sign × lies among the Latin-1
    // capitals but is no letter, and ß is small already. Ÿ has its small form in another block,
    // and İ is left alone. Capitals such as Ł and Ž have odd code points, Œ and Č even ones.
    // Windows-1252 bytes come out as UTF-8, so old and new names can be compared.
    const std::pair<const char*, const char*> cases[] = {
        {"Social MEDIA 2", "social media 2"},
        {"\xC3\x80\xC3\x9E\xC3\x97\xC3\x9F", "\xC3\xA0\xC3\xBE\xC3\x97\xC3\x9F"}, // À Þ × ß
        {"\xC5\x81\xC5\xBD\xC5\xB8\xC4\xB0", "\xC5\x82\xC5\xBE\xC3\xBF\xC4\xB0"}, // Ł Ž Ÿ İ
        {"\xC5\x92\xC4\x8C", "\xC5\x93\xC4\x8D"},                                 // Œ Č
        {"\xCE\xA3\xCE\xAB", "\xCF\x83\xCF\x8B"},                                 // Σ Ϋ
        {"\xD0\x81\xD0\xAF", "\xD1\x91\xD1\x8F"},                                 // Ё Я
        {"\x8A\xC9t\xE9", "\xC5\xA1\xC3\xA9t\xC3\xA9"}, // Windows-1252 Š É
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(FoldCase(text), folded) << text;
}

TEST_F(ApplyImportTest, CalculateClosesTheDaysBeforeTheGivenDayAsCalculateDoes) {
    // The 13th has three rows out of order, one of them past midnight, so closing it needs the
    // sorted order and the wrap of the day. The 14th is the given day itself and the 15th lies
    // after it.
    const std::string csv = "date,start,end,category,comment\n"
                            "2026-12-13,22:00,02:00,Work,a\n"
                            "2026-12-13,08:00,09:00,games,b\n"
                            "2026-12-13,09:00,09:45,Work,c\n"
                            "2026-12-14,08:00,09:00,Work,d\n"
                            "2026-12-15,08:00,09:00,Work,e\n";
    // Every category weighed before; one written in other letters.
    auto* games = diary.categories.At<TCategory>(diary.categories.Add());
    // The CSV writes "games", which finds this category by letter case. No category is new, and so
    // the calculation is not refused.
    games->Name = "Games";
    games->Weight = -20;
    ImportResult r = Apply(csv, DateToSerial(2026, 12, 14));
    ASSERT_TRUE(r.ok) << r.message;
    // Counts imported days that were closed. The day from SetUp lies before the 14th as well but
    // is not among them.
    EXPECT_EQ(summary.calculated, 1u);
    ASSERT_EQ(diary.days.Count(), 4);

    // The same day built by hand and closed by the day calculation.
    Diary expected;
    // Takes the categories after the import, so both days are calculated with the same weights.
    expected.categories.Assign(&diary.categories);
    TTimeArray day;
    // The records are already in order of their start, in minutes of the day: 480 is 08:00, 585 is
    // 09:45, and 1320 to 120 is 22:00 to 02:00.
    for (auto [name, start, stop] : {std::tuple{"Games", 480, 540}, std::tuple{"Work", 540, 585},
                                     std::tuple{"Work", 1320, 120}}) {
        auto* rec = day.At<TRecord>(day.Add());
        rec->Name = name;
        rec->Start = start;
        rec->Stop = stop;
    }
    CalculateDay(day, expected.categories);

    // Index 0 is 1 December from SetUp, so the closed 13th stands at 1 and the two open days at 2
    // and 3.
    const auto* closed = diary.days.At<TTimeArray>(1);
    EXPECT_TRUE(closed->Closed);
    ASSERT_EQ(closed->Count(), day.Count());
    for (int i = 0; i < day.Count(); ++i) {
        EXPECT_EQ(closed->At<TRecord>(i)->Duration, day.At<TRecord>(i)->Duration);
        EXPECT_EQ(closed->At<TRecord>(i)->Weight, day.At<TRecord>(i)->Weight);
    }
    ASSERT_EQ(closed->Totals->Count(), day.Totals->Count());
    for (int i = 0; i < day.Totals->Count(); ++i) {
        EXPECT_EQ(closed->Totals->Get(i)->Name, day.Totals->Get(i)->Name);
        EXPECT_EQ(closed->Totals->At<TCategoryData>(i)->Duration,
                  day.Totals->At<TCategoryData>(i)->Duration);
    }
    // Games has 60 minutes and Work 45 + 240, the second part over midnight, which makes 345.
    EXPECT_EQ(closed->Totals->Duration, 345);
    EXPECT_EQ(closed->Totals->Duration, day.Totals->Duration);
    EXPECT_EQ(closed->Totals->Value, day.Totals->Value);
    // The value is the mean weight by minutes: Work gives 285 * 50 = 14250 and Games takes off 60
    // * 20 = 1200, so 13050 / 345 is about 37.83. It is divided as long double and rounded to
    // float once, because the comparison is exact.
    EXPECT_EQ(closed->Totals->Value, static_cast<float>((285 * 50 - 60 * 20) / 345.0L));
    EXPECT_FALSE(diary.days.At<TTimeArray>(2)->Closed); // the given day itself
    EXPECT_FALSE(diary.days.At<TTimeArray>(3)->Closed);
}

// ---- records ----

// A diary of random days and records whose texts need quoting.
void Seed(Diary& diary, uint32_t seed) {
    // The C++ standard fixes the numbers mt19937 gives for a seed. The remainders below keep that,
    // while the library's distributions may differ from one implementation to another.
    std::mt19937 random(seed);
    // The names are valid UTF-8 and differ in more than letter case. Other encodings would come
    // back changed by WriteRecords, and names alike but for case would be merged on import.
    const char* names[] = {"Work", "Sleep", "Caf\xC3\xA9 \xE2\x98\x95", "a,b", "say \"x\""};
    const char* comments[] = {"", "plain", "two\nlines", "comma, here", "\"quoted\"", "tab\there"};
    double date = DateToSerial(1999, 12, 30);
    for (int d = 0; d < 40; ++d) {
        // Steps by one to three days, so no date comes twice. ApplyImport refuses a date the diary
        // already has.
        date += 1 + random() % 3;
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = date;
        int32_t start = random() % 300;
        // Gives at least one record, because a day without any writes no line and would be lacking
        // in the copy.
        const int n = 1 + random() % 5;
        for (int i = 0; i < n; ++i) {
            auto* r = day->At<TRecord>(day->Add());
            r->Name = names[random() % 5];
            r->Comment = comments[random() % 6];
            r->Start = start;
            // Wraps past midnight: a start of 1300 and 300 minutes give 1600 % 1440 = 160, or
            // 02:40 on the next day.
            r->Stop = (start + random() % 400) % 1440;
            // The start does not fall from one record to the next and stops at 1439, the last
            // minute of the day. The records are thus in the order ApplyImport sorts them into,
            // and the copy can be compared index by index.
            start = std::min<int32_t>(1439, start + random() % 300);
        }
    }
}

TEST(WriteRecords, ImportedIntoAnEmptyDiaryGivesTheSameRecordsBack) {
    Diary original;
    Seed(original, 20261215);
    const std::string csv = WriteRecords(original.days, ',');

    ImportBatch batch;
    ImportResult read = ReadRecordsCsv(csv, batch);
    ASSERT_TRUE(read.ok) << read.message;
    Diary copy;
    ImportSummary summary;
    ASSERT_TRUE(ApplyImport(batch, copy, {}, summary).ok);

    // Compares the two texts first. The fields are compared below as well, since a fault in
    // writing that treats both diaries alike would give equal texts.
    EXPECT_EQ(WriteRecords(copy.days, ','), csv);
    ASSERT_EQ(copy.days.Count(), original.days.Count());
    for (int d = 0; d < original.days.Count(); ++d) {
        const auto* a = original.days.At<TTimeArray>(d);
        const auto* b = copy.days.At<TTimeArray>(d);
        EXPECT_EQ(a->Date, b->Date);
        ASSERT_EQ(a->Count(), b->Count());
        for (int i = 0; i < a->Count(); ++i) {
            const auto* x = a->At<TRecord>(i);
            const auto* y = b->At<TRecord>(i);
            EXPECT_EQ(x->Name, y->Name);
            EXPECT_EQ(x->Start, y->Start);
            EXPECT_EQ(x->Stop, y->Stop);
            EXPECT_EQ(x->Comment, y->Comment);
        }
    }
}

// The same record is written with both separators, because the choice decides what happens to
// breaks within a text.
TEST(WriteRecords, TextsAreDecodedAndTabSeparatedTextKeepsOneLinePerRecord) {
    Diary diary;
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Date = DateToSerial(2026, 12, 14);
    auto* r = day->At<TRecord>(day->Add());
    r->Name = "Caf\xE9"; // Windows-1252, as an old file holds it
    r->Start = 570;
    // Lies before the start, so the record ends at 01:00 on the next day. The line carries the
    // date of the start and gives no sign of the change.
    r->Stop = 60;
    r->Comment = "a\tb\r\nc";
    // With commas the comment is put in quotes, and its tab and line break stay as they are, so
    // that reading the text back restores them.
    EXPECT_EQ(WriteRecords(diary.days, ','), "date,start,end,category,comment\n"
                                             "2026-12-14,09:30,01:00,Caf\xC3\xA9,\"a\tb\r\nc\"\n");
    // With tabs there are no quotes. The tab, the carriage return and the line feed each become a
    // blank, which leaves two between "b" and "c". The original breaks cannot be restored from
    // this form.
    EXPECT_EQ(WriteRecords(diary.days, '\t'), "date\tstart\tend\tcategory\tcomment\n"
                                              "2026-12-14\t09:30\t01:00\tCaf\xC3\xA9\ta b  c\n");
}

} // namespace
} // namespace zorvan
