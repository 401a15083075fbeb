#pragma once
// The rules of the running record and of records added by hand: where a
// record goes in the day table, how one that ran past midnight is cut, which
// category a typed name stands for, and what today so far adds up to. Pure
// functions on the diary's tables; the changes go through a DiaryEditor, so
// that the window can make them as undoable steps.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calculation/gaps.h"
#include "data/clock.h"
#include "data/datafile.h"
#include "data/diaryedit.h"
#include "track/running.h"

namespace zorvan {

// ---- placing records ----

// DatedRecord (track/running.h): a record to put into the day table.

// The index of the open day of date in the table (the last one when there
// are several), or -1.
int32_t OpenDayOf(const TDays& days, double date);
// Whether the table has days of date and every one of them is closed: then
// nothing may be started or added on it.
bool AllDaysClosed(const TDays& days, double date);

// Appends each record to its date's open day, or to a new open day of its
// date appended to the table (as New Day appends one) when there is none.
// Returns the indexes of the days the records went into, in order.
std::vector<int32_t> PlaceRecords(const TDays& days, DiaryEditor& editor,
                                  const std::vector<DatedRecord>& records);

// A record typed with START and END on date: one record, or, when END is
// before START, two: START to midnight on date, and midnight to END on the
// next date (none when END is 00:00).
std::vector<DatedRecord> SplitAtMidnight(double date, int32_t start, int32_t end,
                                         const std::string& category, const std::string& comment);

// ---- the running record ----

// The start of a running record: its UTC moment, from the epoch it keeps, or
// from its local date and time.
std::optional<std::time_t> StartMoment(const RunningRecord& record);

// Whether the category table has a category of exactly that name: a running
// record of another one (a file from another machine, a category renamed
// meanwhile) is not booked as it is.
bool HasCategory(const TArray& categories, const std::string& name);

// A running record started at `moment`.
RunningRecord StartRecord(std::time_t moment, const std::string& category,
                          const std::string& comment);

struct Stopped {
    bool Ok = false;
    std::string Message;              // why it cannot be stopped then
    int64_t Minutes = 0;              // the real minutes it ran
    std::vector<DatedRecord> Records; // one for each date it ran on
};

// A running record stopped at `stop`: the minutes that really passed, cut at
// each local midnight so that every date keeps the minutes that passed on it
// (a record on a later date starts at 00:00); a stop in the minute of the
// start gives no record at all. A stop before the start, or one
// more than kMaxRunningDates dates later, is refused.
Stopped StopRecord(const RunningRecord& record, std::time_t stop);
constexpr int64_t kMaxRunningDates = 400;

// "Work since 09:12 (1:23)" and " - comment" when it has one; a start on
// another date than now's is given with its date ("since 2026-12-15 22:00").
// The whole minutes of the clock the record has run until now (0 before
// its start, or for a start no clock can show).
int64_t RunningMinutes(const RunningRecord& record, std::time_t now);
std::string RunningLine(const RunningRecord& record, std::time_t now);

// "1:23": hours without a limit, two digits of minutes.
std::string HoursText(int64_t minutes);

// ---- today so far ----

struct DaySoFar {
    int32_t index = -1; // the day in the table; -1 for the day the running record will make
    std::string name;   // the day's comment
    int32_t minutes = 0;
    float value = 0;
    std::vector<GapOrOverlap> gaps;
    // The day's totals: the minutes of each category, as the day would keep them.
    std::vector<std::pair<std::string, int32_t>> totals;
};

struct TodaySoFar {
    double date = 0;
    std::vector<DaySoFar> days; // each open day of today, in table order
};

// Today's open days as Calculate! would close them now, with the running
// record's minutes of today (until now) in the day it will go into: their
// minutes and value with today's weights, and their gaps and overlaps. The
// tables are left as they are.
TodaySoFar TodayOf(const Diary& diary, const std::optional<RunningRecord>& running,
                   std::time_t now);

} // namespace zorvan
