#include "import/apply.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "data/encoding.h"
#include "data/textforms.h"
#include "import/csv.h"
#include "mainwindow/core_calculate.h"

namespace zorvan {
namespace {

// The key of a day's date as the day list shows it.
std::optional<int64_t> DateKey(double serial) {
    std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) return std::nullopt;
    return static_cast<int64_t>(DateToSerial(date->year, date->month, date->day));
}

// The category a record's name stands for, as ApplyImport says.
class CategoryNames {
  public:
    explicit CategoryNames(const TArray& categories) {
        for (const auto& item : categories.Items)
            Add(item->Name);
    }

    // The category name for an imported name; a new category or a match by
    // letter case is noted in summary the first time the name is met.
    const std::string& Resolve(const std::string& name, ImportSummary& summary) {
        auto known = resolved_.find(name);
        if (known != resolved_.end()) return known->second;
        std::string category = name;
        // A record without a category keeps its empty name; the category
        // table gets no nameless entry from it.
        if (!name.empty() && !exact_.count(name)) {
            const std::vector<std::string>& alike = byCase_[FoldCase(name)];
            if (alike.size() == 1) {
                category = alike.front();
                summary.matchedByCase.push_back({name, category});
            } else {
                summary.newCategoryNames.push_back(name);
                Add(name);
            }
        }
        return resolved_.emplace(name, std::move(category)).first->second;
    }

  private:
    void Add(const std::string& name) {
        if (exact_.insert(name).second) byCase_[FoldCase(name)].push_back(name);
    }

    std::unordered_set<std::string> exact_;
    // The distinct names of the table that fold to the same text.
    std::unordered_map<std::string, std::vector<std::string>> byCase_;
    std::unordered_map<std::string, std::string> resolved_;
};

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

    std::unordered_set<int64_t> existing;
    for (const auto& item : diary.days.Items) {
        if (std::optional<int64_t> key = DateKey(static_cast<const TTimeArray*>(item.get())->Date))
            existing.insert(*key);
    }
    CategoryNames names(diary.categories);

    // Each record's category name, in the order of `order`.
    std::vector<const std::string*> categoryOf(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const ImportRecord& r = batch.records[order[i]];
        if (i == 0 || r.date != batch.records[order[i - 1]].date) {
            if (existing.count(static_cast<int64_t>(r.date))) {
                return {false, "the diary already has a day on " + IsoDate(r.date) + " (" +
                                   FormatDate(r.date) + "); nothing was imported"};
            }
            summary.addedDays.push_back({r.date, 0, 0});
        }
        ImportDay& day = summary.addedDays.back();
        ++day.records;
        day.minutes += RecordDuration(r.start, r.stop);
        categoryOf[i] = &names.Resolve(r.category, summary);
    }
    summary.records = order.size();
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
    const int32_t firstNew = diary.days.Count();
    diary.days.Items.reserve(diary.days.Items.size() + summary.addedDays.size());
    TTimeArray* day = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
        const ImportRecord& r = batch.records[order[i]];
        if (!day || r.date != day->Date) {
            day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = r.date;
        }
        auto* record = day->At<TRecord>(day->Add());
        record->Name = *categoryOf[i];
        record->Start = r.start;
        record->Stop = r.stop;
        record->Comment = r.comment;
    }
    if (options.calculateBefore != 0) {
        summary.calculated =
            CalculateDaysBefore(diary.days, diary.categories, options.calculateBefore, firstNew)
                .size();
    }
    return {};
}

} // namespace zorvan
