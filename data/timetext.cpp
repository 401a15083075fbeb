#include "data/timetext.h"

#include <string_view>

#include "data/textforms.h"

namespace zorvan {

std::string MinutesToText(int32_t minutes) {
    // Truncating division: every part of the text keeps the sign of the count.
    const int64_t m = minutes;
    std::string text = std::to_string(m % 60);
    if (text.size() < 2) {
        text.insert(0, 1, '0');
    }
    text = std::to_string(m / 60) + ":" + text;
    if (text.size() < 5) {
        text.insert(0, 1, '0');
    }
    return text;
}

namespace {

int32_t ConvertPart(std::string_view part) {
    const std::optional<int32_t> value = TextToInt(part);
    if (!value) {
        throw EConvertError(InvalidIntegerMessage(part));
    }
    return *value;
}

} // namespace

int32_t TextToMinutes(const std::string& text) {
    const std::string_view whole = text;
    const size_t colon = whole.find(':');
    // Without a colon there are no hours before it: the empty hours part is
    // what gets reported.
    const std::string_view hoursPart =
        colon == std::string_view::npos ? std::string_view() : whole.substr(0, colon);
    const int32_t hours = ConvertPart(hoursPart);
    const int32_t minutes = ConvertPart(whole.substr(colon + 1, 255));
    // No range check on purpose ("1:75" is 135). Hours beyond what int32
    // minutes can hold wrap around modulo 2^32 instead of overflowing.
    const int64_t total = static_cast<int64_t>(hours) * 60 + minutes;
    return static_cast<int32_t>(static_cast<uint32_t>(total));
}

} // namespace zorvan
