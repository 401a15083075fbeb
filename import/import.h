#pragma once
// Bringing a history kept elsewhere into the diary: Timewarrior's export and
// a spreadsheet's CSV are read into plain records, which are then added to the
// tables as new open days. The records of a diary are written out in the same
// CSV form, so that one diary's records can be carried into another.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datafile.h"
#include "import/batch.h"
#include "import/source.h"
#include "import/clock.h"
#include "import/timewarrior.h"
#include "import/csv.h"
#include "import/apply.h"

namespace zorvan {

} // namespace zorvan
