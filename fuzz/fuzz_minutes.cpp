// Any text as report minutes ("hh:mm"): a number or a conversion error,
// nothing else; and the minutes text of any count reads back to it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/timetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const int64_t minutes = zorvan::TextToMinutes(text);
        if (zorvan::TextToMinutes(zorvan::MinutesToText(minutes)) != minutes) std::abort();
    } catch (const zorvan::EConvertError& e) {
        // The message quotes the text; a zero byte in it ends the message early.
        if (text.find('\0') == std::string::npos &&
            std::strstr(e.what(), "is not a valid integer value") == nullptr)
            std::abort();
    }
    if (size >= 4) {
        int32_t minutes;
        std::memcpy(&minutes, data, 4);
        const std::string shown = zorvan::MinutesToText(minutes);
        if (zorvan::TextToMinutes(shown) != minutes) std::abort();
    }
    return 0;
}
