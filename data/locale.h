#pragma once
// The user's locale as the formatters need it.
#include "data/textforms.h"

namespace zorvan {

// The abbreviated weekday names of the user's locale (LC_TIME from the
// environment), Sunday first; the C locale's names where it has none.
DayNames LocaleDayNames();

} // namespace zorvan
