/*
 * Builds the range of plausible record dates around today, and words the refusals for a date
 * outside it or for records that outgrow their memory budget.
 */
#include "import/batch.h"

#include <optional>

#include "data/textforms.h"

namespace zorvan {

std::string DateRange::Refusal(double serial) const {
    if (any || (serial >= first && serial <= last)) return "";
    // Past the check above, a serial not before first lies after last; the wording about a year
    // fits ranges made by LikelyDates.
    const std::string bound = serial < first
                                  ? "before " + IsoDate(first)
                                  : "more than a year after today (" + IsoDate(last) + ")";
    return "the date " + IsoDate(serial) + " lies " + bound + "; is its year mistyped?";
}

DateRange LikelyDates(double today) {
    DateRange range;
    range.any = false;
    range.first = DateToSerial(1900, 1, 1);
    const std::optional<CivilDate> date = SerialToDate(today);
    if (!date) {
        range.last = today + 366;
        return range;
    }
    // The year after a leap year has no 29 February: 2028-02-29 gives 2029-02-28.
    const int day = date->month == 2 && date->day == 29 ? 28 : date->day;
    range.last = DateToSerial(date->year + 1, date->month, day);
    return range;
}
namespace import_detail {

std::string SizeText(uint64_t bytes) {
    if (bytes < (uint64_t{1} << 20)) return std::to_string(bytes) + " bytes";
    // The shift rounds down, so 2.5 MiB reads "2 MiB".
    return std::to_string(bytes >> 20) + " MiB";
}

// A source of 1 MiB gives 4 + 64, "68 MiB".
std::string Records::Refusal() const {
    return "the records would take more than " + SizeText(budget_) +
           " of memory, the most an import of this source may take (" +
           std::to_string(kRecordBytesPerSourceByte) + " bytes for each byte of it, and " +
           SizeText(kRecordSlackBytes) + ")";
}

} // namespace import_detail
} // namespace zorvan
