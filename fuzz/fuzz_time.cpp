// Any text as a typed time of day: 0 to 1439 or nothing, and the clock text
// of a time reads back to it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/textforms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> minutes = zorvan::ReadTime(text);
    if (minutes) {
        if (*minutes < 0 || *minutes > 1439) std::abort();
        const std::string clock = zorvan::ClockText(*minutes);
        if (clock.size() != 5 || zorvan::ReadTime(clock) != minutes) std::abort();
    }
    return 0;
}
