#pragma once
// The stretches of a day that no record covers and those that several cover:
// shown beside the day before it is closed, and with today so far.
#include <cstdint>
#include <string>
#include <vector>

#include "data/util.h"

namespace zorvan {

struct GapOrOverlap {
    enum class Kind { Gap, Overlap };
    Kind kind = Kind::Gap;
    int32_t from = 0; // minutes from the day's midnight; past 1440 on the next date
    int32_t to = 0;
    // The categories of the records that cover an overlap, in start order.
    std::vector<std::string> categories;
};

// The stretches between the earliest start and the latest end of the day's
// records that no record covers (gaps), and those that two or more cover
// (overlaps, each as long as the cover lasts), in time order. A record that
// lasts no time covers nothing.
std::vector<GapOrOverlap> GapsAndOverlaps(const TTimeArray& day);
// "Gap: 10:00 .. 11:00", "Overlap: 12:00 .. 12:30 Work, Lunch".
std::string GapOrOverlapText(const GapOrOverlap& item);

} // namespace zorvan
