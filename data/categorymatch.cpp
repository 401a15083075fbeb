/*
 * Asks the table for the typed text first, and only when that finds nothing compares case-folded
 * names in one pass over the items. That pass sorts them into names equal but for case and near
 * ones. A single equal name is the match; otherwise both lists feed the message.
 */
#include "data/categorymatch.h"

#include <algorithm>
#include <vector>

#include "data/encoding.h"

namespace zorvan {

namespace {

// Edits (insertions, deletions, replacements) from a to b, or limit + 1 when
// there are more than limit.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
    // Each edit changes the length by at most one, so a larger difference already exceeds limit.
    const size_t diff = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (diff > limit) return limit + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // row[j] still holds the previous row's value here, and diagonal the one before it.
            // Swapped letters cost two: "wrok" to "work" gives 2.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        // Later rows build on this one and cannot fall below its minimum.
        if (best > limit) return limit + 1;
    }
    return row[b.size()];
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

} // namespace

CategoryMatch MatchCategory(const TArray& categories, const std::string& typed) {
    CategoryMatch match;
    if (categories.IndexOf(typed) >= 0) {
        match.Ok = true;
        match.Name = typed;
        return match;
    }
    const std::string folded = FoldCase(typed);
    std::vector<std::string> alike, near;
    for (const auto& item : categories.Items) {
        const std::string name = FoldCase(item->Name);
        if (name == folded) {
            // A name the table holds twice counts once, so it stays unambiguous.
            if (std::find(alike.begin(), alike.end(), item->Name) == alike.end())
                alike.push_back(item->Name);
        } else if ((!folded.empty() && name.compare(0, folded.size(), folded) == 0) ||
                   // Names of a sensible length only: the distance takes
                   // the product of both lengths.
                   (name.size() <= 64 && folded.size() <= 64 &&
                    EditDistance(folded, name, 2) <= 2)) {
            if (std::find(near.begin(), near.end(), item->Name) == near.end())
                near.push_back(item->Name);
        }
    }
    // With "Work" and "WORK" in the table, "work" fits both and is refused.
    if (alike.size() == 1) {
        match.Ok = true;
        match.Name = alike.front();
        return match;
    }
    std::vector<std::string> suggestions = alike;
    suggestions.insert(suggestions.end(), near.begin(), near.end());
    // Equal names come first, so the cut drops near ones before them.
    if (suggestions.size() > 5) suggestions.resize(5);
    match.Message = "no category " + Quoted(typed);
    for (size_t i = 0; i < suggestions.size(); ++i) {
        // Three names read: "A", "B" or "C".
        match.Message += i == 0 ? "; did you mean " : i + 1 == suggestions.size() ? " or " : ", ";
        match.Message += Quoted(suggestions[i]);
    }
    if (!suggestions.empty()) match.Message += "?";
    return match;
}

} // namespace zorvan
