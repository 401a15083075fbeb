#include "data/locale.h"

#include <locale.h>
#include <time.h>

namespace zorvan {

DayNames LocaleDayNames() {
    DayNames names = DefaultDayNames();
    locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return names;
    // strftime_l's %a reads the names from the locale it is given, and leaves
    // the thread's own locale (C, for the number texts) as it is.
    for (size_t i = 0; i < 7; ++i) {
        struct tm day = {};
        day.tm_wday = static_cast<int>(i);
        char name[64];
        if (::strftime_l(name, sizeof name, "%a", &day, loc) > 0) names[i] = name;
    }
    ::freelocale(loc);
    return names;
}

} // namespace zorvan
