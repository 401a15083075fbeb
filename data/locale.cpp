#include "data/locale.h"

#include <langinfo.h>
#include <locale.h>

namespace zorvan {

DayNames LocaleDayNames() {
    DayNames names = DefaultDayNames();
    locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return names;
    static const nl_item items[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    for (size_t i = 0; i < 7; ++i) {
        const char* name = ::nl_langinfo_l(items[i], loc);
        if (name && *name) names[i] = name;
    }
    ::freelocale(loc);
    return names;
}

} // namespace zorvan
