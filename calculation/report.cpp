#include "calculation/report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "data/arithmetic.h"
#include "data/timetext.h"

namespace zorvan {

namespace {

// The days whose dates are whole serials of a stretch, by date, the days of
// one date in table order: found once for the whole table, so that each
// column reads its days by a binary search instead of scanning the day table.
class DatedDays {
  public:
    using Iterator = std::vector<const IndexedDay*>::const_iterator;
    struct Range {
        Iterator Begin, End;
        bool Empty() const { return Begin == End; }
    };

    DatedDays(const DiaryIndex& diary, int64_t first, int64_t end) {
        const auto low = static_cast<double>(first);
        const auto high = static_cast<double>(end);
        for (const IndexedDay& day : diary.Days()) {
            const double date = day.Date;
            // NaN fails both comparisons; a date with a fraction equals no serial.
            if (!(date >= low && date < high) || date != std::floor(date)) continue;
            days_.push_back(&day);
        }
        // Days mostly stand in date order already; a stable sort keeps the
        // table order of the days of one date.
        if (!std::is_sorted(days_.begin(), days_.end(), EarlierDate))
            std::stable_sort(days_.begin(), days_.end(), EarlierDate);
    }

    // The days dated from `from` to before `to`.
    Range Between(int64_t from, int64_t to) const { return {Find(from), Find(to)}; }

    // Dates with at least one closed day.
    int32_t ClosedDateCount() const {
        int32_t count = 0;
        double counted = std::nan("");
        for (const IndexedDay* day : days_) {
            if (!day->Closed || day->Date == counted) continue;
            counted = day->Date;
            ++count;
        }
        return count;
    }

  private:
    static bool EarlierDate(const IndexedDay* a, const IndexedDay* b) { return a->Date < b->Date; }

    Iterator Find(int64_t serial) const {
        const auto date = static_cast<double>(serial);
        return std::lower_bound(days_.begin(), days_.end(), date,
                                [](const IndexedDay* day, double d) { return day->Date < d; });
    }

    std::vector<const IndexedDay*> days_;
};

// Every name the table looks up in a day's totals (category rows and
// compound members) gets a slot, so that each day's totals are scanned once.
// A name that no day's totals hold gets no slot (-1) and is never found.
class TotalsLookup {
  public:
    TotalsLookup(const DiaryIndex& diary, const TReport& categories, const TArray& compounds)
        : slotOfName_(diary.Names().Size(), -1) {
        for (int32_t r = 0; r < categories.Count(); ++r)
            CategorySlots.push_back(SlotOf(diary, categories.Get(r)->Name));
        for (int32_t j = 0; j < compounds.Count(); ++j) {
            std::vector<int32_t> members;
            if (const auto* compound = dynamic_cast<const TCombined*>(compounds.Get(j)))
                for (const std::string& member : compound->Members)
                    members.push_back(SlotOf(diary, member)); // listed twice counts twice
            MemberSlots.push_back(std::move(members));
        }
    }

    size_t SlotCount() const { return slotCount_; }

    // Where each slot's name first occurs in the day's totals (IndexOf: the
    // first item of that name wins), -1 where it does not; positions has
    // SlotCount() entries.
    void Locate(const DiaryIndex& diary, const IndexedDay& day, int32_t* positions) const {
        std::fill(positions, positions + slotCount_, -1);
        const IndexedItem* items = diary.ItemsOf(day);
        for (uint32_t k = 0; k < day.ItemCount; ++k) {
            const int32_t slot = slotOfName_[static_cast<size_t>(items[k].NameId)];
            if (slot >= 0 && positions[slot] < 0) positions[slot] = static_cast<int32_t>(k);
        }
    }

    std::vector<int32_t> CategorySlots;            // per category row
    std::vector<std::vector<int32_t>> MemberSlots; // per compound, in member order

  private:
    int32_t SlotOf(const DiaryIndex& diary, const std::string& name) {
        const int32_t id = diary.Names().Find(name);
        if (id < 0) return -1;
        int32_t& slot = slotOfName_[static_cast<size_t>(id)];
        if (slot < 0) slot = static_cast<int32_t>(slotCount_++);
        return slot;
    }

    std::vector<int32_t> slotOfName_; // by the index's name id
    size_t slotCount_ = 0;
};

// The closed days of a column (a day, a week, a month, a year), each located
// in the lookup, by date and of one date in table order.
class LocatedDays {
  public:
    explicit LocatedDays(const TotalsLookup& lookup) : lookup_(lookup) {}

    void Locate(const DiaryIndex& diary, const DatedDays::Range& range) {
        closed_.clear();
        items_.clear();
        for (auto day = range.Begin; day != range.End; ++day) {
            if (!(*day)->Closed) continue;
            closed_.push_back(*day);
            items_.push_back(diary.ItemsOf(**day));
        }
        const size_t slots = lookup_.SlotCount();
        positions_.resize(closed_.size() * slots);
        for (size_t k = 0; k < closed_.size(); ++k)
            lookup_.Locate(diary, *closed_[k], positions_.data() + k * slots);
    }

    size_t Count() const { return closed_.size(); }
    const IndexedDay& Day(size_t k) const { return *closed_[k]; }

    // The totals item of the slot's name on closed day k; null when its
    // totals lack the name.
    const IndexedItem* Entry(size_t k, int32_t slot) const {
        if (slot < 0) return nullptr;
        const int32_t p = positions_[k * lookup_.SlotCount() + static_cast<size_t>(slot)];
        return p < 0 ? nullptr : items_[k] + p;
    }

    // The minutes of a compound's members on closed day k. Sums of minutes
    // are 64-bit: a damaged file's counts would wrap around in 32 bits.
    int64_t MemberMinutes(size_t k, const std::vector<int32_t>& memberSlots) const {
        int64_t minutes = 0;
        for (int32_t slot : memberSlots)
            if (const IndexedItem* entry = Entry(k, slot)) minutes += entry->Duration;
        return minutes;
    }

    // The minutes of a compound's members on every closed day.
    int64_t MemberMinutes(const std::vector<int32_t>& memberSlots) const {
        int64_t minutes = 0;
        for (size_t k = 0; k < Count(); ++k)
            minutes += MemberMinutes(k, memberSlots);
        return minutes;
    }

    // The days' minutes together.
    int64_t Minutes() const {
        int64_t minutes = 0;
        for (const IndexedDay* day : closed_)
            minutes += day->Duration;
        return minutes;
    }

    // The days' values weighted by their minutes; one day's value as the
    // calculation stored it.
    float Value() const {
        if (closed_.size() == 1) return closed_.front()->Value;
        long double sum = 0;
        for (const IndexedDay* day : closed_)
            sum += static_cast<long double>(day->Value) * day->Duration;
        const int64_t minutes = Minutes();
        return minutes >= 1 ? static_cast<float>(sum / minutes) : 0.0f;
    }

  private:
    const TotalsLookup& lookup_;
    std::vector<const IndexedDay*> closed_;
    std::vector<const IndexedItem*> items_;
    std::vector<int32_t> positions_; // per closed day, SlotCount() entries
};

// The items of a report, or null past its end, fetched once per computation.
std::vector<TCategoryData*> ItemsOf(const TReport& report, size_t count) {
    std::vector<TCategoryData*> items(count, nullptr);
    for (size_t i = 0; i < count && i < report.Items.size(); ++i)
        items[i] = static_cast<TCategoryData*>(report.Items[i].get());
    return items;
}

// A share of a total in percent; a total below one minute divides nothing.
std::string ShareText(int64_t minutes, int64_t total) {
    if (total < 1) return "0.00%";
    return PercentText(static_cast<long double>(minutes) * 100 / total);
}

std::string MinutesOrShare(ReportMode mode, int64_t minutes, int64_t total) {
    return mode == ReportMode::Time ? MinutesToText(minutes) : ShareText(minutes, total);
}

std::string DayCountText(int32_t count) {
    return " (" + std::to_string(count) + (count % 10 == 1 ? " day)" : " days)");
}

// The start of the period that holds a selected start: a week starts where
// its row says; a month or a year on its first day.
int64_t SelectedStart(ReportPeriod period, double start) {
    const auto serial = static_cast<int64_t>(std::trunc(start));
    return period == ReportPeriod::Week ? serial : PeriodStartOf(period, serial, 0);
}

// The last day of the period starting at start.
int64_t PeriodLastDay(ReportPeriod period, int64_t start) {
    return NextPeriodStart(period, start) - 1;
}

// A sum for an int32 field: held at the field's bounds, never wrapped.
int32_t Narrow(int64_t minutes) {
    return static_cast<int32_t>(std::clamp<int64_t>(minutes, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Adds to the sum of row i; nothing for a row the totals do not have.
void AddTo(std::vector<int64_t>& sums, size_t i, int64_t minutes) {
    if (i < sums.size()) sums[i] += minutes;
}

const char* ColumnKindText(ReportPeriod columns) {
    switch (columns) {
    case ReportPeriod::Week:
        return "Week report: ";
    case ReportPeriod::Month:
        return "Month report: ";
    case ReportPeriod::Year:
        return "Year report: ";
    }
    return "";
}

} // namespace

void ReportModel::CollectReportCategories(const TDays& days) {
    DiaryIndex diary;
    diary.KeepNoDays(); // the categories are gathered as the days go by
    diary.Index(days);
    CollectReportCategories(diary);
}

void ReportModel::CollectReportCategories(const DiaryIndex& diary) {
    ReportCategories.Clear();
    for (const ReportCategory& found : diary.ReportCategories()) {
        auto* category = ReportCategories.At<TCategoryData>(ReportCategories.Add());
        category->Name = diary.Names().Name(found.NameId);
        category->Comment = found.Comment;
        category->Weight = found.Weight;
        category->Duration = found.Duration;
    }
}

void ReportModel::BuildRows(const TArray& compounds) {
    Rows.clear();
    RowTotals.Clear();
    for (int32_t r = 0; r < ReportCategories.Count(); ++r) {
        const TField* category = ReportCategories.Get(r);
        Rows.push_back({category->Name, false, {}});
        RowTotals.Get(RowTotals.Add())->Assign(category);
    }
    Rows.push_back({"Result", true, {std::string()}});
    for (int32_t j = 0; j < compounds.Count(); ++j) {
        const TField* compound = compounds.Get(j);
        Rows.push_back({compound->Name, false, {}});
        // Name, comment, weight and minutes; the member list stays behind.
        RowTotals.Get(RowTotals.Add())->Assign(compound);
    }
}

void ReportModel::SetColumnCount(int32_t columnCount) {
    const size_t count = columnCount > 0 ? static_cast<size_t>(columnCount) : 0;
    for (ReportRow& row : Rows)
        row.Cells.assign(count, std::string());
    Columns.resize(count + 1);
}

void ReportModel::ComputeTable(const TDays& days, const TArray& compounds,
                               const std::vector<double>& selectedStarts, ReportMode mode,
                               const DayNames& names, const ReportOptions& options) {
    // Only the days of the selected periods are looked at; the categories
    // are those ReportCategories holds.
    DiaryIndex diary;
    diary.GatherReportCategories(false);
    std::optional<int64_t> first, last;
    for (double start : selectedStarts) {
        if (!SerialToDate(start)) continue;
        const int64_t serial = SelectedStart(options.Period, start);
        if (!first || serial < *first) first = serial;
        if (!last || serial > *last) last = serial;
    }
    if (first)
        diary.KeepOnly(*first, PeriodLastDay(options.Period, *last));
    else
        diary.KeepNoDays();
    diary.Index(days);
    ComputeTable(diary, compounds, selectedStarts, mode, names, options);
}

void ReportModel::ComputeTable(const DiaryIndex& diary, const TArray& compounds,
                               const std::vector<double>& selectedStarts, ReportMode mode,
                               const DayNames& names, const ReportOptions& options) {
    RowTotals.Reset();
    RowMinutes.assign(static_cast<size_t>(RowTotals.Count()), 0);
    TotalMinutes = 0;
    const ReportPeriod period = options.Period;

    std::vector<int64_t> starts;
    for (double start : selectedStarts)
        if (SerialToDate(start)) starts.push_back(SelectedStart(period, start));

    if (starts.empty()) {
        // The rows keep their cells; without columns none of them shows.
        Columns.clear();
        AverageColumn = false;
        GoalColumn = false;
        PeriodCaption = "Period: [not selected]";
        return;
    }
    const auto range = std::minmax_element(starts.begin(), starts.end());
    const int64_t first = *range.first;
    const int64_t last = *range.second;
    if (starts.size() == 1 && period != ReportPeriod::Year) {
        ComputeDayReport(diary, compounds, first, PeriodLastDay(period, first), mode, names,
                         options.Averages);
    } else if (starts.size() == 1) {
        // One year: a column per month.
        ComputeSpanReport(diary, compounds, ReportPeriod::Month, first,
                          PeriodStartOf(ReportPeriod::Month, PeriodLastDay(period, first), 0), mode,
                          names, options.Averages);
    } else {
        ComputeSpanReport(diary, compounds, period, first, last, mode, names, options.Averages);
    }
}

void ReportModel::StartTable(std::string caption, int64_t dataColumns, bool averages) {
    PeriodCaption = std::move(caption);
    AverageColumn = averages;
    GoalColumn = false;
    SetColumnCount(static_cast<int32_t>(dataColumns + (averages ? 2 : 1)));
    CategoryRowCount = ReportCategories.Count();
    Columns.front() = "Name";
    Columns[static_cast<size_t>(dataColumns) + 1] = "Sum";
    if (averages) Columns.back() = "Average";
}

void ReportModel::SetResultCell(size_t cell, ReportMode mode, int64_t minutes, float value) {
    SetCell(CategoryRowCount, cell,
            mode == ReportMode::Time ? MinutesToText(minutes) : PercentText(value));
}

void ReportModel::ComputeDayReport(const DiaryIndex& diary, const TArray& compounds, int64_t first,
                                   int64_t last, ReportMode mode, const DayNames& names,
                                   bool averages) {
    const DatedDays dated(diary, first, last + 1);
    const int64_t dayCount = last - first + 1;
    StartTable("Day report: " + FormatDateDay(static_cast<double>(first), names) + " .. " +
                   FormatDateDay(static_cast<double>(last), names) +
                   DayCountText(dated.ClosedDateCount()),
               dayCount, averages);
    const int32_t categoryRows = CategoryRowCount;

    const TotalsLookup lookup(diary, ReportCategories, compounds);
    LocatedDays days(lookup);
    int64_t closedColumns = 0;
    for (int64_t i = 0; i < dayCount; ++i) {
        const int64_t date = first + i;
        const auto cell = static_cast<size_t>(i);
        Columns[cell + 1] = FormatDayMonth(static_cast<double>(date), names);
        const DatedDays::Range range = dated.Between(date, date + 1);
        days.Locate(diary, range);
        if (days.Count() == 0) {
            for (ReportRow& row : Rows)
                row.Cells[cell] = range.Empty() ? "-" : "n/c";
            continue;
        }
        ++closedColumns;
        // The closed days of the date count together, as one day.
        const int64_t dayMinutes = days.Minutes();
        for (int32_t r = 0; r < categoryRows; ++r) {
            const int32_t slot = lookup.CategorySlots[static_cast<size_t>(r)];
            int64_t minutes = 0;
            bool found = false;
            for (size_t k = 0; k < days.Count(); ++k) {
                const IndexedItem* entry = days.Entry(k, slot);
                if (!entry) continue;
                found = true;
                minutes += entry->Duration;
                AddTo(RowMinutes, static_cast<size_t>(r), entry->Duration);
                TotalMinutes += entry->Duration;
                RowTotals.Value = AddProduct(RowTotals.Value, entry->Duration, entry->Weight);
            }
            // A name none of the days holds leaves its cell empty.
            if (found) SetCell(r, cell, MinutesOrShare(mode, minutes, dayMinutes));
        }
        // The days' own figures, their values as the calculation stored them.
        SetResultCell(cell, mode, dayMinutes, days.Value());
        for (size_t j = 0; j < lookup.MemberSlots.size(); ++j) {
            const int64_t minutes = days.MemberMinutes(lookup.MemberSlots[j]);
            const auto row = categoryRows + static_cast<int32_t>(j);
            AddTo(RowMinutes, static_cast<size_t>(row), minutes);
            SetCell(row + 1, cell, MinutesOrShare(mode, minutes, dayMinutes));
        }
    }
    const auto sumCell = static_cast<size_t>(dayCount);
    FillSumColumn(sumCell, mode);
    if (averages) FillAverageColumn(sumCell + 1, mode, closedColumns);
}

namespace {

// One column of a week, month or year report: the category rows summed over
// its closed days into the column accumulator (ReportCategories' items and
// its own minutes and value) and into the period's row sums, the minutes in
// 64 bits.
struct ColumnSums {
    TReport& Column;                        // the accumulator of the column being computed
    TReport& Period;                        // the row totals of the whole period
    std::vector<TCategoryData*> ColumnRows; // per category row
    std::vector<int64_t>& RowMinutes;       // the period's, per category and compound row
    int64_t& TotalMinutes;                  // the period's
    std::vector<int64_t> ColumnMinutes;     // the column's, per category row
    int64_t Minutes = 0;                    // the column's

    // Category by category, each over the closed days by date: the float
    // sums are rounded at every step, so this order is part of the result.
    void AddCategories(const LocatedDays& days, const TotalsLookup& lookup) {
        Minutes = 0;
        Column.Value = 0.0f;
        ColumnMinutes.assign(ColumnRows.size(), 0);
        for (size_t r = 0; r < ColumnRows.size(); ++r) {
            for (size_t k = 0; k < days.Count(); ++k) {
                const IndexedItem* entry = days.Entry(k, lookup.CategorySlots[r]);
                if (!entry) continue;
                AddTo(RowMinutes, r, entry->Duration);
                TotalMinutes += entry->Duration;
                ColumnMinutes[r] += entry->Duration;
                Period.Value = AddProduct(Period.Value, entry->Duration, entry->Weight);
                Column.Value = AddProduct(Column.Value, entry->Duration, entry->Weight);
            }
            ColumnRows[r]->Duration = Narrow(ColumnMinutes[r]);
            Minutes += ColumnMinutes[r];
        }
        Column.Duration = Narrow(Minutes);
        Column.Value = Minutes >= 1 ? DivideValue(Column.Value, Minutes) : 0.0f;
    }

    // The minutes of compound j over the closed days, added to its row sum.
    int64_t AddCompound(const LocatedDays& days, const TotalsLookup& lookup, size_t j) {
        const int64_t minutes = days.MemberMinutes(lookup.MemberSlots[j]);
        AddTo(RowMinutes, ColumnRows.size() + j, minutes);
        return minutes;
    }
};

} // namespace

void ReportModel::ComputeSpanReport(const DiaryIndex& diary, const TArray& compounds,
                                    ReportPeriod columns, int64_t first, int64_t last,
                                    ReportMode mode, const DayNames& names, bool averages) {
    const std::vector<int64_t> starts = PeriodStarts({first, last}, columns);
    const int64_t end = NextPeriodStart(columns, starts.back());
    const DatedDays dated(diary, first, end);
    StartTable(ColumnKindText(columns) + FormatDateDay(static_cast<double>(first), names) + " .. " +
                   FormatDateDay(static_cast<double>(PeriodLastDay(columns, last)), names) +
                   DayCountText(dated.ClosedDateCount()),
               static_cast<int64_t>(starts.size()), averages);
    const int32_t categoryRows = CategoryRowCount;

    const TotalsLookup lookup(diary, ReportCategories, compounds);
    LocatedDays days(lookup);
    ColumnSums sums{ReportCategories,
                    RowTotals,
                    ItemsOf(ReportCategories, static_cast<size_t>(categoryRows)),
                    RowMinutes,
                    TotalMinutes,
                    {},
                    0};
    int64_t closedColumns = 0;
    for (size_t cell = 0; cell < starts.size(); ++cell) {
        const int64_t start = starts[cell];
        const int64_t next = cell + 1 < starts.size() ? starts[cell + 1] : end;
        Columns[cell + 1] = columns == ReportPeriod::Week
                                ? FormatDayMonth(static_cast<double>(start), names)
                                : PeriodRowCaption(columns, start);
        days.Locate(diary, dated.Between(start, next));
        if (days.Count() > 0) ++closedColumns;

        sums.AddCategories(days, lookup);
        for (int32_t r = 0; r < categoryRows; ++r)
            SetCell(r, cell,
                    MinutesOrShare(mode, sums.ColumnMinutes[static_cast<size_t>(r)], sums.Minutes));
        SetResultCell(cell, mode, sums.Minutes, ReportCategories.Value);
        for (size_t j = 0; j < lookup.MemberSlots.size(); ++j) {
            const int64_t minutes = sums.AddCompound(days, lookup, j);
            SetCell(categoryRows + static_cast<int32_t>(j) + 1, cell,
                    MinutesOrShare(mode, minutes, sums.Minutes));
        }
    }
    FillSumColumn(starts.size(), mode);
    if (averages) FillAverageColumn(starts.size() + 1, mode, closedColumns);
}

void ReportModel::FillSumColumn(size_t cell, ReportMode mode) {
    const int32_t categoryRows = CategoryRowCount;
    RowTotals.Value = TotalMinutes >= 1 ? DivideValue(RowTotals.Value, TotalMinutes) : 0.0f;
    RowTotals.Duration = Narrow(TotalMinutes);
    SetResultCell(cell, mode, TotalMinutes, RowTotals.Value);
    for (int32_t i = 0; i < RowTotals.Count(); ++i) {
        const int64_t minutes = RowMinutes[static_cast<size_t>(i)];
        RowTotals.At<TCategoryData>(i)->Duration = Narrow(minutes);
        SetCell(i < categoryRows ? i : i + 1, cell, MinutesOrShare(mode, minutes, TotalMinutes));
    }
}

void ReportModel::FillAverageColumn(size_t cell, ReportMode mode, int64_t closedColumns) {
    if (mode == ReportMode::Percentage) {
        // A share of the whole is the same whatever it is divided by.
        for (ReportRow& row : Rows)
            if (cell < row.Cells.size()) row.Cells[cell] = row.Cells[cell - 1];
        return;
    }
    // Without a column that holds a closed day every sum is nought, and so
    // is its average.
    const auto divisor = static_cast<long double>(std::max<int64_t>(closedColumns, 1));
    const auto average = [divisor](int64_t minutes) {
        return MinutesToText(static_cast<int64_t>(std::llround(minutes / divisor)));
    };
    const int32_t categoryRows = CategoryRowCount;
    SetCell(categoryRows, cell, average(TotalMinutes));
    for (int32_t i = 0; i < RowTotals.Count(); ++i)
        SetCell(i < categoryRows ? i : i + 1, cell, average(RowMinutes[static_cast<size_t>(i)]));
}

void ReportModel::SetCell(int32_t row, size_t cell, std::string text) {
    if (row < 0 || static_cast<size_t>(row) >= Rows.size()) return;
    std::vector<std::string>& cells = Rows[static_cast<size_t>(row)].Cells;
    if (cell < cells.size()) cells[cell] = std::move(text);
}

std::vector<std::vector<std::string>> VisibleTable(const ReportModel& model) {
    const size_t columns = model.Columns.size();
    std::vector<std::vector<std::string>> table;
    table.reserve(model.Rows.size() + 1);
    table.push_back(model.Columns);
    for (const ReportRow& row : model.Rows) {
        std::vector<std::string> line(columns);
        if (columns > 0) line[0] = row.Caption;
        for (size_t c = 1; c < columns && c - 1 < row.Cells.size(); ++c)
            line[c] = row.Cells[c - 1];
        table.push_back(std::move(line));
    }
    return table;
}

} // namespace zorvan
