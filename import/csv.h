#pragma once
// Records as CSV: a spreadsheet's rows read into records, and a diary's
// records written out in the same form (or as tab-separated text).
#include <string>
#include <string_view>

#include "data/util.h"
#include "import/batch.h"

namespace zorvan {

// Reads a CSV file (RFC 4180) whose header is date,start,end,category,comment,
// with dates as YYYY-MM-DD and times as HH:MM; each row is one record as
// written, its category sent where options.map says. A row without a
// category is refused, as the record dialog refuses a record without one,
// and so is a date outside options.dates.
ImportResult ReadRecordsCsv(std::string_view csv, ImportBatch& batch, const ReadOptions& options);
// The same with any date and no map.
ImportResult ReadRecordsCsv(std::string_view csv, ImportBatch& batch);

// Every record of every day, in the diary's order, in the CSV form that
// ReadRecordsCsv reads (separator ','), or as tab-separated text
// (separator '\t': tabs and line breaks in texts become blanks). Texts are
// decoded as the windows show them. A day whose date no calendar can show
// gets "no date (NUMBER)" in place of its date, which ReadRecordsCsv refuses.
std::string WriteRecords(const TDays& days, char separator);

// What stands before the number in the date field of such a day.
constexpr const char* kNoDatePrefix = "no date";

} // namespace zorvan
