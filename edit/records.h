#pragma once
// The rules of putting records right after they were captured, for the
// shell's record commands and the window alike: which record "@N" is, what
// modify, move, split, join, delete, comment and category do to it, when a
// record may not be written at all, reopening a closed date, and which
// record Continue starts again. Every change goes through a DiaryEditor, so
// that the window and the shell change days alike.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/diaryedit.h"
#include "track/running.h"

namespace zorvan {

// ---- which record is @N ----

// A record of a date with its number. Numbers count within one date (all of
// its days, open or closed) by start, from the latest: @1 starts last, as
// Timewarrior counts from the most recent. Of two that start together the
// later in the day table has the lower number.
struct NumberedRecord {
    int32_t number = 0;
    int32_t day = -1;    // index in the day table
    int32_t record = -1; // index in that day
};

// The records of date, earliest start first (so the highest number first).
std::vector<NumberedRecord> NumberRecords(const TDays& days, double date);
// The indexes of the days of date in the day table, in table order.
std::vector<int32_t> DaysOfDate(const TDays& days, double date);

// "@3" -> 3; nothing for a text that is no record number.
std::optional<int32_t> ReadRecordNumber(const std::string& text);

// ---- records that may not be written ----

// What a record about to be written into date meets there: the reason it
// is refused (length 0, an exact duplicate of one of the date), or the
// records it overlaps, named ("@2 Work 09:00 .. 10:00"). ignore: records
// of the date that the change replaces (not compared with).
struct RecordCheck {
    std::string Refused;               // empty when it may be written
    std::vector<std::string> Overlaps; // one text for each record it overlaps
};
RecordCheck CheckRecord(const TDays& days, double date, const TRecord& record,
                        const std::vector<NumberedRecord>& ignore = {});

// The records of date that the record at (day, record) of the table
// overlaps, named with their numbers as they are now.
std::vector<std::string> OverlapsOf(const TDays& days, double date, int32_t day, int32_t record);

// A record to write, as the day table holds it.
void FillRecord(TRecord& into, const DatedRecord& record);

// "Work 09:00 .. 10:00 (1:00)" and " - comment" when it has one.
std::string RecordText(const TRecord& record);

// ---- changes of one date's records ----

struct RecordEdit {
    enum class Kind { Start, End, Range, Move, Split, Join, Delete, Comment, Category };
    Kind kind = Kind::Start;
    double date = 0;
    int32_t number = 1;
    int32_t other = 0;        // join: the second record
    int32_t from = 0, to = 0; // the times typed (Range: both; Start, End, Move, Split: from)
    std::string text;         // the comment, or the category as typed
};

struct EditOutcome {
    bool Ok = false;
    std::string Message;               // why it was refused
    std::vector<std::string> Changed;  // "2026-12-17 @1 Sport 18:00 .. 19:00 (1:00)", one a record
    std::vector<std::string> Warnings; // "18:00 .. 20:00 Sport overlaps @2 Work 19:00 .. 21:00"
};

// Applies edit to the diary's records of edit.date through editor. A
// refused edit changes nothing. A record of a closed day is refused with
// the ways to reopen it; a change that would make a record of length 0 or
// an exact duplicate of another of the date is refused; an overlap is
// taken and named in Warnings. Start and End may not move a record across
// midnight (Range may: an end before the start runs over midnight).
EditOutcome ApplyRecordEdit(Diary& diary, DiaryEditor& editor, const RecordEdit& edit);

// ---- reopening ----

// The closed days of date, in table order.
std::vector<int32_t> ClosedDaysOf(const TDays& days, double date);
// Opens each closed day of date again: its totals go, and are recalculated
// at the next Calculate!. Returns the days opened.
std::vector<int32_t> ReopenDate(Diary& diary, DiaryEditor& editor, double date);
// What a change of a record of a closed day is told: the ways to open it.
std::string ReopenHint(double date);

// ---- continue ----

struct ContinueChoice {
    bool Ok = false;
    std::string Message; // why there is nothing to continue
    std::string category;
    std::string comment;
};

// What Continue starts again: the category and comment of the record that
// ended last among today's and yesterday's; with number, of that record of
// `date` (today unless told); with category (a name of the table), of that
// category's latest record in the diary (no comment when it has none).
ContinueChoice ChooseContinue(const Diary& diary, double today,
                              std::optional<int32_t> number = std::nullopt,
                              std::optional<double> date = std::nullopt,
                              const std::optional<std::string>& category = std::nullopt);

} // namespace zorvan
