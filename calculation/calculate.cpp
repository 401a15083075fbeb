#include "calculation/calculate.h"

#include <algorithm>
#include <optional>

#include "data/textforms.h"

namespace zorvan {

int32_t RecordDuration(int32_t start, int32_t stop) {
    int32_t duration = WrapSub(stop, start);
    if (duration < 0) duration = WrapAdd(duration, 1440); // runs over midnight
    return duration;
}

void CalculateDay(TTimeArray& day, const TArray& categories) {
    TReport& totals = *day.Totals;
    totals.Clear();

    // Which totals rows stand for a category found in the table. A record of
    // a missing category gets an empty-named row of its own; such rows must
    // never collect the minutes of a later record, not even one whose own
    // category name is the empty text.
    std::vector<bool> ofCategory;

    for (int32_t i = 0; i < day.Count(); ++i) {
        auto* record = day.At<TRecord>(i);
        const int32_t duration = RecordDuration(record->Start, record->Stop);
        record->Duration = duration;

        const auto* category =
            dynamic_cast<const TCategory*>(categories.Get(categories.IndexOf(record->Name)));
        record->Weight = category ? category->Weight : 0;

        int32_t row = -1;
        if (category) {
            for (int32_t r = 0; r < totals.Count(); ++r) {
                if (ofCategory[r] && totals.Get(r)->Name == record->Name) {
                    row = r;
                    break;
                }
            }
        }
        if (row < 0) {
            row = totals.Add();
            // Copies name, comment and weight and starts the minutes at 0; with
            // no category the row keeps its cleared values.
            if (category) totals.Get(row)->Assign(category);
            ofCategory.push_back(category != nullptr);
        }
        auto* data = totals.At<TCategoryData>(row);
        data->Duration = WrapAdd(data->Duration, duration);
    }

    for (const auto& item : totals.Items) {
        const auto* row = static_cast<const TCategoryData*>(item.get());
        totals.Duration = WrapAdd(totals.Duration, row->Duration);
        totals.Value = AddProduct(totals.Value, row->Duration, row->Weight);
    }
    totals.Value = totals.Duration != 0 ? DivideValue(totals.Value, totals.Duration) : 0.0f;
    day.Closed = true;
}

std::vector<int32_t> OpenDaysBefore(const TDays& days, double before, int32_t from) {
    std::vector<int32_t> open;
    for (int32_t i = std::max<int32_t>(from, 0); i < days.Count(); ++i) {
        const auto* day = days.At<TTimeArray>(i);
        if (day->Closed) continue;
        // The date as the day list shows it: a serial's fraction is no part
        // of its day.
        const std::optional<CivilDate> date = SerialToDate(day->Date);
        if (date && DateToSerial(date->year, date->month, date->day) < before) open.push_back(i);
    }
    return open;
}

std::vector<int32_t> CalculateDaysBefore(TDays& days, const TArray& categories, double before,
                                         int32_t from) {
    std::vector<int32_t> closed = OpenDaysBefore(days, before, from);
    for (int32_t i : closed)
        CalculateDay(*days.At<TTimeArray>(i), categories);
    return closed;
}

} // namespace zorvan
