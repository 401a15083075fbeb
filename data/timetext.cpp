#include "data/timetext.h"

#include <limits>
#include <string_view>

#include "data/textforms.h"

namespace zorvan {

std::string MinutesToText(int64_t minutes) {
    const uint64_t m =
        minutes < 0 ? 0 - static_cast<uint64_t>(minutes) : static_cast<uint64_t>(minutes);
    std::string text = std::to_string(m / 60);
    if (text.size() < 2) text.insert(0, 1, '0');
    text += m % 60 < 10 ? ":0" : ":";
    text += std::to_string(m % 60);
    return minutes < 0 ? "-" + text : text;
}

namespace {

int32_t ConvertPart(std::string_view part) {
    const std::optional<int32_t> value = TextToInt(part);
    if (!value) {
        throw EConvertError(InvalidIntegerMessage(part));
    }
    return *value;
}

// The hours part: optional leading blanks, an optional sign, decimal digits,
// as TextToInt reads them, but wide enough for every 64-bit count of minutes.
// Returns the magnitude; negative tells the sign.
__int128 ConvertHours(std::string_view part, bool& negative) {
    size_t i = 0;
    while (i < part.size() && part[i] == ' ')
        ++i;
    negative = i < part.size() && part[i] == '-';
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) ++i;
    if (i == part.size()) throw EConvertError(InvalidIntegerMessage(part));
    __int128 hours = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') throw EConvertError(InvalidIntegerMessage(part));
        hours = hours * 10 + (part[i] - '0');
        // Beyond any 64-bit count of minutes.
        if (hours > (__int128(1) << 64)) throw EConvertError(InvalidIntegerMessage(part));
    }
    return hours;
}

} // namespace

int64_t TextToMinutes(const std::string& text) {
    const std::string_view whole = text;
    const size_t colon = whole.find(':');
    // Without a colon there are no hours before it: the empty hours part is
    // what gets reported.
    const std::string_view hoursPart =
        colon == std::string_view::npos ? std::string_view() : whole.substr(0, colon);
    bool negative = false;
    const __int128 hours = ConvertHours(hoursPart, negative);
    const int32_t minutes = ConvertPart(whole.substr(colon + 1, 255));
    // No range check on purpose ("1:75" is 135).
    __int128 total = hours * 60 + minutes;
    if (negative) total = -total;
    if (total < std::numeric_limits<int64_t>::min() || total > std::numeric_limits<int64_t>::max())
        throw EConvertError(InvalidIntegerMessage(hoursPart));
    return static_cast<int64_t>(total);
}

} // namespace zorvan
