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

// 0 -> "00:00", 75 -> "01:15", 6000 -> "100:00"; hours are not limited.
std::string MinutesToText(int32_t minutes);
// "07:05" and "7:5" -> 425, "1:75" -> 135. Throws EConvertError.
int32_t TextToMinutes(const std::string& text);

} // namespace zorvan
