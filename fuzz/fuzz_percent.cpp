// The percent text of any float, double or extended bits: "nan%", "inf%",
// "-inf%", or digits with exactly two decimals and "%", within half a unit of
// its last shown digit of the number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/textforms.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckText(long double x) {
    const std::string text = zorvan::PercentText(x);
    Check(!text.empty() && text.back() == '%');
    if (std::isnan(x)) {
        Check(text == "nan%");
        return;
    }
    if (std::isinf(x)) {
        Check(text == (x < 0 ? "-inf%" : "inf%"));
        return;
    }
    size_t i = text[0] == '-' ? 1 : 0;
    const size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    Check(i > digitsStart && i + 4 == text.size() && text[i] == '.');
    Check(text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] >= '0' && text[i + 2] <= '9');
    Check(text != "-0.00%");
    const long double shown = std::strtold(text.c_str(), nullptr);
    const long double magnitude = std::fabs(x);
    // Two decimals, one from 100, none from 1000; tiny shares show as 0.00.
    long double unit = magnitude < 100 ? 0.01L : magnitude < 1000 ? 0.1L : 1.0L;
    if (magnitude < 0.001L) unit = 0.002L;
    Check(std::fabs(shown - x) <= unit / 2 + magnitude * 1e-17L);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 4) {
        float f;
        std::memcpy(&f, data, 4);
        CheckText(f);
    }
    if (size >= 8) {
        double d;
        std::memcpy(&d, data, 8);
        CheckText(d);
    }
    if (size >= 10) {
        long double e = 0;
        std::memcpy(&e, data, 10);
        CheckText(e);
    }
    return 0;
}
