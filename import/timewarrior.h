#pragma once
// Timewarrior's export read into records; its intervals, given in UTC, are
// put on local dates by the clock rules of clock.h.
#include <cstdint>
#include <string_view>

#include "import/batch.h"

namespace zorvan {

// The most local dates one Timewarrior interval may touch: a year, leap day
// included. One that runs longer is a tracker left running, not time spent;
// a stray one from year 1 to 9999 would otherwise become millions of records.
constexpr int64_t kMaxIntervalDays = 366;

// Reads the output of `timew export`: a JSON array of intervals, each an
// object with "start" and optional "end" ("YYYYMMDDTHHMMSSZ", UTC), optional
// "tags" (a list of texts) and "annotation". Times are turned into the local
// clock time of the process's time zone, rounded to the nearest minute; an
// interval that runs past local midnight is cut there, and each part goes to
// its own date. Each interval keeps its real length: where the clocks change
// within it, its records add up to its real minutes and their clock times
// give way (the repeated hour is added to the day, the skipped one taken
// away). An empty tag counts as none. An interval touching more than
// kMaxIntervalDays dates, or records beyond the memory bound of batch.h, are
// refused with the interval's number and line. Records are appended to batch;
// on a refusal batch is left in an unspecified state.
//
// options.map sends an interval to another category: by its tags joined as
// its category would read ("bus commute"), else by any one of its tags. An
// interval whose tags are sent to two different categories is refused, and
// so is one that touches a date outside options.dates.
ImportResult ReadTimewarriorExport(std::string_view json, ImportBatch& batch,
                                   const ReadOptions& options);
// The same with any date and no map.
ImportResult ReadTimewarriorExport(std::string_view json, ImportBatch& batch);

// The category of an interval without tags.
extern const char* const kNoTagsCategory;

} // namespace zorvan
