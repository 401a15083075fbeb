#include "track/track.h"

#include <algorithm>
#include <cmath>

#include "data/encoding.h"
#include "data/textforms.h"
#include "import/clock.h"
#include "mainwindow/core_calculate.h"

namespace zorvan {

namespace {

// The whole day serial of a date the calendar can show.
std::optional<int64_t> DateKey(double serial) {
    if (!SerialHasDate(serial)) return std::nullopt;
    return static_cast<int64_t>(std::floor(serial));
}

bool SameDate(double a, double b) {
    const std::optional<int64_t> x = DateKey(a), y = DateKey(b);
    return x && y && *x == *y;
}

// Edits (insertions, deletions, replacements) from a to b, or limit + 1 when
// there are more than limit.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
    const size_t diff = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (diff > limit) return limit + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        if (best > limit) return limit + 1;
    }
    return row[b.size()];
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

int64_t FloorMinute(std::time_t moment) {
    return import_detail::FloorDiv(static_cast<int64_t>(moment), 60);
}

} // namespace

// ---- categories ----

CategoryMatch MatchCategory(const TArray& categories, const std::string& typed) {
    CategoryMatch match;
    if (categories.IndexOf(typed) >= 0) {
        match.Ok = true;
        match.Name = typed;
        return match;
    }
    const std::string folded = FoldCase(typed);
    std::vector<std::string> alike, near;
    for (const auto& item : categories.Items) {
        const std::string name = FoldCase(item->Name);
        if (name == folded) {
            if (std::find(alike.begin(), alike.end(), item->Name) == alike.end())
                alike.push_back(item->Name);
        } else if ((!folded.empty() && name.compare(0, folded.size(), folded) == 0) ||
                   // Names of a sensible length only: the distance takes
                   // the product of both lengths.
                   (name.size() <= 64 && folded.size() <= 64 &&
                    EditDistance(folded, name, 2) <= 2)) {
            if (std::find(near.begin(), near.end(), item->Name) == near.end())
                near.push_back(item->Name);
        }
    }
    if (alike.size() == 1) {
        match.Ok = true;
        match.Name = alike.front();
        return match;
    }
    std::vector<std::string> suggestions = alike;
    suggestions.insert(suggestions.end(), near.begin(), near.end());
    if (suggestions.size() > 5) suggestions.resize(5);
    match.Message = "no category " + Quoted(typed);
    for (size_t i = 0; i < suggestions.size(); ++i) {
        match.Message += i == 0 ? "; did you mean " : i + 1 == suggestions.size() ? " or " : ", ";
        match.Message += Quoted(suggestions[i]);
    }
    if (!suggestions.empty()) match.Message += "?";
    return match;
}

// ---- placing records ----

int32_t OpenDayOf(const TDays& days, double date) {
    for (int32_t i = days.Count() - 1; i >= 0; --i) {
        const auto* day = days.At<TTimeArray>(i);
        if (!day->Closed && SameDate(day->Date, date)) return i;
    }
    return -1;
}

bool AllDaysClosed(const TDays& days, double date) {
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
    if (end >= start || end == 0) return {{date, start, end, category, comment}};
    return {{date, start, 0, category, comment}, {date + 1, 0, end, category, comment}};
}

// ---- the running record ----

LocalMoment LocalMomentOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return {DateToSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            local.tm_hour * 60 + local.tm_min};
}

std::optional<std::time_t> MomentOf(double date, int32_t minute) {
    const std::optional<CivilDate> civil = SerialToDate(date);
    if (!civil) return std::nullopt;
    auto attempt = [&](int isdst) {
        std::tm local{};
        local.tm_year = civil->year - 1900;
        local.tm_mon = civil->month - 1;
        local.tm_mday = civil->day;
        local.tm_hour = minute / 60;
        local.tm_min = minute % 60;
        local.tm_isdst = isdst;
        return std::mktime(&local);
    };
    // Where the clocks go back the minute is shown twice, once in summer
    // time and once in standard time: the first is the one that was meant
    // by a start typed then, as it came first.
    std::optional<std::time_t> best;
    for (int isdst : {0, 1}) {
        const std::time_t moment = attempt(isdst);
        if (moment == static_cast<std::time_t>(-1)) continue;
        const LocalMoment back = LocalMomentOf(moment);
        if (back.date == std::floor(date) && back.minute == minute && (!best || moment < *best))
            best = moment;
    }
    if (best) return best;
    const std::time_t moment = attempt(-1);
    if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
    return moment;
}

std::optional<std::time_t> StartMoment(const RunningRecord& record) {
    if (record.epoch) return static_cast<std::time_t>(*record.epoch);
    return MomentOf(record.date, record.start);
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
    if (minutes < 0) {
        const LocalMoment at = LocalMomentOf(stop);
        stopped.Message = "the stop " + ClockText(at.minute) + " is before the start " +
                          (SameDate(at.date, record.date) ? "" : IsoDate(record.date) + " ") +
                          ClockText(record.start);
        return stopped;
    }
    const int64_t offset = import_detail::UtcOffset(*start).value_or(0);
    const int64_t from =
        (static_cast<int64_t>(std::floor(record.date)) - kUnixEpochSerial) * 1440 + record.start;
    const bool sameOffset = import_detail::UtcOffset(stop).value_or(offset) == offset;
    ImportBatch batch;
    import_detail::Records parts(batch, 0);
    const import_detail::Parts added =
        import_detail::AddInterval(from, minutes, offset, sameOffset, kMaxRunningDates,
                                   record.category, record.comment, parts);
    if (added != import_detail::Parts::Added) {
        stopped.Message = "it ran over more than " + std::to_string(kMaxRunningDates) + " dates";
        return stopped;
    }
    for (const ImportRecord& r : batch.records)
        stopped.Records.push_back({r.date, r.start, r.stop, r.category, r.comment});
    stopped.Ok = true;
    stopped.Minutes = minutes;
    return stopped;
}

std::string HoursText(int64_t minutes) {
    const int64_t m = minutes % 60;
    return std::to_string(minutes / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

std::string RunningLine(const RunningRecord& record, std::time_t now) {
    int64_t elapsed = 0;
    if (const std::optional<std::time_t> start = StartMoment(record))
        elapsed = std::max<int64_t>(0, FloorMinute(now) - FloorMinute(*start));
    const bool today = SameDate(LocalMomentOf(now).date, record.date);
    std::string line = record.category + " since " + (today ? "" : IsoDate(record.date) + " ") +
                       ClockText(record.start) + " (" + HoursText(elapsed) + ")";
    if (!record.comment.empty()) line += " - " + record.comment;
    return line;
}

// ---- today so far ----

std::vector<GapOrOverlap> GapsAndOverlaps(const TTimeArray& day) {
    struct Span {
        int64_t from, to;
        const std::string* category;
    };
    std::vector<Span> spans;
    for (int32_t i = 0; i < day.Count(); ++i) {
        const auto* record = day.At<TRecord>(i);
        const int32_t duration = RecordDuration(record->Start, record->Stop);
        if (duration <= 0) continue;
        spans.push_back({record->Start, int64_t{record->Start} + duration, &record->Name});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.from < b.from; });
    // Where the cover changes: +1 at each start, -1 at each end.
    std::vector<std::pair<int64_t, int>> changes;
    for (const Span& s : spans) {
        changes.push_back({s.from, +1});
        changes.push_back({s.to, -1});
    }
    std::sort(changes.begin(), changes.end());
    std::vector<GapOrOverlap> found;
    int cover = 0;
    for (size_t i = 0; i < changes.size();) {
        const int64_t at = changes[i].first;
        for (; i < changes.size() && changes[i].first == at; ++i)
            cover += changes[i].second;
        if (i == changes.size()) break;
        const int64_t next = changes[i].first;
        if (cover == 1) continue;
        const auto kind = cover == 0 ? GapOrOverlap::Kind::Gap : GapOrOverlap::Kind::Overlap;
        // A stretch that goes on from the last one of its kind joins it.
        if (!found.empty() && found.back().kind == kind && found.back().to == at)
            found.back().to = static_cast<int32_t>(next);
        else
            found.push_back({kind, static_cast<int32_t>(at), static_cast<int32_t>(next), {}});
    }
    for (GapOrOverlap& item : found) {
        if (item.kind != GapOrOverlap::Kind::Overlap) continue;
        for (const Span& s : spans)
            if (s.from < item.to && s.to > item.from) item.categories.push_back(*s.category);
    }
    return found;
}

std::string GapOrOverlapText(const GapOrOverlap& item) {
    const auto clock = [](int32_t minutes) { return ClockText(((minutes % 1440) + 1440) % 1440); };
    std::string text = item.kind == GapOrOverlap::Kind::Gap ? "Gap: " : "Overlap: ";
    text += clock(item.from) + " .. " + clock(item.to);
    for (size_t i = 0; i < item.categories.size(); ++i)
        text += (i == 0 ? " " : ", ") + item.categories[i];
    return text;
}

TodaySoFar TodayOf(const Diary& diary, const std::optional<RunningRecord>& running,
                   std::time_t now) {
    TodaySoFar today;
    today.date = LocalMomentOf(now).date;
    // The running record's minutes of today, as stopping it now would give.
    std::vector<DatedRecord> runningToday;
    if (running) {
        const Stopped stopped = StopRecord(*running, now);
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
        if (index == target) {
            for (const DatedRecord& r : runningToday) {
                auto* record = copy.At<TRecord>(copy.Add());
                record->Name = r.category;
                record->Start = r.start;
                record->Stop = r.stop;
                record->Comment = r.comment;
            }
        }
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
    if (target < 0 && !runningToday.empty()) count(-1, nullptr);
    return today;
}

} // namespace zorvan
