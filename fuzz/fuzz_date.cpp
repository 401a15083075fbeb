// Any text as a typed date: the reader never crashes, and a date it accepts
// is a calendar date that its own text reads back to.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/textforms.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int currentYear : {1970, 2026, 2099}) {
        const std::optional<double> serial = zorvan::ReadDate(text, currentYear);
        if (!serial) continue;
        Check(std::isfinite(*serial) && *serial == std::trunc(*serial));
        const std::string shown = zorvan::FormatDate(*serial);
        Check(shown.size() == 8);
        const std::optional<zorvan::CivilDate> date = zorvan::SerialToDate(*serial);
        if (!date) {
            Check(shown == zorvan::kInvalidDateText);
            continue;
        }
        Check(zorvan::DateToSerial(date->year, date->month, date->day) == *serial);
        Check(zorvan::DayOfWeek(*serial) >= 0 && zorvan::DayOfWeek(*serial) < 7);
        // Two-digit years read back within the hundred years around currentYear.
        if (date->year >= currentYear - 50 && date->year <= currentYear + 49)
            Check(zorvan::ReadDate(shown, currentYear) == serial);
        zorvan::FormatDateDay(*serial, zorvan::DefaultDayNames());
        zorvan::FormatDayMonth(*serial, zorvan::DefaultDayNames());
    }
    return 0;
}
