// Any three diaries as the common ancestor, one writer's tables and the file
// another writer left, and any diary as a conflict copy brought in: the merge
// never crashes or hangs, never loses a day that either side made, never
// makes up a day, and a copy merged twice brings nothing the second time.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "data/datafile.h"
#include "data/merge.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::multiset<std::string> Days(const zorvan::Diary& diary) {
    std::multiset<std::string> days;
    for (int32_t i = 0; i < diary.days.Count(); ++i)
        days.insert(zorvan::StreamForm(*diary.days.Get(i)));
    return days;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes cut the rest into the three diaries.
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    size -= 2;
    const size_t a = size ? data[0] % (size + 1) : 0;
    const size_t b = a + (size - a ? data[1] % (size - a + 1) : 0);
    zorvan::Diary base, ours, theirs;
    zorvan::LoadTablesFromBytes(bytes, a, base);
    zorvan::LoadTablesFromBytes(bytes + a, b - a, ours);
    zorvan::LoadTablesFromBytes(bytes + b, size - b, theirs);

    zorvan::Diary result;
    zorvan::MergeDiaries(base, ours, theirs, result);
    const auto was = Days(base), mine = Days(ours), other = Days(theirs), merged = Days(result);
    for (const auto* side : {&mine, &other})
        for (const std::string& day : *side)
            if (!was.count(day)) Check(merged.count(day) > 0); // made on that side: kept
    for (const std::string& day : merged)
        Check(mine.count(day) || other.count(day)); // nothing made up

    // A conflict copy brought in: ours stays whole, the copy's days all come
    // in or were there, and bringing it again changes nothing.
    zorvan::MergeDiaryInto(ours, theirs);
    const auto into = Days(ours);
    for (const std::string& day : mine)
        Check(into.count(day) >= mine.count(day));
    for (const std::string& day : other)
        Check(into.count(day) > 0);
    const std::string once = zorvan::SaveTablesToBytes(ours);
    const zorvan::MergeReport again = zorvan::MergeDiaryInto(ours, theirs);
    Check(again.daysIn.empty() && !again.changed);
    Check(zorvan::SaveTablesToBytes(ours) == once);
    return 0;
}
