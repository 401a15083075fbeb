#include "data/clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "data/textforms.h"

namespace zorvan {
std::optional<int64_t> UtcOffset(int64_t utcSeconds) {
    const std::time_t moment = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&moment, &local)) return std::nullopt;
    return local.tm_gmtoff;
}

namespace {

// The first moment (UTC seconds) of a local date, counted in days since
// 1970 of the local calendar: its midnight, or where the clocks jump over
// midnight, the moment they jump. hint is an offset likely in effect.
int64_t LocalDateStart(int64_t date, int64_t hint) {
    const int64_t midnight = date * 86400;
    const int64_t first = midnight - hint;
    const int64_t firstOffset = UtcOffset(first).value_or(hint);
    const int64_t second = midnight - firstOffset;
    const int64_t secondOffset = UtcOffset(second).value_or(firstOffset);
    if (secondOffset == firstOffset) return second;
    // The offset changes at midnight itself: the earlier of the two readings
    // that already lies on the date.
    const bool firstOnDate = FloorDiv(first + firstOffset, 86400) >= date;
    const bool secondOnDate = FloorDiv(second + secondOffset, 86400) >= date;
    if (first < second) return firstOnDate ? first : second;
    return secondOnDate ? second : first;
}

// Adds the records of one date's part of an interval: `minutes` real minutes
// from minute `start` of local date `date` (days since 1970). A record that
// ends before it starts counts as running over midnight, so a part longer
// than the rest of the clock's day (the day the clocks go back) still gets
// its minutes; 00:00 to 00:00 would count as no time at all, so a part of a
// whole day or more is cut into halves of a day first.
bool AddPart(int64_t date, int64_t start, int64_t minutes, const PieceSink& sink) {
    const double serial = static_cast<double>(date + kUnixEpochSerial);
    auto add = [&](int64_t from, int64_t length) {
        return sink(serial, static_cast<int32_t>(from),
                    static_cast<int32_t>((from + length) % kMinutesPerDay));
    };
    if (minutes == 0) return add(start, 0);
    constexpr int64_t kHalfDay = kMinutesPerDay / 2;
    for (; minutes >= kMinutesPerDay; minutes -= kHalfDay) {
        if (!add(start, kHalfDay)) return false;
        start = (start + kHalfDay) % kMinutesPerDay;
    }
    return minutes == 0 || add(start, minutes);
}

} // namespace

Parts CutAtMidnights(int64_t from, int64_t minutes, int64_t offset, bool sameOffset,
                     int64_t maxDates, const PieceSink& add) {
    int64_t date = FloorDiv(from, kMinutesPerDay);
    int64_t start = from - date * kMinutesPerDay;
    // Most intervals lie within one date of one offset: no midnight and no
    // clock change to look for.
    if (sameOffset && start + minutes < kMinutesPerDay) {
        return AddPart(date, start, minutes, add) ? Parts::Added : Parts::TooMuchMemory;
    }
    int64_t done = 0;
    for (int64_t dates = 1;; ++dates) {
        if (dates > maxDates) return Parts::TooManyDates;
        int64_t part = minutes - done;
        int64_t next = date + 1;
        if (part > 0) {
            const int64_t boundary = LocalDateStart(date + 1, offset);
            // The real minutes from the interval's start to the next date,
            // rounded as its start is.
            const int64_t untilNext = FloorDiv(boundary + offset + 30, 60) - from;
            part = std::max<int64_t>(1, std::min(part, untilNext - done));
            // A date the clocks jump over entirely gets nothing.
            next = std::max(next, FloorDiv(boundary + UtcOffset(boundary).value_or(offset), 86400));
        }
        if (!AddPart(date, start, part, add)) return Parts::TooMuchMemory;
        done += part;
        if (done >= minutes) return Parts::Added;
        date = next;
        start = 0;
    }
}

LocalMoment LocalMomentOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return {DateToSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            local.tm_hour * 60 + local.tm_min};
}

std::optional<std::time_t> MomentOf(double date, int32_t minute) {
    const std::optional<CivilDate> civil = SerialToDate(date);
    if (!civil) return std::nullopt;
    auto attempt = [&](int isdst) {
        std::tm local{};
        local.tm_year = civil->year - 1900;
        local.tm_mon = civil->month - 1;
        local.tm_mday = civil->day;
        local.tm_hour = minute / 60;
        local.tm_min = minute % 60;
        local.tm_isdst = isdst;
        return std::mktime(&local);
    };
    // Where the clocks go back the minute is shown twice, once in summer
    // time and once in standard time: the first is the one that was meant
    // by a start typed then, as it came first.
    std::optional<std::time_t> best;
    for (int isdst : {0, 1}) {
        const std::time_t moment = attempt(isdst);
        if (moment == static_cast<std::time_t>(-1)) continue;
        const LocalMoment back = LocalMomentOf(moment);
        if (back.date == std::floor(date) && back.minute == minute && (!best || moment < *best))
            best = moment;
    }
    if (best) return best;
    const std::time_t moment = attempt(-1);
    if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
    return moment;
}

double LocalDateSerial(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return DateToSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

namespace {

// Whether path is a regular file that starts as every compiled zone file
// does.
bool IsZoneFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char magic[4] = {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::read(fd, magic, sizeof magic) == 4 && std::string_view(magic, 4) == "TZif";
    ::close(fd);
    return ok;
}

// A reader of the POSIX form of TZ: std offset [dst [offset] [,rule]].
class PosixZone {
  public:
    explicit PosixZone(std::string_view text) : text_(text) {}

    bool Valid() {
        if (!Name() || !Offset(24)) return false;
        if (AtEnd()) return true;
        if (!Name()) return false;
        if (!AtEnd() && Peek() != ',' && !Offset(24)) return false;
        if (AtEnd()) return true; // the C library's default rule
        return Take(',') && Change() && Take(',') && Change() && AtEnd();
    }

  private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    static bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Three letters or more, or anything of letters, digits and signs in
    // angle brackets ("<+0330>").
    bool Name() {
        const size_t from = pos_;
        if (Take('<')) {
            while (!AtEnd() && (Letter(Peek()) || Digit(Peek()) || Peek() == '+' || Peek() == '-'))
                ++pos_;
            return pos_ - from - 1 >= 3 && Take('>');
        }
        while (Letter(Peek()))
            ++pos_;
        return pos_ - from >= 3;
    }
    // A number of one to three digits, at most max.
    bool Number(int max) {
        int value = 0;
        const size_t from = pos_;
        while (Digit(Peek()) && pos_ - from < 3)
            value = value * 10 + (text_[pos_++] - '0');
        return pos_ > from && value <= max && !Digit(Peek());
    }
    // [+-]hh[:mm[:ss]]
    bool Offset(int maxHours) {
        if (!Take('+')) Take('-');
        if (!Number(maxHours)) return false;
        for (int part = 0; part < 2 && Take(':'); ++part)
            if (!Number(59)) return false;
        return true;
    }
    // Jn, n or Mm.w.d, and an optional /time.
    bool Change() {
        bool ok;
        if (Take('J'))
            ok = Number(365);
        else if (Take('M'))
            ok = Number(12) && Take('.') && Number(5) && Take('.') && Number(6);
        else
            ok = Number(365);
        if (ok && Take('/')) ok = Offset(167);
        return ok;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

bool KnownTimeZone(const char* tz, const std::string& zoneDir) {
    if (!tz) return true;
    std::string_view text(tz);
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    if (text.empty()) return true;
    const std::string name(text);
    if (name.front() == '/' ? IsZoneFile(name) : IsZoneFile(zoneDir + "/" + name)) return true;
    return PosixZone(text).Valid();
}

std::string ZoneFolder() {
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

} // namespace zorvan
