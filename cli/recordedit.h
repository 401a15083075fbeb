#pragma once
// What the record commands share (modify, move, split, join, delete,
// comment, category, reopen): the date they work on, the "@N" in front of
// their words, and one change of the diary under the write lock, as add
// makes it.
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "data/diaryedit.h"
#include "edit/records.h"

namespace zorvan {

// The date of --date, or today; nothing, with the usage problem on err,
// for a text that is no date.
std::optional<double> DateOfLine(const CommandLine& line, std::time_t now, std::ostream& err);

// Takes "@N" off the front of words when it stands there; number stays as
// it is otherwise. Returns 0, or the usage status for an "@" that is no
// record number (told on err).
int TakeRecordNumber(std::vector<std::string>& words, int32_t& number, std::ostream& err);

// One change of the diary: under the lock of a change of the running record
// (a change another writer was cut short in is settled first), the diary
// is opened, change decides with the tables and an editor, and the diary is
// saved when change returns 0. Any other status of change is returned with
// nothing written. `doing` and `nothing` name the work in messages ("change
// a record in", "nothing was changed").
int ChangeDiary(const CommandLine& line, const CommandContext& context, const std::string& doing,
                const std::string& nothing,
                const std::function<int(Diary& tables, DiaryEditor& editor)>& change);

// Applies edit under ChangeDiary and prints "VERB: " and each record it
// changed, the overlaps it made as warnings on err; a refused edit is told
// on err with exit status 3.
int RunRecordEdit(const CommandLine& line, const CommandContext& context, const RecordEdit& edit,
                  const std::string& verb);

// The minute of a time operand; nothing, with the usage problem on err.
std::optional<int32_t> TimeOperand(const std::string& text, const std::string& what,
                                   std::ostream& err);

} // namespace zorvan
