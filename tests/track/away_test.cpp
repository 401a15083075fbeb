// Time away while a record runs: when the user counts as back, what is asked,
// and what booking the time away writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/util.h"
#include "support/track_diary.h"
#include "track/away.h"

namespace zorvan {
namespace {

using testsupport::InZone;
using testsupport::Local;
using S = AwaySignal;

// Checks the two steps of an absence against fixed tables: AwayClock hears lock, sleep and unlock
// signals and may answer with a span, and BookAway turns a span into dated records. Each test sets
// the process's zone through InZone first, because Local, which makes the times, reads it.
struct Heard {
    AwaySignal signal;
    int minute; // minutes after 12:00
};

// startMinute counts only when running is true, and fromMinute and toMinute only when asked is
// true; rows that do not use them hold 0. A negative start lies before noon: -60 is 11:00.
struct AwayCase {
    const char* name;
    std::vector<Heard> signals;
    bool running;
    int startMinute; // the record's start, minutes after 12:00
    bool asked;      // whether the last signal gives a span
    int fromMinute, toMinute;
};

class AwayClockTest : public ::testing::TestWithParam<AwayCase> {};

TEST_P(AwayClockTest, AsksOnceWhenBackAfterLongEnough) {
    InZone utc("UTC0");
    const AwayCase& c = GetParam();
    const std::time_t noon = Local(2026, 12, 16, 12, 0);
    AwayClock clock;
    std::optional<AwaySpan> last;
    for (size_t i = 0; i < c.signals.size(); ++i) {
        const std::optional<std::time_t> start =
            c.running ? std::optional<std::time_t>(noon + c.startMinute * 60) : std::nullopt;
        last = clock.Hear(c.signals[i].signal, noon + c.signals[i].minute * 60, start);
        // Only the last signal may give a span. An answer to an earlier one, such as Woken at 80
        // while the lock of 10 still holds, would put the question to a user who is not back.
        if (i + 1 < c.signals.size()) {
            EXPECT_FALSE(last) << "signal " << i;
        }
    }
    ASSERT_EQ(last.has_value(), c.asked);
    if (c.asked) {
        EXPECT_EQ(last->from, noon + c.fromMinute * 60);
        EXPECT_EQ(last->to, noon + c.toMinute * 60);
    }
    // Each row ends with the user back, so the clock must have dropped the absence even where it
    // was too short to ask about.
    EXPECT_FALSE(clock.Away());
}

// The limit is inclusive and runs from the later of the lock and the record's start. Locked at 10,
// a return at 15 is asked about and one at 14 is not. A start at 30 turns 10 to 55 into 30 to 55,
// and a start at 52 leaves 3 minutes, too few although the lock lasted 45.
const AwayCase kAwayCases[] = {
    {"LockUnlock", {{S::Locked, 10}, {S::Unlocked, 55}}, true, -60, true, 10, 55},
    {"FiveMinutesExactly", {{S::Locked, 10}, {S::Unlocked, 15}}, true, -60, true, 10, 15},
    {"UnderFiveMinutes", {{S::Locked, 10}, {S::Unlocked, 14}}, true, -60, false, 0, 0},
    {"NothingRunning", {{S::Locked, 10}, {S::Unlocked, 55}}, false, 0, false, 0, 0},
    // The screen saver and the session both report one lock.
    {"LockedTwice", {{S::Locked, 10}, {S::Locked, 11}, {S::Unlocked, 40}}, true, -60, true, 10, 40},
    {"SleepWithoutLock", {{S::Sleeping, 20}, {S::Woken, 90}}, true, -60, true, 20, 90},
    // Woken while the screen is still locked: back only at the unlock.
    {"SleepWhileLocked",
     {{S::Locked, 10}, {S::Sleeping, 12}, {S::Woken, 80}, {S::Unlocked, 85}},
     true,
     -60,
     true,
     10,
     85},
    // A record started while away (from the shell) is asked about from its
    // start.
    {"StartedWhileAway", {{S::Locked, 10}, {S::Unlocked, 55}}, true, 30, true, 30, 55},
    {"StartedJustBeforeBack", {{S::Locked, 10}, {S::Unlocked, 55}}, true, 52, false, 0, 0},
    {"UnlockWithoutLock", {{S::Unlocked, 30}}, true, -60, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Signals, AwayClockTest, ::testing::ValuesIn(kAwayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AwayClock, AsksAgainAfterTheNextAbsenceOnly) {
    InZone utc("UTC0");
    const std::time_t noon = Local(2026, 12, 16, 12, 0);
    // Times here are in seconds. With 60 passed in, absences of 120 and 100 seconds are long
    // enough, while the table above has 4 minutes refused by the default.
    AwayClock clock(60);
    const std::optional<std::time_t> start = noon - 3600;
    EXPECT_FALSE(clock.Hear(S::Locked, noon, start));
    EXPECT_TRUE(clock.Hear(S::Unlocked, noon + 120, start));
    // The unlock at 120 used up the absence, so another one without a new lock asks nothing.
    EXPECT_FALSE(clock.Hear(S::Unlocked, noon + 600, start));
    EXPECT_FALSE(clock.Hear(S::Locked, noon + 700, start));
    const auto again = clock.Hear(S::Unlocked, noon + 800, start);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->from, noon + 700);
}

// Both texts take the whole span: the stop text shows only its beginning, yet whether a date
// belongs in it depends on the end.
TEST(AwayTexts, TimesAndDatesWhenTheSpanPassesMidnight) {
    InZone utc("UTC0");
    const AwaySpan sameDay{Local(2026, 12, 16, 12, 10), Local(2026, 12, 16, 12, 55)};
    EXPECT_EQ(AwayQuestion(sameDay), "You were away from 12:10 to 12:55.");
    EXPECT_EQ(StopAtText(sameDay), "Stop at 12:10");
    const AwaySpan overnight{Local(2026, 12, 15, 23, 50), Local(2026, 12, 16, 8, 5)};
    EXPECT_EQ(AwayQuestion(overnight), "You were away from 15.12.26 23:50 to 16.12.26 08:05.");
    EXPECT_EQ(StopAtText(overnight), "Stop at 15.12.26 23:50");
}

struct BookCase {
    const char* name;
    const char* zone;
    int startHour, startMinute; // the running record, on 15.12.26
    int fromDay, fromHour, fromMinute;
    int toDay, toHour, toMinute;
    // day (of December), start, stop, category, for every record written
    std::vector<std::tuple<int, int, int, std::string>> records;
    int nextDay, nextMinute;
};

class BookAwayTest : public ::testing::TestWithParam<BookCase> {};

TEST_P(BookAwayTest, WritesTheRecordTheAbsenceAndGoesOn) {
    const BookCase& c = GetParam();
    InZone zone(c.zone);
    const RunningRecord running =
        StartRecord(Local(2026, 12, 15, c.startHour, c.startMinute), "Work", "Report");
    const AwaySpan span{Local(2026, 12, c.fromDay, c.fromHour, c.fromMinute),
                        Local(2026, 12, c.toDay, c.toHour, c.toMinute)};
    const Booked booked = BookAway(running, span, "Lunch");
    ASSERT_TRUE(booked.Ok) << booked.Message;
    ASSERT_EQ(booked.Records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
        const auto& [day, start, stop, category] = c.records[i];
        const DatedRecord& r = booked.Records[i];
        EXPECT_EQ(r.date, DateToSerial(2026, 12, day)) << i;
        EXPECT_EQ(r.start, start) << i;
        EXPECT_EQ(r.stop, stop) << i;
        EXPECT_EQ(r.category, category) << i;
        // The running record's comment stays with its own category; the absence is booked without
        // one.
        EXPECT_EQ(r.comment, category == "Work" ? "Report" : "") << i;
    }
    // Next is what goes on running: the same category and comment, begun at the moment the user
    // came back.
    EXPECT_EQ(booked.Next.date, DateToSerial(2026, 12, c.nextDay));
    EXPECT_EQ(booked.Next.start, c.nextMinute);
    EXPECT_EQ(booked.Next.category, "Work");
    EXPECT_EQ(booked.Next.comment, "Report");
    EXPECT_EQ(booked.Next.epoch, static_cast<int64_t>(span.to));
}

// Starts and stops are minutes since midnight, so 12:10 is 12 * 60 + 10 = 730. An absence over
// midnight is split by date, and a stop of 0 stands for the day's end: 23:50 to 08:05 becomes 1430
// to 0 on the 15th and 0 to 485 on the 16th.
const BookCase kBookCases[] = {
    {"Lunch",
     "UTC0",
     9,
     0,
     15,
     12,
     10,
     15,
     12,
     55,
     {{15, 540, 730, "Work"}, {15, 730, 775, "Lunch"}},
     15,
     775},
    {"OverMidnight",
     "UTC0",
     22,
     0,
     15,
     23,
     50,
     16,
     8,
     5,
     {{15, 1320, 1430, "Work"}, {15, 1430, 0, "Lunch"}, {16, 0, 485, "Lunch"}},
     16,
     485},
    // Away from the first minute: nothing of the record is left before it.
    {"AwayAtOnce", "UTC0", 12, 10, 15, 12, 10, 15, 12, 40, {{15, 730, 760, "Lunch"}}, 15, 760},
};

INSTANTIATE_TEST_SUITE_P(Spans, BookAwayTest, ::testing::ValuesIn(kBookCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An absence may begin in the record's first minute, as in AwayAtOnce, but not earlier: 11:00 to
// 11:30 lies wholly ahead of the start at 12:00.
TEST(BookAway, RefusesAnAbsenceBeforeTheRecord) {
    InZone utc("UTC0");
    const RunningRecord running = StartRecord(Local(2026, 12, 15, 12, 0), "Work", "");
    const Booked booked =
        BookAway(running, {Local(2026, 12, 15, 11, 0), Local(2026, 12, 15, 11, 30)}, "Lunch");
    EXPECT_FALSE(booked.Ok);
    EXPECT_NE(booked.Message.find("before the start"), std::string::npos) << booked.Message;
}

} // namespace
} // namespace zorvan
