/*
 * Gives the records of a date the numbers @1, @2 and so on, and edits, reopens or continues
 * records by them. The numbers are not stored: NumberRecords works them out from the tables on
 * each call, and an edit can shift them. ApplyRecordEdit finds its target in such a list, builds
 * the new record on a copy, has CheckRecord judge it, and only then changes the tables through the
 * editor and numbers them again for its report. A date may be spread over several days of the
 * table, so a record's place is a day index and a record index.
 */
#include "edit/records.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "calculation/calculate.h"
#include "data/categorymatch.h"
#include "data/textforms.h"
#include "track/track.h"

namespace zorvan {

namespace {

// Rounds down, so 45000.75 gives 45000; a serial without a date gives nothing.
std::optional<int64_t> WholeDate(double serial) {
    if (!SerialHasDate(serial)) return std::nullopt;
    return static_cast<int64_t>(std::floor(serial));
}

// Both sides need a date: two undated serials do not match, so an undated day is found under no
// date.
bool OnDate(const TTimeArray& day, double date) {
    const std::optional<int64_t> a = WholeDate(day.Date), b = WholeDate(date);
    return a && b && *a == *b;
}

// The indexes must fit the tables as they are now; a numbering made before an insert or delete may
// lead to another record.
const TRecord& RecordOf(const TDays& days, const NumberedRecord& n) {
    return *days.At<TTimeArray>(n.day)->At<TRecord>(n.record);
}

int32_t Length(const TRecord& r) {
    return RecordDuration(r.Start, r.Stop);
}

// The minute a record ends, counted from its date's midnight: past 1440
// for one that runs over midnight.
int32_t EndOf(const TRecord& r) {
    // 23:00 .. 01:00 gives 1380 + 120 = 1500.
    return r.Start + Length(r);
}

// Runs over midnight: ends on the next date (an end at 00:00 is the
// date's own midnight).
bool Across(const TRecord& r) {
    // 22:00 .. 00:30 counts, as 30 < 1320; 22:00 .. 00:00 does not.
    return r.Stop < r.Start && r.Stop != 0;
}

// The result points into the list passed in, so it holds only while that list lives unchanged.
const NumberedRecord* Find(const std::vector<NumberedRecord>& numbered, int32_t number) {
    for (const NumberedRecord& n : numbered)
        if (n.number == number) return &n;
    return nullptr;
}

// The reverse of Find, from a place in the tables to its number. 0 means not in the list, since
// numbers start at 1.
int32_t NumberOf(const std::vector<NumberedRecord>& numbered, int32_t day, int32_t record) {
    for (const NumberedRecord& n : numbered)
        if (n.day == day && n.record == record) return n.number;
    return 0;
}

std::string Named(double date, int32_t number, const TRecord& record) {
    return IsoDate(date) + " @" + std::to_string(number) + " " + RecordText(record);
}

std::string NoRecord(double date, int32_t number, size_t count) {
    // An empty date gets its own message, as the range below would read "@1 .. @0".
    if (count == 0) return "there are no records on " + IsoDate(date);
    return "there is no record @" + std::to_string(number) + " on " + IsoDate(date) + " (@1 .. @" +
           std::to_string(count) + ")";
}

std::string Times(const TRecord& r) {
    return ClockText(r.Start) + " .. " + ClockText(r.Stop);
}

} // namespace

// ---- which record is @N ----

std::vector<int32_t> DaysOfDate(const TDays& days, double date) {
    std::vector<int32_t> found;
    for (int32_t d = 0; d < days.Count(); ++d)
        if (OnDate(*days.At<TTimeArray>(d), date)) found.push_back(d);
    return found;
}

std::vector<NumberedRecord> NumberRecords(const TDays& days, double date) {
    std::vector<NumberedRecord> list;
    // The number stays 0 until the order is final; it depends on the whole list, not on the day.
    for (int32_t d : DaysOfDate(days, date)) {
        const auto* day = days.At<TTimeArray>(d);
        for (int32_t k = 0; k < day->Count(); ++k)
            list.push_back({0, d, k});
    }
    // Table order among records that start together: the later one was
    // written later, and counts as the more recent.
    std::stable_sort(list.begin(), list.end(),
                     [&](const NumberedRecord& a, const NumberedRecord& b) {
                         return RecordOf(days, a).Start < RecordOf(days, b).Start;
                     });
    const int32_t count = static_cast<int32_t>(list.size());
    // Counts down from the latest start: of three records, the last in the list gets 3 - 2 = @1
    // and the first gets @3.
    for (int32_t i = 0; i < count; ++i)
        list[i].number = count - i;
    return list;
}

std::optional<int32_t> ReadRecordNumber(const std::string& text) {
    // At most seven digits after the @, so the number cannot pass 9999999 and the sum below cannot
    // overflow.
    if (text.size() < 2 || text.size() > 8 || text[0] != '@') return std::nullopt;
    int32_t number = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    // "@0" names no record; leading zeros are accepted, so "@007" reads as 7.
    if (number < 1) return std::nullopt;
    return number;
}

// ---- records that may not be written ----

std::string RecordText(const TRecord& record) {
    std::string text = record.Name + " " + Times(record) + " (" + HoursText(Length(record)) + ")";
    if (!record.Comment.empty()) text += " - " + record.Comment;
    return text;
}

RecordCheck CheckRecord(const TDays& days, double date, const TRecord& record,
                        const std::vector<NumberedRecord>& ignore) {
    // A length of 0 or an exact duplicate refuses the record; overlaps are only listed, for the
    // caller to judge. Only records filed under this date are compared, not those of the dates
    // beside it.
    RecordCheck check;
    const int32_t length = Length(record);
    if (length == 0) {
        check.Refused = "a record of length 0 (" + Times(record) + ") is never written";
        return check;
    }
    for (const NumberedRecord& n : NumberRecords(days, date)) {
        // Matched by place, not by number, so a caller can leave the number 0, as OverlapsOf does.
        const bool ignored =
            std::any_of(ignore.begin(), ignore.end(), [&](const NumberedRecord& i) {
                return i.day == n.day && i.record == n.record;
            });
        if (ignored) continue;
        const TRecord& other = RecordOf(days, n);
        // All four fields must agree; the same times with another comment are an overlap, not a
        // duplicate.
        if (other.Name == record.Name && other.Start == record.Start && other.Stop == record.Stop &&
            other.Comment == record.Comment) {
            check.Refused = "the record is there already: " + Named(date, n.number, other);
            return check;
        }
        // Records that only touch do not overlap: 09:00 .. 10:00 and 10:00 .. 11:00 fail at 600 <
        // 600. The length is tested because an empty record at 09:30 would otherwise pass both
        // comparisons against 09:00 .. 10:00.
        if (Length(other) > 0 && record.Start < EndOf(other) && other.Start < EndOf(record))
            check.Overlaps.push_back("@" + std::to_string(n.number) + " " + RecordText(other));
    }
    return check;
}

std::vector<std::string> OverlapsOf(const TDays& days, double date, int32_t day, int32_t record) {
    const TRecord& r = *days.At<TTimeArray>(day)->At<TRecord>(record);
    // The record's own place is ignored; otherwise it would be found as its own duplicate, and the
    // check would return before seeing the records after it.
    return CheckRecord(days, date, r, {{0, day, record}}).Overlaps;
}

// Sets these four fields and leaves the rest of into as it was.
void FillRecord(TRecord& into, const DatedRecord& record) {
    into.Name = record.category;
    into.Start = record.start;
    into.Stop = record.stop;
    into.Comment = record.comment;
}

// ---- changes of one date's records ----

EditOutcome ApplyRecordEdit(Diary& diary, DiaryEditor& editor, const RecordEdit& edit) {
    // Each refusal returns with a Message before the first call to the editor, so a refused edit
    // leaves the tables as they were.
    EditOutcome out;
    const TDays& days = diary.days;
    // target and other point into this list, whose places describe the tables before the edit.
    const std::vector<NumberedRecord> numbered = NumberRecords(days, edit.date);
    const NumberedRecord* target = Find(numbered, edit.number);
    if (!target) {
        out.Message = NoRecord(edit.date, edit.number, numbered.size());
        return out;
    }
    const NumberedRecord* other = nullptr;
    if (edit.kind == RecordEdit::Kind::Join) {
        other = Find(numbered, edit.other);
        if (!other) {
            out.Message = NoRecord(edit.date, edit.other, numbered.size());
            return out;
        }
        if (other == target) {
            out.Message = "join needs two records, not @" + std::to_string(edit.number) + " twice";
            return out;
        }
    }
    // A join is tested on both sides, since its records may lie in different days of the date, one
    // closed and one open.
    for (const NumberedRecord* n : {target, other}) {
        if (n && days.At<TTimeArray>(n->day)->Closed) {
            out.Message = "@" + std::to_string(n->number) + " is in a closed day of " +
                          IsoDate(edit.date) + "; " + ReopenHint(edit.date);
            return out;
        }
    }
    // Refers to the record in the table, so the old values can be read only until the editor
    // changes it; the edit is worked out in changed.
    const TRecord& original = RecordOf(days, *target);
    TRecord changed;
    changed.Assign(&original);
    const bool timesChange = edit.kind != RecordEdit::Kind::Comment &&
                             edit.kind != RecordEdit::Kind::Category &&
                             edit.kind != RecordEdit::Kind::Delete;
    // The second half of a split.
    std::optional<TRecord> second;
    switch (edit.kind) {
    case RecordEdit::Kind::Start:
    case RecordEdit::Kind::End: {
        // Given 09:00 .. 10:00, a start of 11:00 leaves Stop 600 < Start 660 and is refused. A
        // record already over midnight may have either end changed, and an end of 00:00 passes
        // because Across does not count it.
        const bool start = edit.kind == RecordEdit::Kind::Start;
        (start ? changed.Start : changed.Stop) = edit.from;
        // A mistyped time must not make a record of nearly a day; one that
        // runs over midnight is asked for with range.
        if (!Across(original) && Across(changed)) {
            out.Message = std::string(start ? "the start " : "the end ") + ClockText(edit.from) +
                          (start ? " is after the end " + ClockText(original.Stop)
                                 : " is before the start " + ClockText(original.Start)) +
                          "; \"range " + ClockText(changed.Start) + " " + ClockText(changed.Stop) +
                          "\" makes it run over midnight";
            return out;
        }
        break;
    }
    case RecordEdit::Kind::Range:
        // With both ends given, running over midnight is taken as meant; a length of 0 is left to
        // CheckRecord.
        changed.Start = edit.from;
        changed.Stop = edit.to;
        break;
    case RecordEdit::Kind::Move:
        changed.Start = edit.from;
        // Keeps the length and wraps at midnight: 60 minutes moved to 23:30 end at (1410 + 60) %
        // 1440 = 30, which is 00:30.
        changed.Stop = (edit.from + Length(original)) % 1440;
        break;
    case RecordEdit::Kind::Split: {
        // Minutes from the record's start to the cut. The remainder can be negative, hence the
        // second wrap: 23:00 .. 01:00 cut at 00:30 gives 30 - 1380 = -1350, then 90, which is
        // within its 120.
        const int32_t into = ((edit.from - original.Start) % 1440 + 1440) % 1440;
        if (into == 0 || into >= Length(original)) {
            out.Message = ClockText(edit.from) + " is not within " +
                          Named(edit.date, target->number, original);
            return out;
        }
        changed.Stop = edit.from;
        second.emplace();
        // Copied from original and not from changed, whose Stop is already the cut; both halves
        // keep the category and comment.
        second->Assign(&original);
        second->Start = edit.from;
        break;
    }
    case RecordEdit::Kind::Join: {
        const TRecord& with = RecordOf(days, *other);
        if (with.Name != original.Name) {
            out.Message = "@" + std::to_string(edit.number) + " is " + original.Name + ", @" +
                          std::to_string(edit.other) + " is " + with.Name +
                          "; only records of one category are joined";
            return out;
        }
        // Of two with the same start, the higher number stands first in the list, because numbers
        // count down. This lets an empty record at 09:00 join 09:00 .. 10:00, whichever of them
        // was named first.
        const bool first = original.Start < with.Start ||
                           (original.Start == with.Start && target->number > other->number);
        const TRecord& early = first ? original : with;
        const TRecord& late = first ? with : original;
        // EndOf counts on past 1440, so 23:00 .. 01:00 ends at 1500 and does not meet a record of
        // the same date that starts at 01:00, minute 60.
        if (EndOf(early) != late.Start) {
            out.Message = Named(edit.date, first ? target->number : other->number, early) +
                          " and " + Named(edit.date, first ? other->number : target->number, late) +
                          " do not meet; only adjacent records are joined";
            return out;
        }
        // The result takes the place of target even when other is the earlier one; other is
        // deleted further down.
        changed.Start = early.Start;
        changed.Stop = late.Stop;
        if (early.Comment == late.Comment || late.Comment.empty())
            changed.Comment = early.Comment;
        else if (early.Comment.empty())
            changed.Comment = late.Comment;
        else
            changed.Comment = early.Comment + "; " + late.Comment;
        break;
    }
    case RecordEdit::Kind::Delete:
        break;
    case RecordEdit::Kind::Comment:
        changed.Comment = edit.text;
        break;
    case RecordEdit::Kind::Category: {
        const CategoryMatch match = MatchCategory(diary.categories, edit.text);
        if (!match.Ok) {
            out.Message = match.Message;
            return out;
        }
        // The name that was matched is stored, not the text as typed.
        changed.Name = match.Name;
        break;
    }
    }

    if (edit.kind == RecordEdit::Kind::Delete) {
        // Described before the delete, while original still refers to the record.
        out.Changed.push_back(Named(edit.date, target->number, original));
        editor.DeleteRecord(target->day, target->record);
        out.Ok = true;
        return out;
    }

    // What the change writes, each checked against the date's other
    // records (a join's two are replaced by one).
    std::vector<NumberedRecord> replaced = {*target};
    // Without these places the check would hold the record's old version against the new one. The
    // halves of a split are not checked against each other; they meet at the cut.
    if (other) replaced.push_back(*other);
    std::vector<const TRecord*> written = {&changed};
    if (second) written.push_back(&*second);
    for (const TRecord* r : written) {
        const RecordCheck check = CheckRecord(days, edit.date, *r, replaced);
        // A record that had no length already may still get a comment.
        const bool lengthKept = !timesChange && Length(original) == 0 && Length(*r) == 0;
        // CheckRecord returns on length 0 before it looks for duplicates, so lengthKept can waive
        // only the refusal of an empty record.
        if (!check.Refused.empty() && !lengthKept) {
            out.Message = check.Refused;
            return out;
        }
    }
    const int32_t day = target->day;
    int32_t index = target->record;
    editor.SetRecord(day, index, changed);
    std::vector<std::pair<int32_t, int32_t>> places = {{day, index}};
    if (second) {
        // Later records of the day move up by one; no place noted earlier is used after this,
        // since only a join has other.
        editor.InsertRecord(day, index + 1, *second);
        places.push_back({day, index + 1});
    }
    if (other) {
        // The place is still right: a join inserts nothing, and SetRecord replaced a record where
        // it stood.
        editor.DeleteRecord(other->day, other->record);
        // Deleting an earlier record of the same day moves the joined one down: from index 4, with
        // other at 2, it goes to 3.
        if (other->day == day && other->record < index) places[0].second = index - 1;
    }
    // Numbered again because a new start, a split or a join shifts the numbers, and the report
    // must give those that are valid from now on.
    const std::vector<NumberedRecord> after = NumberRecords(days, edit.date);
    for (const auto& [d, k] : places) {
        const TRecord& r = *days.At<TTimeArray>(d)->At<TRecord>(k);
        out.Changed.push_back(Named(edit.date, NumberOf(after, d, k), r));
        // Overlaps are named with the numbers the records have now. A
        // change of the comment or category leaves them as they were.
        if (!timesChange) continue;
        for (const std::string& o : OverlapsOf(days, edit.date, d, k))
            out.Warnings.push_back("@" + std::to_string(NumberOf(after, d, k)) + " " + Times(r) +
                                   " " + r.Name + " overlaps " + o);
    }
    out.Ok = true;
    return out;
}

// ---- reopening ----

std::vector<int32_t> ClosedDaysOf(const TDays& days, double date) {
    std::vector<int32_t> closed;
    for (int32_t d : DaysOfDate(days, date))
        if (days.At<TTimeArray>(d)->Closed) closed.push_back(d);
    return closed;
}

std::vector<int32_t> ReopenDate(Diary& diary, DiaryEditor& editor, double date) {
    // Collected before the first ReopenDay, so the indexes hold only as long as reopening moves no
    // day. The same list tells the caller which days were reopened, and is empty when none was
    // closed.
    const std::vector<int32_t> closed = ClosedDaysOf(diary.days, date);
    for (int32_t d : closed)
        editor.ReopenDay(d);
    return closed;
}

std::string ReopenHint(double date) {
    return "reopen it first: Undo of Calculate! in the window, or zorvan-cli reopen " +
           IsoDate(date) + " --yes";
}

// ---- continue ----

ContinueChoice ChooseContinue(const Diary& diary, double today, std::optional<int32_t> number,
                              std::optional<double> date,
                              const std::optional<std::string>& category) {
    // A number decides alone, and category is then not looked at; date counts only together with a
    // number. Without a number, the record of the category that ended last is taken, or, with no
    // category either, the one that ended last among today's and yesterday's.
    ContinueChoice choice;
    const TDays& days = diary.days;
    auto take = [&](const TRecord& r) {
        choice.Ok = true;
        choice.category = r.Name;
        choice.comment = r.Comment;
    };
    if (number) {
        const double on = date.value_or(today);
        const std::vector<NumberedRecord> numbered = NumberRecords(days, on);
        const NumberedRecord* found = Find(numbered, *number);
        if (!found) {
            choice.Message = NoRecord(on, *number, numbered.size());
            return choice;
        }
        take(RecordOf(days, *found));
        return choice;
    }
    std::string name;
    if (category) {
        const CategoryMatch match = MatchCategory(diary.categories, *category);
        if (!match.Ok) {
            choice.Message = match.Message;
            return choice;
        }
        name = match.Name;
    }
    // Without a valid today, no day passes the filter below unless a category was given.
    const std::optional<int64_t> now = WholeDate(today);
    // The record that ended last: its end in minutes since the epoch of the
    // serials; of two that end together, the later in the table.
    const TRecord* last = nullptr;
    int64_t lastEnd = 0;
    for (int32_t d = 0; d < days.Count(); ++d) {
        const auto* day = days.At<TTimeArray>(d);
        const std::optional<int64_t> on = WholeDate(day->Date);
        if (!on) continue;
        // Yesterday is let in because a record filed there can end today. A category lifts the
        // limit, and days of every date are searched.
        if (!category && (!now || (*on != *now && *on != *now - 1))) continue;
        for (int32_t k = 0; k < day->Count(); ++k) {
            const TRecord* r = day->At<TRecord>(k);
            if (category && r->Name != name) continue;
            // Puts records of different dates on one scale: yesterday's 23:00 .. 01:00 ends 1500
            // minutes into its date, that is minute 60 of today, and so beats a record of today
            // that ended at 00:30.
            const int64_t end = *on * 1440 + EndOf(*r);
            if (!last || end >= lastEnd) {
                last = r;
                lastEnd = end;
            }
        }
    }
    if (last) {
        take(*last);
        return choice;
    }
    if (category) {
        // A category never recorded yet starts without a comment.
        choice.Ok = true;
        choice.category = name;
        return choice;
    }
    choice.Message = "no record ended today or yesterday; name one: continue @N --date DATE, or "
                     "continue CATEGORY";
    return choice;
}

} // namespace zorvan
