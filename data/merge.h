#pragma once
// Merging two versions of one diary, so that changes made by two writers
// (the window, zorvan-cli, a sync tool bringing another machine's copy) are
// all kept instead of the later write silently undoing the earlier one.
//
// The merge works table by table and item by item. A day is known by its
// date and, among the days of one date, by what it holds, else by its order
// (a day of the common ancestor is the side's day that is byte for byte the
// same, else the next one of its date left over: changed in place); a
// category or a compound by its name (and, among items of one name, its
// order). An item is the same on two sides when its stream form is byte for
// byte the same. Every step is a lookup or a sort, so a merge takes about
// n log n steps for n items whatever the diaries hold: a copy that comes from
// outside (a sync tool's conflict copy) cannot make it run for hours.
//
// Three ways (the diary as a writer last read it, the writer's own tables,
// the file as it is now):
// - what changed on one side only takes that side;
// - what was added on either side comes in; what both added alike, once;
// - what was deleted on one side and left unchanged on the other goes;
// - what was changed on both sides in different ways is a conflict: both
//   versions are kept, the other side's day as a second day of that date,
//   the other side's category or compound under its name with " (conflict)"
//   added; so is what was changed on one side and deleted on the other (the
//   changed version stays).
// Days keep "ours" order; days that came in take the place of their date
// (before the first day of a later date). Days that both sides added on one
// date are that date's new days: alike, they are one day; different, a
// conflict.
//
// Two ways (no common ancestor, zorvan-cli merge): days only in the other
// diary come in, a day identical to one of ours is kept once, and different
// days of one date are both kept and reported as a conflict; categories and
// compounds by name, a differing one being a conflict.
#include <string>
#include <vector>

#include "data/datafile.h"

namespace zorvan {

struct MergeConflict {
    enum class Part { Day, Category, Compound };
    Part part = Part::Day;
    double date = 0.0; // for a day
    std::string name;  // for a category or a compound, as stored
};

struct MergeReport {
    // The dates of the days that came in from the other side, second days of
    // conflicts included, in the order they came.
    std::vector<double> daysIn;
    std::vector<MergeConflict> conflicts;
    // True when the result differs from "ours".
    bool changed = false;
};

// Three-way merge: result becomes ours with theirs' changes since base.
// result may be ours itself.
MergeReport MergeDiaries(const Diary& base, const Diary& ours, const Diary& theirs, Diary& result);

// Two-way merge of other into diary (no common ancestor).
MergeReport MergeDiaryInto(Diary& diary, const Diary& other);

// "day 01.12.26 Tue"-free plain forms for messages and the CLI:
// "day 2026-12-01", "category Work", "compound Body" (names decoded as the
// windows show them).
std::string ConflictText(const MergeConflict& conflict);

// The name a conflicting category or compound of the other side is kept
// under: name + " (conflict)", or " (conflict 2)" and on when that is taken.
std::string ConflictName(const std::string& name, const std::vector<std::string>& taken);

} // namespace zorvan
