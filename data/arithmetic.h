#pragma once
// The integer and float steps that the day calculation and the reports share,
// so that both compute every figure bit for bit alike.
#include <cstdint>

namespace zorvan {

// Minutes and weights are int32 in the data file, which a damaged file can fill
// with anything; these wrap like the 32-bit machine arithmetic the figures
// were always computed with, instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// value + minutes × weight, rounded once to float. The running sum lives in a
// float field, so every step rounds; the sum itself is formed in extended
// precision, which holds it exactly (the float is always a whole number here).
inline float AddProduct(float value, int32_t minutes, int32_t weight) {
    return static_cast<float>(static_cast<long double>(value) + WrapMul(minutes, weight));
}

// The weighted mean: the sum of products divided by the minutes in extended
// precision and rounded to float. Callers guard against a zero total. The
// reports' sums of minutes are 64-bit; a day's are 32-bit, and exact either way.
inline float DivideValue(float sum, int64_t minutes) {
    return static_cast<float>(static_cast<long double>(sum) / minutes);
}

} // namespace zorvan
