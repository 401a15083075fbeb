#pragma once
// A diary built in code for the report tests: days with ready-made totals
// (all that the reports read) and compound categories.
#include <string>
#include <vector>

#include "data/datafile.h"

namespace zorvan::fixtures {

struct Item {
    std::string name;
    int32_t minutes;
    int32_t weight;
};

struct ReportDiary : Diary {
    // A day whose totals hold the items; its total minutes are their sum and
    // its value their weighted mean.
    TTimeArray* Day(double date, bool closed, const std::vector<Item>& items = {}) {
        auto* day = days.At<TTimeArray>(days.Add());
        day->Date = date;
        day->Closed = closed;
        long double sum = 0;
        for (const Item& item : items) {
            auto* row = day->Totals->At<TCategoryData>(day->Totals->Add());
            row->Name = item.name;
            row->Duration = item.minutes;
            row->Weight = item.weight;
            day->Totals->Duration += item.minutes;
            sum += static_cast<long double>(item.minutes) * item.weight;
        }
        if (day->Totals->Duration > 0)
            day->Totals->Value = static_cast<float>(sum / day->Totals->Duration);
        return day;
    }

    void Compound(const std::string& name, const std::vector<std::string>& members) {
        auto* c = compounds.At<TCombined>(compounds.Add());
        c->Name = name;
        c->Members = members;
    }
};

} // namespace zorvan::fixtures
