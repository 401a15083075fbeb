#include "reports/core_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "data/timetext.h"
#include "data/arithmetic.h"

namespace zorvan {

namespace {

// The first day of each serial of a stretch of serials, as IndexOfDate finds
// it (the first day in table order whose date equals the serial), looked up
// once for the whole stretch instead of one scan of the day table per date.
class DateWindow {
  public:
    DateWindow(const TDays& days, int64_t first, int64_t count)
        : first_(first), days_(static_cast<size_t>(count), nullptr) {
        const auto low = static_cast<double>(first);
        const auto high = static_cast<double>(first + count);
        for (int32_t i = 0; i < days.Count(); ++i) {
            const auto* day = days.At<TTimeArray>(i);
            const double date = day->Date;
            // NaN fails both comparisons; a date with a fraction equals no serial.
            if (!(date >= low && date < high) || date != std::floor(date)) continue;
            const TTimeArray*& slot =
                days_[static_cast<size_t>(static_cast<int64_t>(date) - first)];
            if (!slot) slot = day;
        }
    }

    // The day of the serial, null when there is none.
    const TTimeArray* Day(int64_t serial) const {
        return days_[static_cast<size_t>(serial - first_)];
    }

    // Closed days among the serials; a serial whose first day is open counts
    // as not closed even if a later day of that date is.
    int32_t ClosedCount() const {
        int32_t count = 0;
        for (const TTimeArray* day : days_)
            if (day && day->Closed) ++count;
        return count;
    }

  private:
    int64_t first_;
    std::vector<const TTimeArray*> days_;
};

// Numbers for names: ids 0, 1, 2, ... in the order the names were first
// added. Every day's totals are looked up here, hundreds of thousands of names
// for a long diary, so it is a flat table kept at most half full, which
// answers with about one comparison. The views must outlive the table.
class NameTable {
  public:
    NameTable() : slots_(16, -1), mask_(15) {}

    size_t Size() const { return names_.size(); }

    int32_t Find(std::string_view name) const {
        for (size_t slot = Hash(name) & mask_;; slot = (slot + 1) & mask_) {
            const int32_t id = slots_[slot];
            if (id < 0 || names_[static_cast<size_t>(id)] == name) return id;
        }
    }

    // The name's id, and whether the name was new.
    std::pair<int32_t, bool> Add(std::string_view name) {
        size_t slot = Hash(name) & mask_;
        for (; slots_[slot] >= 0; slot = (slot + 1) & mask_)
            if (names_[static_cast<size_t>(slots_[slot])] == name) return {slots_[slot], false};
        const auto id = static_cast<int32_t>(names_.size());
        names_.push_back(name);
        slots_[slot] = id;
        if (2 * names_.size() > slots_.size()) Grow();
        return {id, true};
    }

  private:
    // FNV-1a: cheap for short texts.
    static size_t Hash(std::string_view name) {
        uint64_t hash = 14695981039346656037ull;
        for (char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return static_cast<size_t>(hash ^ (hash >> 32));
    }

    void Grow() {
        slots_.assign(2 * slots_.size(), -1);
        mask_ = slots_.size() - 1;
        for (size_t id = 0; id < names_.size(); ++id) {
            size_t slot = Hash(names_[id]) & mask_;
            while (slots_[slot] >= 0)
                slot = (slot + 1) & mask_;
            slots_[slot] = static_cast<int32_t>(id);
        }
    }

    std::vector<std::string_view> names_; // by id
    std::vector<int32_t> slots_;          // ids by hash, -1 where free
    size_t mask_;
};

// Every name the table looks up in a day's totals (category rows and compound
// members) gets an id, so that each day's totals are scanned once. The names
// stay in the report's items and the compounds' member lists, which do not
// change while the table is computed.
class NameIds {
  public:
    NameIds(const TReport& categories, const TArray& compounds) {
        for (int32_t r = 0; r < categories.Count(); ++r)
            CategoryIds.push_back(names_.Add(categories.Get(r)->Name).first);
        for (int32_t j = 0; j < compounds.Count(); ++j) {
            std::vector<int32_t> members;
            if (const auto* compound = dynamic_cast<const TCombined*>(compounds.Get(j)))
                for (const std::string& member : compound->Members)
                    members.push_back(names_.Add(member).first); // listed twice counts twice
            MemberIds.push_back(std::move(members));
        }
    }

    size_t Size() const { return names_.Size(); }

    // Where each name first occurs in the totals (IndexOf: the first item of
    // that name wins), -1 where it does not; positions has Size() entries.
    void Locate(const TReport& totals, int32_t* positions) const {
        std::fill(positions, positions + names_.Size(), -1);
        const int32_t count = totals.Count();
        for (int32_t k = 0; k < count; ++k) {
            const int32_t id = names_.Find(totals.Items[static_cast<size_t>(k)]->Name);
            if (id >= 0 && positions[id] < 0) positions[id] = k;
        }
    }

    std::vector<int32_t> CategoryIds;            // per category row
    std::vector<std::vector<int32_t>> MemberIds; // per compound, in member order

  private:
    NameTable names_;
};

// The item at an index known to be valid (found by Locate).
const TCategoryData* Entry(const TReport& totals, int32_t index) {
    return static_cast<const TCategoryData*>(totals.Items[static_cast<size_t>(index)].get());
}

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
    ReportCategories.Clear();

    // The days in the order of their dates, only the first day of each date
    // (the one IndexOfDate finds), and only whole-number dates, which are the
    // only ones it can find. Going by the days rather than by every serial
    // from the first to the last date keeps a damaged date far away from the
    // others from making this loop run for ages.
    std::vector<std::pair<int32_t, int32_t>> byDate; // serial, day index
    byDate.reserve(static_cast<size_t>(days.Count()));
    for (int32_t i = 0; i < days.Count(); ++i) {
        const double date = days.At<TTimeArray>(i)->Date;
        if (date >= -2147483648.0 && date <= 2147483647.0 && date == std::floor(date))
            byDate.emplace_back(static_cast<int32_t>(date), i);
    }
    if (!std::is_sorted(byDate.begin(), byDate.end())) std::sort(byDate.begin(), byDate.end());

    // An item ends up as a copy of its occurrence on the latest date, so it is
    // enough to remember that occurrence and copy it once at the end.
    NameTable ids;
    std::vector<const TField*> latest;
    for (size_t e = 0; e < byDate.size(); ++e) {
        if (e > 0 && byDate[e].first == byDate[e - 1].first) continue;
        const auto* day = days.At<TTimeArray>(byDate[e].second);
        if (!day->Closed) continue;
        for (const auto& item : day->Totals->Items) {
            const auto found = ids.Add(item->Name);
            if (found.second) {
                ReportCategories.Add();
                latest.push_back(item.get());
            } else {
                latest[static_cast<size_t>(found.first)] = item.get();
            }
        }
    }
    for (size_t r = 0; r < latest.size(); ++r)
        ReportCategories.Get(static_cast<int32_t>(r))->Assign(latest[r]);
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

void ReportModel::SetColumnCount(int32_t a) {
    const size_t count = a > 0 ? static_cast<size_t>(a) : 0;
    for (ReportRow& row : Rows)
        row.Cells.assign(count, std::string());
    Columns.resize(count + 1);
}

void ReportModel::ComputeTable(const TDays& days, const TArray& compounds,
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
        ComputeDayReport(days, compounds, starts.front(), mode, names);
    } else {
        const auto range = std::minmax_element(starts.begin(), starts.end());
        ComputeWeekReport(days, compounds, *range.first, *range.second, mode, names);
    }
}

void ReportModel::ComputeDayReport(const TDays& days, const TArray& compounds, int64_t start,
                                   ReportMode mode, const DayNames& names) {
    const DateWindow window(days, start, 7);
    const auto p = static_cast<double>(start);
    PeriodCaption = "Day report: " + FormatDateDay(p, names) + " .. " +
                    FormatDateDay(p + 6, names) + DayCountText(window.ClosedCount());
    SetColumnCount(8);
    const int32_t n = ReportCategories.Count();
    CategoryRowCount = n;
    Columns[0] = "Name";
    Columns[8] = "Sum";

    const NameIds lookup(ReportCategories, compounds);
    std::vector<int32_t> positions(lookup.Size());
    for (size_t i = 0; i < 7; ++i) {
        Columns[i + 1] = FormatDayMonth(p + static_cast<double>(i), names);
        const TTimeArray* day = window.Day(start + static_cast<int64_t>(i));
        if (!day || !day->Closed) {
            for (ReportRow& row : Rows)
                row.Cells[i] = day ? "n/c" : "-";
            continue;
        }
        const TReport& totals = *day->Totals;
        lookup.Locate(totals, positions.data());

        for (int32_t r = 0; r < n; ++r) {
            const int32_t k =
                positions[static_cast<size_t>(lookup.CategoryIds[static_cast<size_t>(r)])];
            if (k < 0) continue; // the cell stays empty
            const TCategoryData* entry = Entry(totals, k);
            if (auto* total = RowTotals.At<TCategoryData>(r))
                total->Duration = WrapAdd(total->Duration, entry->Duration);
            RowTotals.Duration = WrapAdd(RowTotals.Duration, entry->Duration);
            RowTotals.Value = AddProduct(RowTotals.Value, entry->Duration, entry->Weight);
            SetCell(r, i, MinutesOrShare(mode, entry->Duration, totals.Duration));
        }
        // The day's own figures, its value as the calculation stored it.
        SetCell(n, i,
                mode == ReportMode::Time ? MinutesToText(totals.Duration)
                                         : PercentText(totals.Value));
        for (size_t j = 0; j < lookup.MemberIds.size(); ++j) {
            int32_t minutes = 0;
            for (int32_t id : lookup.MemberIds[j]) {
                const int32_t k = positions[static_cast<size_t>(id)];
                if (k >= 0) minutes = WrapAdd(minutes, Entry(totals, k)->Duration);
            }
            const auto row = n + static_cast<int32_t>(j);
            if (auto* total = RowTotals.At<TCategoryData>(row))
                total->Duration = WrapAdd(total->Duration, minutes);
            SetCell(row + 1, i, MinutesOrShare(mode, minutes, totals.Duration));
        }
    }
    FillSumColumn(7, mode);
}

void ReportModel::ComputeWeekReport(const TDays& days, const TArray& compounds, int64_t first,
                                    int64_t last, ReportMode mode, const DayNames& names) {
    const int64_t weeks = (last - first) / 7 + 1;
    const DateWindow window(days, first, 7 * weeks);
    PeriodCaption = "Week report: " + FormatDateDay(static_cast<double>(first), names) + " .. " +
                    FormatDateDay(static_cast<double>(last + 6), names) +
                    DayCountText(window.ClosedCount());
    SetColumnCount(static_cast<int32_t>(weeks + 1));
    const int32_t n = ReportCategories.Count();
    CategoryRowCount = n;
    Columns[0] = "Name";
    Columns[static_cast<size_t>(weeks + 1)] = "Sum";

    const NameIds lookup(ReportCategories, compounds);
    const size_t nameCount = lookup.Size();
    std::vector<int32_t> positions(7 * nameCount);
    TReport& week = ReportCategories; // the accumulator of the week being computed
    const std::vector<TCategoryData*> weekItems = ItemsOf(week, static_cast<size_t>(n));
    const std::vector<TCategoryData*> rowItems =
        ItemsOf(RowTotals, static_cast<size_t>(n) + lookup.MemberIds.size());
    for (int64_t i = 0; i < weeks; ++i) {
        const int64_t s = first + 7 * i;
        const auto cell = static_cast<size_t>(i);
        Columns[cell + 1] = FormatDayMonth(static_cast<double>(s), names);

        const TReport* totals[7];
        for (int d = 0; d < 7; ++d) {
            const TTimeArray* day = window.Day(s + d);
            totals[d] = day && day->Closed ? day->Totals.get() : nullptr;
            if (totals[d])
                lookup.Locate(*totals[d], &positions[static_cast<size_t>(d) * nameCount]);
        }

        // Category by category, each over the seven days: the float sums are
        // rounded at every step, so this order is part of the result.
        week.Duration = 0;
        week.Value = 0.0f;
        for (int32_t r = 0; r < n; ++r) {
            TCategoryData* category = weekItems[static_cast<size_t>(r)];
            category->Duration = 0;
            TCategoryData* total = rowItems[static_cast<size_t>(r)];
            const auto id = static_cast<size_t>(lookup.CategoryIds[static_cast<size_t>(r)]);
            for (int d = 0; d < 7; ++d) {
                if (!totals[d]) continue;
                const int32_t k = positions[static_cast<size_t>(d) * nameCount + id];
                if (k < 0) continue;
                const TCategoryData* entry = Entry(*totals[d], k);
                if (total) total->Duration = WrapAdd(total->Duration, entry->Duration);
                RowTotals.Duration = WrapAdd(RowTotals.Duration, entry->Duration);
                category->Duration = WrapAdd(category->Duration, entry->Duration);
                RowTotals.Value = AddProduct(RowTotals.Value, entry->Duration, entry->Weight);
                week.Value = AddProduct(week.Value, entry->Duration, entry->Weight);
            }
            week.Duration = WrapAdd(week.Duration, category->Duration);
        }
        week.Value = week.Duration >= 1 ? DivideValue(week.Value, week.Duration) : 0.0f;

        for (int32_t r = 0; r < n; ++r)
            SetCell(
                r, cell,
                MinutesOrShare(mode, weekItems[static_cast<size_t>(r)]->Duration, week.Duration));
        SetCell(n, cell,
                mode == ReportMode::Time ? MinutesToText(week.Duration) : PercentText(week.Value));
        for (size_t j = 0; j < lookup.MemberIds.size(); ++j) {
            int32_t minutes = 0;
            for (int d = 0; d < 7; ++d) {
                if (!totals[d]) continue;
                const int32_t* located = &positions[static_cast<size_t>(d) * nameCount];
                for (int32_t id : lookup.MemberIds[j]) {
                    const int32_t k = located[id];
                    if (k >= 0) minutes = WrapAdd(minutes, Entry(*totals[d], k)->Duration);
                }
            }
            const auto row = n + static_cast<int32_t>(j);
            if (TCategoryData* total = rowItems[static_cast<size_t>(row)])
                total->Duration = WrapAdd(total->Duration, minutes);
            SetCell(row + 1, cell, MinutesOrShare(mode, minutes, week.Duration));
        }
    }
    FillSumColumn(static_cast<size_t>(weeks), mode);
}

void ReportModel::FillSumColumn(size_t cell, ReportMode mode) {
    const int32_t n = CategoryRowCount;
    RowTotals.Value =
        RowTotals.Duration >= 1 ? DivideValue(RowTotals.Value, RowTotals.Duration) : 0.0f;
    SetCell(n, cell,
            mode == ReportMode::Time ? MinutesToText(RowTotals.Duration)
                                     : PercentText(RowTotals.Value));
    for (int32_t i = 0; i < RowTotals.Count(); ++i) {
        const int32_t minutes = RowTotals.At<TCategoryData>(i)->Duration;
        SetCell(i < n ? i : i + 1, cell, MinutesOrShare(mode, minutes, RowTotals.Duration));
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
