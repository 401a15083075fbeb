/*
 * Decides which day a record belongs to, turns a running record into bookable ones and adds up the
 * days of today that are still open. StopRecord does the central work: StartMoment gives it the
 * start, and CutAtMidnights hands back the pieces by date. TodayOf calls it with the present
 * moment, so a preview and a real stop share the same arithmetic. OpenDayOf picks the day for both
 * PlaceRecords and TodayOf, so the preview shows the record where a booking would put it. Nothing
 * is remembered between calls.
 */
#include "track/track.h"

#include <algorithm>
#include <cmath>

#include "calculation/calculate.h"
#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// The whole day serial of a date the calendar can show.
std::optional<int64_t> DateKey(double serial) {
    // The check comes before the cast, since converting a double that int64_t cannot hold is
    // undefined behaviour.
    if (!SerialHasDate(serial)) return std::nullopt;
    return static_cast<int64_t>(std::floor(serial));
}

// 45000.25 and 45000.75 are the same date. A serial without a date equals nothing, not even
// itself.
bool SameDate(double a, double b) {
    const std::optional<int64_t> x = DateKey(a), y = DateKey(b);
    return x && y && *x == *y;
}

// Moments are cut to minutes before they are subtracted: seconds 119 and 121 lie in minutes 1 and
// 2, so they count as one minute apart.
int64_t FloorMinute(std::time_t moment) {
    return FloorDiv(static_cast<int64_t>(moment), 60);
}

} // namespace

// ---- placing records ----

int32_t OpenDayOf(const TDays& days, double date) {
    for (int32_t i = days.Count() - 1; i >= 0; --i) {
        const auto* day = days.At<TTimeArray>(i);
        // A closed day is passed over, so an earlier open day of the same date is still found
        // behind it.
        if (!day->Closed && SameDate(day->Date, date)) return i;
    }
    return -1;
}

bool AllDaysClosed(const TDays& days, double date) {
    // Keeps a date with no day at all from counting as closed: the result is then false, and a new
    // day may be made.
    bool any = false;
    for (const auto& item : days.Items) {
        const auto* day = static_cast<const TTimeArray*>(item.get());
        if (!SameDate(day->Date, date)) continue;
        if (!day->Closed) return false;
        any = true;
    }
    return any;
}

std::vector<int32_t> PlaceRecords(const TDays& days, DiaryEditor& editor,
                                  const std::vector<DatedRecord>& records) {
    std::vector<int32_t> placed;
    for (const DatedRecord& r : records) {
        // Looked up anew for each record: a day AddDay has just appended must be found by the next
        // record of its date, or that date would get two. So days has to be the table that editor
        // changes.
        int32_t day = OpenDayOf(days, r.date);
        if (day < 0) day = editor.AddDay(r.date, "");
        TRecord record;
        record.Name = r.category;
        record.Start = r.start;
        record.Stop = r.stop;
        record.Comment = r.comment;
        editor.AddRecord(day, record);
        placed.push_back(day);
    }
    return placed;
}

std::vector<DatedRecord> SplitAtMidnight(double date, int32_t start, int32_t end,
                                         const std::string& category, const std::string& comment) {
    // 22:00 to 01:30 (1320, 90) becomes 1320 to 0 on date and 0 to 90 on the day after. A stop of
    // 0 means midnight at the end of the day, so 22:00 to 00:00 stays whole.
    if (end >= start || end == 0) return {{date, start, end, category, comment}};
    return {{date, start, 0, category, comment}, {date + 1, 0, end, category, comment}};
}

// ---- the running record ----

std::optional<std::time_t> StartMoment(const RunningRecord& record) {
    // The epoch goes first because a local time can name two moments, as in the hour repeated when
    // summer time ends.
    if (record.epoch) return static_cast<std::time_t>(*record.epoch);
    return MomentOf(record.date, record.start);
}

bool HasCategory(const TArray& categories, const std::string& name) {
    for (int32_t i = 0; i < categories.Count(); ++i)
        if (categories.Get(i)->Name == name) return true;
    return false;
}

RunningRecord StartRecord(std::time_t moment, const std::string& category,
                          const std::string& comment) {
    const LocalMoment local = LocalMomentOf(moment);
    RunningRecord record;
    record.date = local.date;
    record.start = local.minute;
    record.epoch = static_cast<int64_t>(moment);
    record.category = category;
    record.comment = comment;
    return record;
}

Stopped StopRecord(const RunningRecord& record, std::time_t stop) {
    Stopped stopped;
    const std::optional<std::time_t> start = StartMoment(record);
    if (!start) {
        stopped.Message = "the start " + IsoDate(record.date) + " " + ClockText(record.start) +
                          " is not a moment of the local clock";
        return stopped;
    }
    // Whole minutes of the clock, as the record's times show them.
    const int64_t minutes = FloorMinute(stop) - FloorMinute(*start);
    // Negative only when the stop lies in an earlier minute; an earlier second of the same minute
    // gives 0 and is accepted.
    if (minutes < 0) {
        const LocalMoment at = LocalMomentOf(stop);
        stopped.Message = "the stop " + ClockText(at.minute) + " is before the start " +
                          (SameDate(at.date, record.date) ? "" : IsoDate(record.date) + " ") +
                          ClockText(record.start);
        return stopped;
    }
    const int64_t offset = UtcOffset(*start).value_or(0);
    // Minutes since the Unix epoch as the local clock counts them: one day after it at 09:12 gives
    // 1440 + 552 = 1992.
    const int64_t from =
        (static_cast<int64_t>(std::floor(record.date)) - kUnixEpochSerial) * 1440 + record.start;
    // An offset that cannot be found for the stop counts as unchanged.
    const bool sameOffset = UtcOffset(stop).value_or(offset) == offset;
    const auto add = [&](double date, int32_t begin, int32_t end) {
        stopped.Records.push_back({date, begin, end, record.category, record.comment});
        return true;
    };
    if (CutAtMidnights(from, minutes, offset, sameOffset, kMaxRunningDates, add) != Parts::Added) {
        // Pieces may have been added before the limit was met; a refused stop must not hand them
        // out.
        stopped.Records.clear();
        stopped.Message = "it ran over more than " + std::to_string(kMaxRunningDates) + " dates";
        return stopped;
    }
    // A record of no length is never written: a stop in the minute of the
    // start takes the running record away and books nothing.
    if (minutes == 0) stopped.Records.clear();
    // Set even when Records is empty, so callers must tell a refusal by Ok and not by the lack of
    // records.
    stopped.Ok = true;
    stopped.Minutes = minutes;
    return stopped;
}

// 65 gives "1:05" and 1500 gives "25:00". Minutes must not be negative, which RunningMinutes
// ensures by its clamp.
std::string HoursText(int64_t minutes) {
    const int64_t m = minutes % 60;
    return std::to_string(minutes / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

int64_t RunningMinutes(const RunningRecord& record, std::time_t now) {
    const std::optional<std::time_t> start = StartMoment(record);
    return start ? std::max<int64_t>(0, FloorMinute(now) - FloorMinute(*start)) : 0;
}

std::string RunningLine(const RunningRecord& record, std::time_t now) {
    const int64_t elapsed = RunningMinutes(record, now);
    const bool today = SameDate(LocalMomentOf(now).date, record.date);
    std::string line = record.category + " since " + (today ? "" : IsoDate(record.date) + " ") +
                       ClockText(record.start) + " (" + HoursText(elapsed) + ")";
    if (!record.comment.empty()) line += " - " + record.comment;
    return line;
}

// ---- today so far ----

TodaySoFar TodayOf(const Diary& diary, const std::optional<RunningRecord>& running,
                   std::time_t now) {
    TodaySoFar today;
    today.date = LocalMomentOf(now).date;
    // The running record's minutes of today, as stopping it now would give.
    std::vector<DatedRecord> runningToday;
    if (running) {
        const Stopped stopped = StopRecord(*running, now);
        // A record begun at 22:00 yesterday and looked at 01:30 adds just its piece from 00:00 to
        // 01:30. A refused stop has no records and adds nothing.
        for (const DatedRecord& r : stopped.Records)
            if (SameDate(r.date, today.date)) runningToday.push_back(r);
    }
    const int32_t target = OpenDayOf(diary.days, today.date);
    auto count = [&](int32_t index, const TTimeArray* original) {
        // A copy: Calculate! is only asked what it would give.
        TTimeArray copy;
        if (original) {
            copy.Name = original->Name;
            copy.Date = original->Date;
            copy.Items.reserve(original->Items.size());
            for (const auto& item : original->Items) {
                copy.Items.push_back(TField::Create(&TRecord::Class));
                copy.Items.back()->Assign(item.get());
            }
        }
        // Also true for the day still to be made, where both are -1; the indexes from the table
        // loop start at 0 and cannot match that.
        if (index == target) {
            for (const DatedRecord& r : runningToday) {
                auto* record = copy.At<TRecord>(copy.Add());
                record->Name = r.category;
                record->Start = r.start;
                record->Stop = r.stop;
                record->Comment = r.comment;
            }
        }
        // Has to run before the lines below, which read the totals it puts into the copy.
        CalculateDay(copy, diary.categories);
        DaySoFar day;
        day.index = index;
        day.name = copy.Name;
        day.minutes = copy.Totals->Duration;
        day.value = copy.Totals->Value;
        day.gaps = GapsAndOverlaps(copy);
        for (int32_t k = 0; k < copy.Totals->Count(); ++k) {
            const auto* item = copy.Totals->At<TCategoryData>(k);
            day.totals.emplace_back(item->Name, item->Duration);
        }
        today.days.push_back(std::move(day));
    };
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        if (!day->Closed && SameDate(day->Date, today.date)) count(i, day);
    }
    // No open day of today exists, so the running record gets an entry of its own, built on an
    // empty copy.
    if (target < 0 && !runningToday.empty()) count(-1, nullptr);
    return today;
}

} // namespace zorvan
