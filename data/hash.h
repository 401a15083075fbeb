#pragma once
// A fast hash of a few bytes to a few hundred kilobytes, for hash tables of
// names and for telling a damaged cache from a whole one. Not for anything
// an attacker chooses to collide.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zorvan {

// Eight bytes at a time, mixed by multiplication; every byte counts.
inline uint64_t HashBytes(std::string_view bytes) {
    const char* data = bytes.data();
    const size_t size = bytes.size();
    uint64_t hash = size * 0x9E3779B97F4A7C15ull;
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, data + at, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    if (at < size) {
        uint64_t word = 0;
        std::memcpy(&word, data + at, size - at);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    hash *= 0x94D049BB133111EBull;
    return hash ^ (hash >> 32);
}

} // namespace zorvan
