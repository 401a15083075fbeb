#include "reports/core_report.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "data/arithmetic.h"
#include "data/timetext.h"

namespace zorvan {

namespace {

// The first day of each serial of a stretch of serials, as IndexOfDate finds
// it (the first day in table order whose date equals the serial), looked up
// once for the whole stretch instead of one scan of the day table per date.
class DateWindow {
  public:
    DateWindow(const DiaryIndex& diary, int64_t first, int64_t count)
        : first_(first), days_(static_cast<size_t>(count), nullptr) {
        const auto low = static_cast<double>(first);
        const auto high = static_cast<double>(first + count);
        for (const IndexedDay& day : diary.Days()) {
            const double date = day.Date;
            // NaN fails both comparisons; a date with a fraction equals no serial.
            if (!(date >= low && date < high) || date != std::floor(date)) continue;
            const IndexedDay*& slot =
                days_[static_cast<size_t>(static_cast<int64_t>(date) - first)];
            if (!slot) slot = &day;
        }
    }

    // The day of the serial, null when there is none.
    const IndexedDay* Day(int64_t serial) const {
        return days_[static_cast<size_t>(serial - first_)];
    }

    // Closed days among the serials; a serial whose first day is open counts
    // as not closed even if a later day of that date is.
    int32_t ClosedCount() const {
        int32_t count = 0;
        for (const IndexedDay* day : days_)
            if (day && day->Closed) ++count;
        return count;
    }

  private:
    int64_t first_;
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

// The seven days from a start, those that are closed located in the lookup.
class LocatedWeek {
  public:
    explicit LocatedWeek(const TotalsLookup& lookup)
        : lookup_(lookup), positions_(7 * lookup.SlotCount()) {}

    void Locate(const DiaryIndex& diary, const DateWindow& window, int64_t start) {
        for (size_t d = 0; d < 7; ++d) {
            const IndexedDay* day = window.Day(start + static_cast<int64_t>(d));
            closed_[d] = day && day->Closed ? day : nullptr;
            items_[d] = closed_[d] ? diary.ItemsOf(*day) : nullptr;
            if (closed_[d])
                lookup_.Locate(diary, *day, positions_.data() + d * lookup_.SlotCount());
        }
    }

    // Day d when it is closed, else null.
    const IndexedDay* Closed(size_t d) const { return closed_[d]; }

    // The totals item of the slot's name on day d; null when the day is not
    // closed or its totals lack the name.
    const IndexedItem* Entry(size_t d, int32_t slot) const {
        if (!closed_[d] || slot < 0) return nullptr;
        const int32_t k = positions_[d * lookup_.SlotCount() + static_cast<size_t>(slot)];
        return k < 0 ? nullptr : items_[d] + k;
    }

    // The minutes of a compound's members on day d.
    int32_t MemberMinutes(size_t d, const std::vector<int32_t>& memberSlots) const {
        int32_t minutes = 0;
        for (int32_t slot : memberSlots)
            if (const IndexedItem* entry = Entry(d, slot))
                minutes = WrapAdd(minutes, entry->Duration);
        return minutes;
    }

  private:
    const TotalsLookup& lookup_;
    std::vector<int32_t> positions_; // per day, SlotCount() entries
    const IndexedDay* closed_[7] = {};
    const IndexedItem* items_[7] = {};
};

// The items of a report, or null past its end, fetched once per computation.
std::vector<TCategoryData*> ItemsOf(const TReport& report, size_t count) {
    std::vector<TCategoryData*> items(count, nullptr);
    for (size_t i = 0; i < count && i < report.Items.size(); ++i)
        items[i] = static_cast<TCategoryData*>(report.Items[i].get());
    return items;
}

// A share of a total in percent; a total below one minute divides nothing.
std::string ShareText(int32_t minutes, int32_t total) {
    if (total < 1) return "0.00%";
    return PercentText(static_cast<long double>(minutes) * 100 / total);
}

std::string MinutesOrShare(ReportMode mode, int32_t minutes, int32_t total) {
    return mode == ReportMode::Time ? MinutesToText(minutes) : ShareText(minutes, total);
}

std::string DayCountText(int32_t count) {
    return " (" + std::to_string(count) + (count % 10 == 1 ? " day)" : " days)");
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
                               const std::vector<double>& selectedWeekStarts, ReportMode mode,
                               const DayNames& names) {
    // Only the days of the selected weeks are looked at; the categories are
    // those ReportCategories holds.
    DiaryIndex diary;
    diary.GatherReportCategories(false);
    std::optional<int64_t> first, last;
    for (double start : selectedWeekStarts) {
        if (!SerialToDate(start)) continue;
        const auto serial = static_cast<int64_t>(std::trunc(start));
        if (!first || serial < *first) first = serial;
        if (!last || serial > *last) last = serial;
    }
    if (first)
        diary.KeepOnly(*first, *last + 6);
    else
        diary.KeepNoDays();
    diary.Index(days);
    ComputeTable(diary, compounds, selectedWeekStarts, mode, names);
}

void ReportModel::ComputeTable(const DiaryIndex& diary, const TArray& compounds,
                               const std::vector<double>& selectedWeekStarts, ReportMode mode,
                               const DayNames& names) {
    RowTotals.Reset();

    std::vector<int64_t> starts;
    for (double start : selectedWeekStarts)
        if (SerialToDate(start)) starts.push_back(static_cast<int64_t>(std::trunc(start)));

    if (starts.empty()) {
        // The rows keep their cells; without columns none of them shows.
        Columns.clear();
        PeriodCaption = "Period: [not selected]";
    } else if (starts.size() == 1) {
        ComputeDayReport(diary, compounds, starts.front(), mode, names);
    } else {
        const auto range = std::minmax_element(starts.begin(), starts.end());
        ComputeWeekReport(diary, compounds, *range.first, *range.second, mode, names);
    }
}

void ReportModel::StartTable(std::string caption, int64_t dataColumns) {
    PeriodCaption = std::move(caption);
    SetColumnCount(static_cast<int32_t>(dataColumns + 1));
    CategoryRowCount = ReportCategories.Count();
    Columns.front() = "Name";
    Columns.back() = "Sum";
}

void ReportModel::SetResultCell(size_t cell, ReportMode mode, int32_t minutes, float value) {
    SetCell(CategoryRowCount, cell,
            mode == ReportMode::Time ? MinutesToText(minutes) : PercentText(value));
}

void ReportModel::ComputeDayReport(const DiaryIndex& diary, const TArray& compounds, int64_t start,
                                   ReportMode mode, const DayNames& names) {
    const DateWindow window(diary, start, 7);
    const auto firstDate = static_cast<double>(start);
    StartTable("Day report: " + FormatDateDay(firstDate, names) + " .. " +
                   FormatDateDay(firstDate + 6, names) + DayCountText(window.ClosedCount()),
               7);
    const int32_t categoryRows = CategoryRowCount;

    const TotalsLookup lookup(diary, ReportCategories, compounds);
    LocatedWeek week(lookup);
    week.Locate(diary, window, start);
    for (size_t cell = 0; cell < 7; ++cell) {
        Columns[cell + 1] = FormatDayMonth(firstDate + static_cast<double>(cell), names);
        const IndexedDay* day = week.Closed(cell);
        if (!day) {
            const bool exists = window.Day(start + static_cast<int64_t>(cell)) != nullptr;
            for (ReportRow& row : Rows)
                row.Cells[cell] = exists ? "n/c" : "-";
            continue;
        }
        for (int32_t r = 0; r < categoryRows; ++r) {
            const IndexedItem* entry =
                week.Entry(cell, lookup.CategorySlots[static_cast<size_t>(r)]);
            if (!entry) continue; // the cell stays empty
            if (auto* total = RowTotals.At<TCategoryData>(r))
                total->Duration = WrapAdd(total->Duration, entry->Duration);
            RowTotals.Duration = WrapAdd(RowTotals.Duration, entry->Duration);
            RowTotals.Value = AddProduct(RowTotals.Value, entry->Duration, entry->Weight);
            SetCell(r, cell, MinutesOrShare(mode, entry->Duration, day->Duration));
        }
        // The day's own figures, its value as the calculation stored it.
        SetResultCell(cell, mode, day->Duration, day->Value);
        for (size_t j = 0; j < lookup.MemberSlots.size(); ++j) {
            const int32_t minutes = week.MemberMinutes(cell, lookup.MemberSlots[j]);
            const auto row = categoryRows + static_cast<int32_t>(j);
            if (auto* total = RowTotals.At<TCategoryData>(row))
                total->Duration = WrapAdd(total->Duration, minutes);
            SetCell(row + 1, cell, MinutesOrShare(mode, minutes, day->Duration));
        }
    }
    FillSumColumn(7, mode);
}

namespace {

// One week column of a week report: the category rows summed over its seven
// days into the week accumulator (ReportCategories' items and its own
// minutes and value) and into the period's row totals.
struct WeekSums {
    TReport& Week;                          // the accumulator of the week being computed
    TReport& Period;                        // the row totals of the whole period
    std::vector<TCategoryData*> WeekRows;   // per category row
    std::vector<TCategoryData*> PeriodRows; // per category and compound row

    // Category by category, each over the seven days: the float sums are
    // rounded at every step, so this order is part of the result.
    void AddCategories(const LocatedWeek& days, const TotalsLookup& lookup) {
        Week.Duration = 0;
        Week.Value = 0.0f;
        for (size_t r = 0; r < WeekRows.size(); ++r) {
            TCategoryData* category = WeekRows[r];
            category->Duration = 0;
            TCategoryData* total = PeriodRows[r];
            for (size_t d = 0; d < 7; ++d) {
                const IndexedItem* entry = days.Entry(d, lookup.CategorySlots[r]);
                if (!entry) continue;
                if (total) total->Duration = WrapAdd(total->Duration, entry->Duration);
                Period.Duration = WrapAdd(Period.Duration, entry->Duration);
                category->Duration = WrapAdd(category->Duration, entry->Duration);
                Period.Value = AddProduct(Period.Value, entry->Duration, entry->Weight);
                Week.Value = AddProduct(Week.Value, entry->Duration, entry->Weight);
            }
            Week.Duration = WrapAdd(Week.Duration, category->Duration);
        }
        Week.Value = Week.Duration >= 1 ? DivideValue(Week.Value, Week.Duration) : 0.0f;
    }

    // The minutes of compound j over the seven days, added to its row total.
    int32_t AddCompound(const LocatedWeek& days, const TotalsLookup& lookup, size_t j) {
        int32_t minutes = 0;
        for (size_t d = 0; d < 7; ++d)
            minutes = WrapAdd(minutes, days.MemberMinutes(d, lookup.MemberSlots[j]));
        if (TCategoryData* total = PeriodRows[WeekRows.size() + j])
            total->Duration = WrapAdd(total->Duration, minutes);
        return minutes;
    }
};

} // namespace

void ReportModel::ComputeWeekReport(const DiaryIndex& diary, const TArray& compounds, int64_t first,
                                    int64_t last, ReportMode mode, const DayNames& names) {
    const int64_t weekCount = (last - first) / 7 + 1;
    const DateWindow window(diary, first, 7 * weekCount);
    StartTable("Week report: " + FormatDateDay(static_cast<double>(first), names) + " .. " +
                   FormatDateDay(static_cast<double>(last + 6), names) +
                   DayCountText(window.ClosedCount()),
               weekCount);
    const int32_t categoryRows = CategoryRowCount;

    const TotalsLookup lookup(diary, ReportCategories, compounds);
    LocatedWeek days(lookup);
    WeekSums sums{
        ReportCategories, RowTotals, ItemsOf(ReportCategories, static_cast<size_t>(categoryRows)),
        ItemsOf(RowTotals, static_cast<size_t>(categoryRows) + lookup.MemberSlots.size())};
    for (int64_t i = 0; i < weekCount; ++i) {
        const int64_t weekStart = first + 7 * i;
        const auto cell = static_cast<size_t>(i);
        Columns[cell + 1] = FormatDayMonth(static_cast<double>(weekStart), names);
        days.Locate(diary, window, weekStart);

        sums.AddCategories(days, lookup);
        for (int32_t r = 0; r < categoryRows; ++r)
            SetCell(r, cell,
                    MinutesOrShare(mode, sums.WeekRows[static_cast<size_t>(r)]->Duration,
                                   ReportCategories.Duration));
        SetResultCell(cell, mode, ReportCategories.Duration, ReportCategories.Value);
        for (size_t j = 0; j < lookup.MemberSlots.size(); ++j) {
            const int32_t minutes = sums.AddCompound(days, lookup, j);
            SetCell(categoryRows + static_cast<int32_t>(j) + 1, cell,
                    MinutesOrShare(mode, minutes, ReportCategories.Duration));
        }
    }
    FillSumColumn(static_cast<size_t>(weekCount), mode);
}

void ReportModel::FillSumColumn(size_t cell, ReportMode mode) {
    const int32_t categoryRows = CategoryRowCount;
    RowTotals.Value =
        RowTotals.Duration >= 1 ? DivideValue(RowTotals.Value, RowTotals.Duration) : 0.0f;
    SetResultCell(cell, mode, RowTotals.Duration, RowTotals.Value);
    for (int32_t i = 0; i < RowTotals.Count(); ++i) {
        const int32_t minutes = RowTotals.At<TCategoryData>(i)->Duration;
        SetCell(i < categoryRows ? i : i + 1, cell,
                MinutesOrShare(mode, minutes, RowTotals.Duration));
    }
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
