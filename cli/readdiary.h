#pragma once
// Telling how reading the diary went, for the commands that show it: a
// damaged diary is shown as far as it could be read, with a warning and a
// status of its own, so that a script can tell a whole diary from a damaged
// one.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/diaryindex.h"

namespace zorvan {

// Returns 0, kExitDamagedDiary for a diary read only in part (the command
// goes on with what could be read, and ends with this status), or 1 when it
// could not be read; tells the last two on err.
int ReadStatus(const std::string& path, const LoadResult& r, std::ostream& err);

// The status of a command over a diary read with status `read`: its own
// failure first, else what the reading found.
int OrDamaged(int status, int read);

// Names the days whose dates no calendar can show (only a damaged diary has
// them), with what becomes of them; returns kExitDamagedDiary when there are
// any, so that a script learns that what was printed is not the whole diary.
int WarnUndated(const std::vector<UndatedDay>& named, uint64_t count, const std::string& fate,
                std::ostream& err);

} // namespace zorvan
