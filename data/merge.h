#pragma once
// Merging two versions of one diary, so that changes made by two writers
// (the window, zorvan-cli, a sync tool bringing another machine's copy) are
// all kept instead of the later write silently undoing the earlier one.
//
// The merge works table by table. Days are merged date by date and record
// by record; a category or a compound is known by its name (and, among items
// of one name, its order), and is the same on two sides when its stream form
// is byte for byte the same. Every step is a lookup or a sort, so a merge
// takes about n log n steps for n items whatever the diaries hold: a copy
// that comes from outside (a sync tool's conflict copy) cannot make it run
// for hours.
//
// A record is its category, start, end and comment. A merge never makes a
// date hold one record twice: that would be time counted twice in every
// report. Days are matched by what they hold before their order counts: a
// day both sides made alike comes in once, and so does a day the other side
// holds twice.
//
// Three ways (the diary as a writer last read it, the writer's own tables,
// the file as it is now), for each date:
// - days of a date that changed on one side only take that side's days;
// - a date deleted on one side and changed on the other keeps the changed
//   days, and is a conflict;
// - a date changed on both sides is merged record by record: a record
//   removed on one side and kept on the other goes, one added on either side
//   comes in once; two records added on both sides with the same category,
//   start and comment are one running record that two machines stopped, and
//   the later end is kept; two different edits of one record keep both
//   versions. The day's comment is merged the same way, part by part (two
//   versions joined as "one / other").
// Categories and compounds: what changed on one side only takes that side;
// what was added on either side comes in, what both added alike once; what
// was deleted on one side and left unchanged on the other goes; what changed
// on both sides in different ways, or changed on one and deleted on the
// other, is a conflict, the other side's version kept under its name with
// " (conflict)" added.
//
// Two ways (no common ancestor: a conflict copy, zorvan-cli merge): a date
// whose days the other diary holds already stays as it is. Otherwise the
// versions of the date's day (ours and the other's) give way to the one
// that holds every record of them all, a closed one before an open one (an
// older copy's open day beside the diary's closed day of the same records
// goes); when none holds them all, the date becomes one day holding every
// record of both, each once, in time order. Categories and compounds by
// name, a differing one being a conflict.
//
// A day that ends up holding records neither side's day held alone (two
// versions of one record among them) is open and is a conflict, so that the
// overlap shows in the gap and overlap check before the day is calculated
// again. A closed day stays closed only when its records are those of a
// closed version, whose totals it keeps. Days keep ours' order; a date ours
// did not hold takes the place of its date (before the first day of a later
// date); the merged days of a date stand where ours' first day of it was.
#include <optional>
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
    // The dates of the days of the result that ours did not hold as they
    // are: days that came in or changed on the other side, and days made of
    // both; in the order met.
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

// Whether diary holds only what a writer of this program could have written
// into its days: the reason naming the first day that it could not, or
// nothing. A day without a calendar date (NaN, infinite, outside years 1 to
// 9999: see SerialHasDate), a record whose start or end lies outside
// 00:00-23:59 (0 to 1439 minutes), a record without a category. A record of
// a category the table lacks is allowed: the window leaves such records when
// a used category is deleted. A diary brought in from outside (a conflict
// copy, zorvan-cli merge) is taken only when this finds nothing.
std::optional<std::string> UnwritableDay(const Diary& diary);

// "day 01.12.26 Tue"-free plain forms for messages and the CLI:
// "day 2026-12-01", "category Work", "compound Body" (names decoded as the
// windows show them).
std::string ConflictText(const MergeConflict& conflict);

// The name a conflicting category or compound of the other side is kept
// under: name + " (conflict)", or " (conflict 2)" and on when that is taken.
std::string ConflictName(const std::string& name, const std::vector<std::string>& taken);

} // namespace zorvan
