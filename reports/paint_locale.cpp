#include "reports/paint_locale.h"

#include <QLocale>

namespace zorvan {

DayNames LocaleDayNames() {
    QLocale locale = QLocale::system();
    DayNames names;
    for (int i = 0; i < 7; ++i) {
        // Qt counts Monday as 1 and Sunday as 7.
        names[static_cast<size_t>(i)] =
            locale.dayName(i == 0 ? 7 : i, QLocale::ShortFormat).toStdString();
    }
    return names;
}

} // namespace zorvan
