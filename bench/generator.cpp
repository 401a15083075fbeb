/*
 * Fills the tables from one seeded random sequence: categories first, because compounds and
 * records take their names from them, then days whose records are chained by a running clock.
 */
#include "bench/generator.h"

#include <random>
#include <string>

#include "calculation/calculate.h"
#include "data/textforms.h"

namespace zorvan {

void GenerateDiary(const DiaryShape& shape, TArray& categories, TDays& days, TArray& compounds) {
    std::mt19937 random(shape.seed);
    // A plain remainder of mt19937 gives the same numbers with every standard library, which
    // uniform_int_distribution does not promise; an added or moved call shifts all later draws.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    static const char* const words[] = {"Work",   "Sleep", "Sport", "Reading", "Cooking",
                                        "Travel", "Email", "Music", "Garden",  "Study"};
    for (int i = 0; i < shape.categories; ++i) {
        auto* c = categories.At<TCategory>(categories.Add());
        c->Name = std::string(words[i % 10]) + " " + std::to_string(i);
        c->Comment = "comment of category " + std::to_string(i);
        c->Weight = pick(201) - 100;
    }
    for (int i = 0; i < shape.compounds; ++i) {
        auto* c = compounds.At<TCombined>(compounds.Add());
        c->Name = "Compound " + std::to_string(i);
        for (int m = 0, n = 2 + pick(5); m < n; ++m)
            c->Members.push_back(categories.Get(pick(shape.categories))->Name);
    }
    const double first = DateToSerial(1997, 1, 1);
    for (int d = 0; d < shape.days; ++d) {
        auto* day = days.At<TTimeArray>(days.Add());
        day->Date = first + d;
        if (pick(4) == 0) day->Name = "note " + std::to_string(d);
        // With 20 records per day this gives 17 to 23.
        const int records = shape.recordsPerDay - 3 + pick(7);
        int start = 6 * 60 + pick(120);
        for (int r = 0; r < records; ++r) {
            auto* rec = day->At<TRecord>(day->Add());
            rec->Name = categories.Get(pick(shape.categories))->Name;
            // The clock runs on past 1440 and is wrapped only when stored: 1430 plus 30 minutes
            // gives Stop 20, where the next record starts.
            rec->Start = start % 1440;
            start += 10 + pick(60);
            rec->Stop = start % 1440;
            if (pick(3) == 0) rec->Comment = "detail " + std::to_string(r);
        }
        // Comes after the loop, so that the calculation sees all the day's records.
        if (pick(100) != 0) CalculateDay(*day, categories);
    }
}

} // namespace zorvan
