/*
 * Turns typed dates and times into serials, spans, moments and minutes. The Read functions return
 * an empty result silently, while the Argument functions build on such readers and also tell the
 * user on err what was expected. Words, two-digit years and times without a date are read relative
 * to the now that the caller passes.
 */
#include "cli/arguments.h"

#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

// tm_year counts from 1900, so 2024 is held as 124.
int YearOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local.tm_year + 1900;
}

// The ISO form is tried first; currentYear matters only to the second reader.
std::optional<double> ReadTypedDate(const std::string& text, int currentYear) {
    if (std::optional<double> iso = ReadIsoDate(text)) return iso;
    return ReadDate(text, currentYear);
}

std::optional<DateSpan> ReadTypedDates(const std::string& text, std::time_t now,
                                        int firstWeekday) {
    // Words go before dates. A single date becomes a span whose first and last day are the same,
    // so callers need not tell the two apart.
    if (const std::optional<DateSpan> word =
            ReadDateWord(text, LocalDateSerial(now), firstWeekday))
        return word;
    if (const std::optional<double> date = ReadTypedDate(text, YearOf(now)))
        return DateSpan{*date, *date};
    return std::nullopt;
}

std::optional<double> DateArgument(const std::string& text, const std::string& what,
                                   std::time_t now, std::ostream& err, bool last) {
    // The week of an option's word starts on Monday, as the reports
    // window's list does unless told otherwise.
    const std::optional<DateSpan> dates = ReadTypedDates(text, now, 1);
    if (!dates) {
        err << "zorvan-cli: '" << text << "' is not a date (dd.mm.yy or YYYY-MM-DD) for " << what
            << "\n";
        return std::nullopt;
    }
    return last ? dates->last : dates->first;
}

std::optional<std::time_t> MomentArgument(const std::string& text, const std::string& what,
                                          std::time_t now, std::ostream& err) {
    const LocalMoment clock = LocalMomentOf(now);
    const std::optional<TypedMoment> typed = ReadMomentText(text, clock.date);
    if (!typed) {
        err << "zorvan-cli: '" << text
            << "' is not a time (HH:MM, yesterday HH:MM or YYYY-MM-DD HH:MM) for " << what << "\n";
        return std::nullopt;
    }
    // "stop --at 23:00" the next morning meant last night, not tonight:
    // taken as typed, it would book the hours until tonight.
    if (IsLater(*typed, {clock.date, clock.minute})) {
        err << "zorvan-cli: " << what << " " << text << " is later than now ("
            << IsoDate(clock.date) << " " << ClockText(clock.minute)
            << "); a time that has not come cannot be booked";
        // The hint is given only for a time later today: at 09:00, "23:00" suggests "yesterday
        // 23:00". For a later date, yesterday would not be what was typed.
        if (typed->date == clock.date) err << " (\"yesterday " << ClockText(typed->minute) << "\"?)";
        err << "\n";
        return std::nullopt;
    }
    // Can still be empty for a minute the clock skips; that is told here and the empty result
    // returned.
    const std::optional<std::time_t> moment = MomentOf(typed->date, typed->minute);
    if (!moment) err << "zorvan-cli: the local clock has no time " << text << " for " << what << "\n";
    return moment;
}

std::optional<int32_t> ClockArgument(const std::string& text, const std::string& what,
                                     std::ostream& err) {
    // Stays empty unless the length fits: "9:12" is read as "09:12", "09:12" as it stands, and
    // "912" is refused without being read.
    std::optional<int32_t> minute;
    if (text.size() == 4 && text[1] == ':')
        minute = ReadTime("0" + text);
    else if (text.size() == 5)
        minute = ReadTime(text);
    if (!minute) err << "zorvan-cli: '" << text << "' is not a time (HH:MM) for " << what << "\n";
    return minute;
}

} // namespace zorvan
