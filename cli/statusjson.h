#pragma once
// status --format json: the running record, today so far and this week
// against the goals as one object, for status bars and scripts.
#include <ctime>
#include <optional>
#include <ostream>

#include "data/datafile.h"
#include "goals/goals.h"
#include "track/running.h"
#include "track/track.h"

namespace zorvan {

void PrintStatusJson(const Diary& tables, const std::optional<RunningRecord>& running,
                     const TodaySoFar& today, const Goals& goals, std::time_t now,
                     std::ostream& out);

} // namespace zorvan
