#pragma once
// Hours-and-minutes text of the reports, and its reading back.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zorvan {

// A text that is not a number, raised by the text-to-integer conversions.
// what() is "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// 0 -> "00:00", 75 -> "01:15", 6000 -> "100:00"; hours are not limited. A
// negative count (only a damaged file gives one) has its sign before the
// whole: -65 -> "-01:05".
std::string MinutesToText(int64_t minutes);
// "07:05" and "7:5" -> 425, "1:75" -> 135; a sign before the hours is the
// sign of the whole: "-01:05" -> -65. Reads back every MinutesToText. Throws
// EConvertError, also for a count beyond 64 bits.
int64_t TextToMinutes(const std::string& text);

} // namespace zorvan
