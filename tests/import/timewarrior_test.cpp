/*
 * Hands small JSON exports to ReadTimewarriorExport under a chosen time zone and checks what lands
 * in the batch: records in local time, and labels for the intervals it skipped. The zone object
 * has to exist before the read, because UTC times turn into local dates and minutes there. Most
 * tests walk a table of cases with a fresh batch for each, so nothing carries over from one case
 * to the next. Refusals are checked through the result's message, which has to say what is wrong
 * and, for trouble inside an interval, which one it is.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "calculation/calculate.h"
#include "data/textforms.h"
#include "import/timewarrior.h"
#include "support/import_records.h"

namespace zorvan {
namespace {

using testsupport::ExpectRefused;
using testsupport::Shown;
using testsupport::TimeZone;

// One interval may become several records, as a record belongs to a single local date. A stop of
// 00:00 after a later start means the midnight that ends the date, while 00:00-00:00 is what a
// zero-length interval at midnight gives. A full day therefore cannot be written as 00:00-00:00
// and comes out as 00:00-12:00 and 12:00-00:00.
TEST(ReadTimewarriorExport, IntervalsBecomeLocalRecords) {
    const struct {
        const char* what;
        const char* zone;
        const char* json;
        // Each text reads date, start-stop and category, then a bar and the comment. Rounding
        // comes before the date is chosen: 23:59:30 on 1 January becomes 00:00 on 2 January, so
        // its record carries the later date.
        std::vector<std::string> records;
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
        // These are POSIX zone strings, where the sign counts hours west of Greenwich: IST-5:30 is
        // five and a half hours ahead of UTC and EST5 is five hours behind. The interval from
        // 18:00Z to 19:00Z under IST-5:30 runs from 23:30 to 00:30 and so needs two records.
        TimeZone zone(c.zone);
        ImportBatch batch;
        ImportResult r = ReadTimewarriorExport(c.json, batch);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        // Comparing the whole list also fixes the order of the records and catches extra ones. In
        // the case where the clocks go back, 05:50Z to 06:10Z reads 01:50 to 01:10 on the wall,
        // yet the record ends at 02:10, its start plus the 20 real minutes.
        EXPECT_EQ(Shown(batch), c.records) << c.what;
        EXPECT_EQ(batch.skipped.size(), c.skipped) << c.what;
    }
}

// The label takes the same path as a record's start: converted to the zone in force, then rounded
// to the minute. 20:00Z under IST-5:30 names 2 January at 01:30, and 09:00:31Z names 09:01. The
// summer case shows that the offset is the one valid on the interval's own date, two hours in
// July.
TEST(ReadTimewarriorExport, SkippedIntervalsAreNamedByTheLocalDateAndTimeTheyStarted) {
    const struct {
        const char* zone;
        const char* start;
        const char* skipped;
    } cases[] = {
        {"UTC0", "20200101T090000Z", "@1, started 2020-01-01 09:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "20200701T090000Z", "@1, started 2020-07-01 11:00"},
        {"IST-5:30", "20200101T200000Z", "@1, started 2020-01-02 01:30"},
        {"UTC0", "20200101T090031Z", "@1, started 2020-01-01 09:01"},
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        ImportBatch batch;
        // The closed interval comes first and the open one last, so the open one is the most
        // recent and gets @1.
        ImportResult r = ReadTimewarriorExport(
            std::string(R"([{"start":"20200101T080000Z","end":"20200101T081000Z"},{"start":")") +
                c.start + "\"}]",
            batch);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(batch.skipped, std::vector<std::string>{c.skipped}) << c.zone;
    }
}

// timew shows @1 for the most recent interval and counts back; its export
// lists the oldest first and gives each its id, also when it holds only some.
TEST(ReadTimewarriorExport, ASkippedIntervalIsNamedByTheIdTimewShows) {
    const std::string closed = R"({"start":"20200101T070000Z","end":"20200101T071000Z"})";
    // Without an end the interval counts as still running, which makes it the one to be skipped in
    // each case.
    const std::string running = R"({"start":"20200101T090000Z"})";
    // With no usable id the number comes from the position, counted from the end of the list: the
    // first of three is @3, the last is @1. An id in the export wins over the position, as with id
    // 3 on the last interval, which alone would give @1. The text "07" and the number 0 do not
    // count as ids, so the position decides again, giving @1 for the last and @2 for the first of
    // two.
    const struct {
        const char* what;
        std::string json;
        const char* skipped;
    } cases[] = {
        {"the latest, without ids", "[" + closed + "," + closed + "," + running + "]",
         "@1, started 2020-01-01 09:00"},
        {"the oldest of three, without ids", "[" + running + "," + closed + "," + closed + "]",
         "@3, started 2020-01-01 09:00"},
        {"the only one", "[" + running + "]", "@1, started 2020-01-01 09:00"},
        {"an export of some intervals, with their ids",
         R"([{"id":4,"start":"20200101T070000Z","end":"20200101T071000Z"},)"
         R"({"id":3,"start":"20200101T090000Z"}])",
         "@3, started 2020-01-01 09:00"},
        {"an id that is no whole number from 1 is not taken",
         "[" + closed + R"(,{"id":"07","start":"20200101T090000Z"}])",
         "@1, started 2020-01-01 09:00"},
        {"an id of 0 is not taken", R"([{"id":0,"start":"20200101T090000Z"},)" + closed + "]",
         "@2, started 2020-01-01 09:00"},
    };
    TimeZone zone("UTC0");
    for (const auto& c : cases) {
        ImportBatch batch;
        ImportResult r = ReadTimewarriorExport(c.json, batch);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        // The list must hold exactly this one label, so a closed interval reported as skipped
        // would fail too.
        EXPECT_EQ(batch.skipped, std::vector<std::string>{c.skipped}) << c.what;
    }
}

// --map: a tag sent to a category of the diary, alone or with the others.
TEST(ReadTimewarriorExport, TheMapSendsATagOrAnIntervalsTagsToACategory) {
    // The last key holds two tags joined by a blank, the form in which several tags make up a
    // category. That joined text is looked up before the single tags: "run" and "commute" alone
    // would lead to Sport and Travel and be refused, but the joined key settles on Travel.
    const std::map<std::string, std::string> map = {
        {"commute", "Travel"}, {"bus", "Travel"}, {"run", "Sport"}, {"run commute", "Travel"}};
    // Single tags may share a target, as "bus" and "commute" do, and a tag without an entry, like
    // "late", drops out once another tag is mapped. Keys match by exact case, so "Commute" keeps
    // its own name. Only differing targets are refused, since a record has one category.
    const struct {
        const char* tags;
        const char* record; // empty when refused
        const char* message;
    } cases[] = {
        {R"(["commute"])", "Travel", ""},
        {R"(["bus","commute"])", "Travel", ""},
        {R"(["commute","late"])", "Travel", ""},
        {R"(["Commute"])", "Commute", ""},
        {R"(["walk"])", "walk", ""},
        {R"([])", "(no tags)", ""},
        {R"(["run","commute"])", "Travel", ""}, // the whole of its tags decides
        {R"(["bus","run"])", "",
         "interval 1 (line 1): its tags \"bus\" and \"run\" are sent to different categories"},
    };
    for (const auto& c : cases) {
        TimeZone zone("UTC0");
        ReadOptions options;
        options.map = map;
        ImportBatch batch;
        ImportResult r = ReadTimewarriorExport(
            std::string(R"([{"start":"20200101T080000Z","end":"20200101T090000Z","tags":)") +
                c.tags + "}]",
            batch, options);
        // The first character of an empty text is its terminating zero, so this is false exactly
        // for the cases marked as refused.
        EXPECT_EQ(r.ok, !!*c.record) << c.tags << ": " << r.message;
        // An empty text is found in any message, so accepted cases ask nothing of it.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.tags << ": " << r.message;
        if (r.ok) {
            EXPECT_EQ(
                Shown(batch),
                std::vector<std::string>{std::string("2020-01-01 08:00-09:00 ") + c.record + "|"})
                << c.tags;
        }
    }
}

TEST(ReadTimewarriorExport, AnIntervalOnADateOutsideTheRangeGivenIsRefused) {
    // A fixed day keeps the table independent of the clock. Seen from 15 December 2026, 15
    // December 2027 is the last date taken and the 16th is refused.
    const double today = DateToSerial(2026, 12, 15);
    // The range applies to each date an interval touches, not just to its start: 23:00 on 15
    // December 2027 to 01:00 the next day is refused for its second date, and the interval
    // starting on 31 December 1899 for its first.
    const struct {
        const char* start;
        const char* end;
        bool anyDate;
        const char* message; // empty when taken
    } cases[] = {
        {"00261215T080000Z", "00261215T090000Z", false,
         "interval 1 (line 1): the date 0026-12-15 lies before 1900-01-01"},
        {"18991231T230000Z", "19000101T010000Z", false, "the date 1899-12-31 lies before"},
        {"20271215T230000Z", "20271216T010000Z", false,
         "the date 2027-12-16 lies more than a year after today"},
        {"20271215T080000Z", "20271215T090000Z", false, ""},
        {"00261215T080000Z", "00261215T090000Z", true, ""},
    };
    for (const auto& c : cases) {
        TimeZone zone("UTC0");
        ReadOptions options;
        // Otherwise the options keep their default dates, under which even the year 26 is taken.
        if (!c.anyDate) options.dates = LikelyDates(today);
        ImportBatch batch;
        ImportResult r = ReadTimewarriorExport(std::string(R"([{"start":")") + c.start +
                                                   R"(","end":")" + c.end + "\"}]",
                                               batch, options);
        EXPECT_EQ(r.ok, !*c.message) << c.start << ": " << r.message;
        // The flag must be set for these refusals and stay clear on success, so a caller can tell
        // a doubtful date from other trouble without reading the message.
        EXPECT_EQ(r.unlikelyDate, !!*c.message) << c.start;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.start << ": " << r.message;
    }
}

// The minutes the day calculation gives a record.
int32_t Minutes(const ImportRecord& r) {
    // The totals below rely on this counting forward past midnight: 12:00-01:00 has to give 780
    // minutes, not a negative number.
    return RecordDuration(r.start, r.stop);
}

// A record's stop is its start plus the minutes that really passed, not the time the wall clock
// showed at the end. On 25 October 2026 in Berlin, 00:00Z to 01:00Z reads 02:00 both times, and
// the record 02:00-03:00 keeps the hour. Where an interval spans midnight, the shift stays in the
// date on which the clocks change.
TEST(ReadTimewarriorExport, EveryIntervalKeepsItsRealMinutesAcrossClockChanges) {
    const struct {
        const char* what;
        const char* zone;
        const char* start;
        const char* end;
        // A date of 24 hours or more is cut at 12:00, and its second half may run past midnight:
        // 25 hours become 12:00 plus 13:00, written 12:00-01:00. As one record, 00:00-01:00 would
        // count for only one hour. The date of 23 hours fits into a single record.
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
        const std::string json = std::string(R"([{"start":")") + c.start + R"(","end":")" + c.end +
                                 R"(","tags":["x"]}])";
        ImportResult r = ReadTimewarriorExport(json, batch);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(Shown(batch), c.records) << c.what;
        int32_t total = 0;
        for (const ImportRecord& record : batch.records)
            total += Minutes(record);
        // The sum guards the real length apart from how the records are cut. Three days over the
        // change give 720 + 1500 + 660 = 2880 minutes.
        EXPECT_EQ(total, c.minutes) << c.what;
    }
}

// The bound counts the local dates touched, after rounding, and not the hours. An end at midnight
// does not touch the date it opens, so noon on 1 January 2024 to midnight on 1 January 2025 still
// has 366 dates and 526320 minutes. One minute more reaches date 367 and the interval is refused.
TEST(ReadTimewarriorExport, AnIntervalMayTouchAYearOfDates) {
    TimeZone zone("UTC0");
    const struct {
        const char* start;
        const char* end;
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
            EXPECT_NE(r.message.find("interval 1 (id 7, line 2): it runs from " +
                                     std::string(c.start) + " to " + c.end),
                      std::string::npos)
                << r.message;
            EXPECT_NE(r.message.find("at most 366"), std::string::npos) << r.message;
        }
    }
}

// The UTC times in the table all lie within the years 1 to 9999; it is the zone's offset that
// carries some of them out. Both ends are tested, so an interval is refused when only its start
// falls in the year 0 or only its end in the year 10000.
TEST(ReadTimewarriorExport, LocalDatesOutsideTheYears1To9999AreRefused) {
    const struct {
        const char* zone;
        const char* start;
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
            EXPECT_EQ(r.message, "interval 1: its times lie outside the years 1 to 9999");
        }
    }
}

TEST(ReadTimewarriorExport, RecordsBeyondTheMemoryBoundAreRefused) {
    TimeZone zone("UTC0");
    // A year-long interval repeats its annotation on every one of its dates:
    // 731 records of 100 KB are more than a source of 100 KB may make.
    const std::string annotation(100 * 1024, 'a');
    // The year has 366 dates. The first 365 are full days with two records each, and the last
    // stops at noon and needs one, which makes 731. With 100 KB of annotation apiece that comes to
    // about 71 MiB, above the bound of 64 MiB.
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
    EXPECT_TRUE(ReadTimewarriorExport(R"([{"start":"20240101T000000Z","end":"20241231T120000Z",)"
                                      R"("annotation":"holiday"}])",
                                      batch)
                    .ok);
    // The count shows that the number of records was not the trouble above, only their size. The
    // batch was replaced before this read, so the refused one adds nothing to it.
    EXPECT_EQ(batch.records.size(), 731u);
}

// Many intervals here have a start and no end and would merely be skipped if sound, so the refusal
// shows that their fields are checked all the same. The rules for JSON hold too: a raw line break
// inside a text, a missing comma and anything after the closing bracket are refused, and nesting
// is bounded even under a key the reader otherwise passes over.
TEST(ReadTimewarriorExport, RefusalsNameTheInterval) {
    // The messages are fragments. Trouble between two intervals names the one before it, and a
    // list that breaks off inside an interval names that one with its line.
    const struct {
        const char* json;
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
    // One zone serves all cases, since these refusals do not depend on the offset.
    TimeZone zone("UTC0");
    for (const auto& c : cases)
        ExpectRefused(ReadTimewarriorExport, c.json, c.message);
}

} // namespace
} // namespace zorvan
