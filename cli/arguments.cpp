#include "cli/arguments.h"

#include "data/textforms.h"

namespace zorvan {

int YearOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local.tm_year + 1900;
}

std::optional<double> ReadTypedDate(const std::string& text, int currentYear) {
    if (std::optional<double> iso = ReadIsoDate(text)) return iso;
    return ReadDate(text, currentYear);
}

std::optional<double> DateArgument(const std::string& text, const std::string& what,
                                   int currentYear, std::ostream& err) {
    const std::optional<double> date = ReadTypedDate(text, currentYear);
    if (!date)
        err << "zorvan-cli: '" << text << "' is not a date (dd.mm.yy or YYYY-MM-DD) for " << what
            << "\n";
    return date;
}

std::optional<int32_t> ClockArgument(const std::string& text, const std::string& what,
                                     std::ostream& err) {
    std::optional<int32_t> minute;
    if (text.size() == 4 && text[1] == ':')
        minute = ReadTime("0" + text);
    else if (text.size() == 5)
        minute = ReadTime(text);
    if (!minute) err << "zorvan-cli: '" << text << "' is not a time (HH:MM) for " << what << "\n";
    return minute;
}

} // namespace zorvan
