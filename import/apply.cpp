#include "import/apply.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "calculation/calculate.h"
#include "data/dayorder.h"
#include "data/diaryedit.h"
#include "data/encoding.h"
#include "data/textforms.h"
#include "import/csv.h"

namespace zorvan {
namespace {

// The key of a day's date as the day list shows it.
std::optional<int64_t> DateKey(double serial) {
    std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) return std::nullopt;
    return static_cast<int64_t>(DateToSerial(date->year, date->month, date->day));
}

// The category a record's name stands for, as ApplyImport says: matched
// against the table as it was before the import, never against what the
// import adds to it.
class CategoryNames {
  public:
    explicit CategoryNames(const TArray& categories) {
        for (const auto& item : categories.Items) {
            if (exact_.insert(item->Name).second)
                byCase_[FoldCase(item->Name)].push_back(item->Name);
        }
    }

    // The category name for an imported name.
    const std::string& Resolve(const std::string& name) {
        auto known = resolved_.find(name);
        if (known != resolved_.end()) return known->second;
        std::string category = name;
        if (!exact_.count(name)) {
            auto alike = byCase_.find(FoldCase(name));
            if (alike != byCase_.end() && alike->second.size() == 1)
                category = alike->second.front();
        }
        return resolved_.emplace(name, std::move(category)).first->second;
    }

    // Notes in summary, the first time a name comes in, that it is a new
    // category or was matched by letter case. A record without a category
    // keeps its empty name; the category table gets no nameless entry from
    // it.
    void Note(const std::string& name, ImportSummary& summary) {
        if (name.empty() || exact_.count(name) || !noted_.insert(name).second) return;
        const std::string& category = Resolve(name);
        if (category != name)
            summary.matchedByCase.push_back({name, category});
        else
            summary.newCategoryNames.push_back(name);
    }

  private:
    std::unordered_set<std::string> exact_;
    // The distinct names of the table that fold to the same text.
    std::unordered_map<std::string, std::vector<std::string>> byCase_;
    std::unordered_map<std::string, std::string> resolved_;
    std::unordered_set<std::string> noted_;
};

// A day's records in a form that compares regardless of their order, with
// texts as the windows show them: `records` writes a diary's texts decoded,
// and importing that output again must find the same days.
using RecordKey = std::tuple<int32_t, int32_t, std::string, std::string>;

std::vector<RecordKey> DayKeys(const TTimeArray& day) {
    std::vector<RecordKey> keys;
    keys.reserve(day.Items.size());
    for (const auto& item : day.Items) {
        const auto* r = static_cast<const TRecord*>(item.get());
        keys.emplace_back(r->Start, r->Stop, DecodeToUtf8(r->Name), DecodeToUtf8(r->Comment));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// What becomes of a source day whose date the diary has.
struct Meeting {
    enum Kind { Same, Update, Skip } kind = Same;
    int32_t day = -1;         // Update: the day of the diary
    std::vector<size_t> more; // Update: the source's records it lacks
    std::string why;          // Skip: the reason
};

// Meets the source's records of a date, each with a tag of the caller's,
// with the diary's days of that date (days, by index).
Meeting Meet(const TDays& diaryDays, const std::vector<int32_t>& days,
             std::vector<std::pair<RecordKey, size_t>> source) {
    std::sort(source.begin(), source.end());
    std::vector<RecordKey> keys;
    keys.reserve(source.size());
    for (const auto& record : source)
        keys.push_back(record.first);
    // records writes the days of one date as one run of rows: the source
    // may hold one of them, or all of them together.
    Meeting met;
    std::vector<RecordKey> all;
    for (const int32_t index : days) {
        std::vector<RecordKey> dayKeys = DayKeys(*diaryDays.At<TTimeArray>(index));
        if (dayKeys == keys) return met;
        all.insert(all.end(), dayKeys.begin(), dayKeys.end());
    }
    std::sort(all.begin(), all.end());
    if (all == keys) return met;

    met.kind = Meeting::Skip;
    if (days.size() != 1) {
        met.why = "the diary has " + std::to_string(days.size()) + " days on that date";
        return met;
    }
    if (diaryDays.At<TTimeArray>(days.front())->Closed) {
        met.why = "it is closed; zorvan-cli reopen " +
                  IsoDate(diaryDays.At<TTimeArray>(days.front())->Date) + " --yes opens it again";
        return met;
    }
    // Both sides sorted alike: one walk finds what each lacks.
    std::vector<RecordKey> lacking; // the diary's records the source lacks
    auto mine = all.begin();
    for (const auto& [key, tag] : source) {
        while (mine != all.end() && *mine < key)
            lacking.push_back(*mine++);
        if (mine != all.end() && *mine == key)
            ++mine;
        else
            met.more.push_back(tag);
    }
    lacking.insert(lacking.end(), mine, all.end());
    if (!lacking.empty()) {
        const auto& [start, stop, category, comment] = lacking.front();
        met.why =
            "the source lacks " + ClockText(start) + " .. " + ClockText(stop) + " " + category;
        if (lacking.size() == 2) met.why += " and 1 other record";
        if (lacking.size() > 2)
            met.why += " and " + std::to_string(lacking.size() - 1) + " other records";
        met.more.clear();
        return met;
    }
    met.kind = Meeting::Update;
    met.day = days.front();
    return met;
}

} // namespace

ImportResult ApplyImport(const ImportBatch& batch, Diary& diary, const ImportOptions& options,
                         ImportSummary& summary) {
    summary = ImportSummary{};
    summary.skipped = batch.skipped.size();

    // Date order, and start order within a date; records that start together
    // keep the order they were read in.
    std::vector<size_t> order(batch.records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ImportRecord& x = batch.records[a];
        const ImportRecord& y = batch.records[b];
        return x.date != y.date ? x.date < y.date : x.start < y.start;
    });

    // The diary's days of each date, by their index in the day list.
    std::unordered_map<int64_t, std::vector<int32_t>> existing;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        if (std::optional<int64_t> key = DateKey(diary.days.At<TTimeArray>(i)->Date))
            existing[*key].push_back(i);
    }
    CategoryNames names(diary.categories);

    // Each record's category name, in the order of `order`; the source's
    // days, as [begin, end) of `order`, that the import adds; and the days of
    // the diary it brings up to date, each with the places in `order` of the
    // records that day lacks.
    std::vector<const std::string*> categoryOf(order.size());
    std::vector<std::pair<size_t, size_t>> added;
    std::vector<std::pair<int32_t, std::vector<size_t>>> updates;
    for (size_t begin = 0, end = 0; begin < order.size(); begin = end) {
        const double date = batch.records[order[begin]].date;
        while (end < order.size() && batch.records[order[end]].date == date) {
            categoryOf[end] = &names.Resolve(batch.records[order[end]].category);
            ++end;
        }
        auto there = existing.find(static_cast<int64_t>(date));
        if (there != existing.end()) {
            std::vector<std::pair<RecordKey, size_t>> source;
            source.reserve(end - begin);
            for (size_t i = begin; i < end; ++i) {
                const ImportRecord& r = batch.records[order[i]];
                source.push_back(
                    {{r.start, r.stop, DecodeToUtf8(*categoryOf[i]), DecodeToUtf8(r.comment)}, i});
            }
            Meeting met = Meet(diary.days, there->second, std::move(source));
            if (met.kind == Meeting::Same) {
                ++summary.alreadyInDiary;
                continue;
            }
            if (options.strict) {
                return {false, "the diary already has a day on " + IsoDate(date) + " (" +
                                   FormatDate(date) + ") with other records; nothing was imported"};
            }
            if (met.kind == Meeting::Skip) {
                summary.skippedDays.push_back({date, std::move(met.why)});
                continue;
            }
            ImportDay day{date, met.more.size(), 0};
            for (const size_t i : met.more) {
                const ImportRecord& r = batch.records[order[i]];
                day.minutes += RecordDuration(r.start, r.stop);
                names.Note(r.category, summary);
            }
            summary.records += day.records;
            summary.updatedDays.push_back(day);
            updates.emplace_back(met.day, std::move(met.more));
            continue;
        }
        ImportDay day{date, end - begin, 0};
        for (size_t i = begin; i < end; ++i) {
            const ImportRecord& r = batch.records[order[i]];
            day.minutes += RecordDuration(r.start, r.stop);
            names.Note(r.category, summary);
        }
        summary.records += day.records;
        summary.addedDays.push_back(day);
        added.emplace_back(begin, end);
    }
    if (options.calculateBefore != 0 && !summary.newCategoryNames.empty()) {
        std::string list;
        for (const std::string& name : summary.newCategoryNames)
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
        return {false,
                "closing the days would weigh categories that the table does not have yet at 0: " +
                    list + "; nothing was imported",
                true};
    }

    for (const std::string& name : summary.newCategoryNames) {
        auto* category = diary.categories.At<TCategory>(diary.categories.Add());
        category->Name = name;
    }
    // The days brought up to date change where they stand, before the new
    // days move them: through the editor, as every change of a day of the
    // diary is made.
    DiaryEditor editor(diary);
    for (const auto& [index, places] : updates) {
        for (const size_t i : places) {
            const ImportRecord& r = batch.records[order[i]];
            TRecord record;
            record.Name = *categoryOf[i];
            record.Start = r.start;
            record.Stop = r.stop;
            record.Comment = r.comment;
            const TTimeArray* day = diary.days.At<TTimeArray>(index);
            int32_t at = 0;
            while (at < day->Count() && day->At<TRecord>(at)->Start <= r.start)
                ++at;
            editor.InsertRecord(index, at, record);
        }
        if (options.calculateBefore != 0 &&
            diary.days.At<TTimeArray>(index)->Date < options.calculateBefore) {
            editor.CloseDay(index, [&](TTimeArray& day) { CalculateDay(day, diary.categories); });
            ++summary.calculated;
        }
    }
    // The new days are made apart from the diary, closed there when asked,
    // and then each put in its date's place.
    TDays newDays;
    newDays.Items.reserve(summary.addedDays.size());
    std::vector<double> dates;
    dates.reserve(summary.addedDays.size());
    for (const auto& [begin, end] : added) {
        auto* day = newDays.At<TTimeArray>(newDays.Add());
        day->Date = batch.records[order[begin]].date;
        dates.push_back(day->Date);
        for (size_t i = begin; i < end; ++i) {
            const ImportRecord& r = batch.records[order[i]];
            auto* record = day->At<TRecord>(day->Add());
            record->Name = *categoryOf[i];
            record->Start = r.start;
            record->Stop = r.stop;
            record->Comment = r.comment;
        }
    }
    if (options.calculateBefore != 0) {
        summary.calculated +=
            CalculateDaysBefore(newDays, diary.categories, options.calculateBefore).size();
    }
    // The places are found in the diary as it was; the new days come in date
    // order, so those of one place keep it among themselves.
    const std::vector<int32_t> places = DatePlaces(diary.days, dates);
    std::vector<std::unique_ptr<TField>> days;
    days.reserve(diary.days.Items.size() + newDays.Items.size());
    size_t next = 0;
    for (size_t i = 0; i <= diary.days.Items.size(); ++i) {
        while (next < places.size() && static_cast<size_t>(places[next]) == i)
            days.push_back(std::move(newDays.Items[next++]));
        if (i < diary.days.Items.size()) days.push_back(std::move(diary.days.Items[i]));
    }
    diary.days.Items = std::move(days);
    return {};
}

std::optional<std::string> ExistingCategory(const TArray& categories, const std::string& name) {
    CategoryNames names(categories);
    const std::string& category = names.Resolve(name);
    for (const auto& item : categories.Items)
        if (item->Name == category) return category;
    return std::nullopt;
}

} // namespace zorvan
