// Any three diaries as the common ancestor, one writer's tables and the file
// another writer left, and any diary as a conflict copy brought in: the merge
// never crashes or hangs, never loses a record that either side made, never
// makes one up, never makes a date hold a record more often than a side
// held it there, the merged diary reads back whole, and a copy merged twice
// brings nothing the second time.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "data/datafile.h"
#include "data/merge.h"
#include "data/textforms.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The calendar day of a date as the merge and the reports see it: a
// serial's fraction and the sign of zero are no part of it; a date no
// calendar shows is known by its bits.
std::string DayOf(double date) {
    if (std::isfinite(date)) date = std::trunc(date) + 0.0;
    char bits[sizeof date];
    std::memcpy(bits, &date, sizeof date);
    return std::string(bits, sizeof bits);
}

std::string RecordOf(const zorvan::TRecord& record, bool withStop = true) {
    return record.Name + '\x01' + record.Comment + '\x01' + std::to_string(record.Start) +
           (withStop ? '\x01' + std::to_string(record.Stop) : std::string());
}

// How often each date holds each record.
using Held = std::map<std::pair<std::string, std::string>, int>;

Held HeldBy(const zorvan::Diary& diary, bool withStop = true) {
    Held held;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<zorvan::TTimeArray>(i);
        for (int32_t r = 0; r < day->Count(); ++r)
            ++held[{DayOf(day->Date), RecordOf(*day->At<zorvan::TRecord>(r), withStop)}];
    }
    return held;
}

int Count(const Held& held, const Held::key_type& key) {
    const auto found = held.find(key);
    return found == held.end() ? 0 : found->second;
}

// No record made up, none held more often than a side held it on its date.
void CheckMadeOf(const Held& merged, const Held& mine, const Held& other) {
    for (const auto& [key, times] : merged)
        Check(times <= std::max(Count(mine, key), Count(other, key)));
}

bool AllDated(const zorvan::Diary& diary) {
    for (int32_t i = 0; i < diary.days.Count(); ++i)
        if (!zorvan::SerialHasDate(diary.days.At<zorvan::TTimeArray>(i)->Date)) return false;
    return true;
}

// The diary's stream form reads back whole, into the same stream form.
void CheckReadsBack(const zorvan::Diary& diary) {
    const std::string bytes = zorvan::SaveTablesToBytes(diary);
    zorvan::Diary again;
    Check(zorvan::LoadTablesFromBytes(bytes.data(), bytes.size(), again).Status ==
          zorvan::LoadStatus::Complete);
    Check(zorvan::SaveTablesToBytes(again) == bytes);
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
    const Held was = HeldBy(base), mine = HeldBy(ours), other = HeldBy(theirs),
               merged = HeldBy(result);
    CheckMadeOf(merged, mine, other);
    // A record added on either side is in its date, or the same running
    // record with another end is (two machines stopped it; the later end is
    // kept).
    const Held running = HeldBy(result, false);
    for (const Held* side : {&mine, &other}) {
        for (const auto& [key, times] : *side) {
            if (Count(was, key) > 0 || Count(merged, key) > 0) continue;
            const std::string start = key.second.substr(0, key.second.rfind('\x01'));
            Check(Count(running, {key.first, start}) > 0);
        }
    }
    CheckReadsBack(result);
    if (AllDated(base) && AllDated(ours) && AllDated(theirs)) Check(AllDated(result));

    // A conflict copy brought in: every record of both is in its date, none
    // is made up or held more often than a side held it there, and bringing
    // the copy again changes nothing.
    const bool oursDated = AllDated(ours);
    const zorvan::MergeReport into = zorvan::MergeDiaryInto(ours, theirs);
    const Held both = HeldBy(ours);
    CheckMadeOf(both, mine, other);
    for (const Held* side : {&mine, &other})
        for (const auto& [key, times] : *side)
            Check(Count(both, key) > 0);
    for (const zorvan::MergeConflict& conflict : into.conflicts)
        Check(conflict.part != zorvan::MergeConflict::Part::Day || !into.daysIn.empty());
    CheckReadsBack(ours);
    // A copy that the command takes (every day dated, every record inside
    // its day) into a diary that reads without a warning gives one that
    // reads without a warning too.
    if (!zorvan::UnwritableDay(theirs) && oursDated) Check(AllDated(ours));
    const std::string once = zorvan::SaveTablesToBytes(ours);
    const zorvan::MergeReport again = zorvan::MergeDiaryInto(ours, theirs);
    Check(again.daysIn.empty() && !again.changed);
    Check(zorvan::SaveTablesToBytes(ours) == once);
    return 0;
}
