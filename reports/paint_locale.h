#pragma once
// The user's locale as the core's formatters need it.
#include "data/textforms.h"

namespace zorvan {

// The locale's abbreviated weekday names, Sunday first.
DayNames LocaleDayNames();

} // namespace zorvan
