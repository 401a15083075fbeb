#pragma once
// A long, realistic diary for the benchmarks, the same for every run.
#include <cstdint>

#include "data/util.h"

namespace zorvan {

struct DiaryShape {
    int days = 10958; // thirty years
    int recordsPerDay = 20;
    int categories = 40;
    int compounds = 20;
    uint32_t seed = 20261215;
};

// Fills the three (empty) tables: consecutive days from 1 January 1997, each
// with about recordsPerDay records that follow one another through the day;
// every day but about one in a hundred is calculated and closed.
void GenerateDiary(const DiaryShape& shape, TArray& categories, TDays& days, TArray& compounds);

} // namespace zorvan
