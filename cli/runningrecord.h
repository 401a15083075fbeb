#pragma once
// What start, stop and status share: the running record read, the moment of
// --at, and what a stopped record says.
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "track/running.h"
#include "track/track.h"

namespace zorvan {

// The running record of the diary at path: 0 with it (or none) in record,
// or 1 when its file cannot be read (told on err).
int ReadRunningRecord(const std::string& path, std::optional<RunningRecord>& record,
                      std::ostream& err);

// The moment of --at today, or now; nullopt for a time that is none (told on
// err).
std::optional<std::time_t> AtOrNow(const std::optional<std::string>& at, std::time_t now,
                                   std::ostream& err);

// "Work 09:12 .. 10:35 (1:23) into 2026-12-16"
std::string StoppedText(const RunningRecord& running, const Stopped& stopped);

} // namespace zorvan
