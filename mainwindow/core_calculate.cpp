#include "mainwindow/core_calculate.h"

#include <vector>

namespace zorvan {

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
        int32_t duration = WrapSub(record->Stop, record->Start);
        if (duration < 0) duration = WrapAdd(duration, 1440); // runs over midnight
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

} // namespace zorvan
