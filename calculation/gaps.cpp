/*
 * Turns the day's records into half-open minute intervals and sweeps over the points where the
 * number of covering records changes. Stretches covered by exactly one record are dropped; the
 * others become gaps or overlaps, and a second pass over the same intervals names the categories
 * of each overlap. Nothing before the first start or after the last end is reported.
 */
#include "calculation/gaps.h"

#include <algorithm>
#include <utility>

#include "calculation/calculate.h"
#include "data/textforms.h"

namespace zorvan {

std::vector<GapOrOverlap> GapsAndOverlaps(const TTimeArray& day) {
    struct Span {
        int64_t from, to;
        const std::string* category;
    };
    std::vector<Span> spans;
    for (int32_t i = 0; i < day.Count(); ++i) {
        const auto* record = day.At<TRecord>(i);
        const int32_t duration = RecordDuration(record->Start, record->Stop);
        // Left in, a lone record of no length would stretch the swept range and produce a gap
        // reaching to it.
        if (duration <= 0) continue;
        // 23:00 to 01:00 becomes 1380 to 1500, so a record over midnight stays one interval.
        spans.push_back({record->Start, int64_t{record->Start} + duration, &record->Name});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.from < b.from; });
    // Where the cover changes: +1 at each start, -1 at each end.
    std::vector<std::pair<int64_t, int>> changes;
    for (const Span& s : spans) {
        changes.push_back({s.from, +1});
        changes.push_back({s.to, -1});
    }
    std::sort(changes.begin(), changes.end());
    std::vector<GapOrOverlap> found;
    int cover = 0;
    for (size_t i = 0; i < changes.size();) {
        const int64_t at = changes[i].first;
        // All changes at one minute count together, so records 600 to 660 and 660 to 720 meet
        // without a gap or overlap.
        for (; i < changes.size() && changes[i].first == at; ++i)
            cover += changes[i].second;
        if (i == changes.size()) break;
        const int64_t next = changes[i].first;
        if (cover == 1) continue;
        const auto kind = cover == 0 ? GapOrOverlap::Kind::Gap : GapOrOverlap::Kind::Overlap;
        // A stretch that goes on from the last one of its kind joins it.
        if (!found.empty() && found.back().kind == kind && found.back().to == at)
            found.back().to = static_cast<int32_t>(next);
        else
            found.push_back({kind, static_cast<int32_t>(at), static_cast<int32_t>(next), {}});
    }
    for (GapOrOverlap& item : found) {
        if (item.kind != GapOrOverlap::Kind::Overlap) continue;
        // Touching ends do not count. Two records of the same category list its name twice.
        for (const Span& s : spans)
            if (s.from < item.to && s.to > item.from) item.categories.push_back(*s.category);
    }
    return found;
}

std::string GapOrOverlapText(const GapOrOverlap& item) {
    // The second modulo brings negative minutes into 0 to 1439; 1500 becomes 60.
    const auto clock = [](int32_t minutes) { return ClockText(((minutes % 1440) + 1440) % 1440); };
    std::string text = item.kind == GapOrOverlap::Kind::Gap ? "Gap: " : "Overlap: ";
    text += clock(item.from) + " .. " + clock(item.to);
    for (size_t i = 0; i < item.categories.size(); ++i)
        text += (i == 0 ? " " : ", ") + item.categories[i];
    return text;
}

} // namespace zorvan
