#pragma once
// Bringing a history kept elsewhere into the diary: Timewarrior's export and
// a spreadsheet's CSV are read into plain records, which are then added to the
// tables as new open days. The records of a diary are written out in the same
// CSV form, so that one diary's records can be carried into another.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "data/datafile.h"

namespace zorvan {

// One record to be added, already on its local date.
struct ImportRecord {
    double date = 0;   // day serial
    int32_t start = 0; // minutes after midnight, 0 to 1439
    int32_t stop = 0;  // the same; before start when the record runs over midnight
    std::string category;
    std::string comment;
};

struct ImportBatch {
    std::vector<ImportRecord> records; // in the order read
    size_t skipped = 0;                // intervals still running, left out
};

// What a refused source is told: the place ("interval 12", "line 7") and why.
struct ImportResult {
    bool ok = true;
    std::string message;
};

// Reads the output of `timew export`: a JSON array of intervals, each an
// object with "start" and optional "end" ("YYYYMMDDTHHMMSSZ", UTC), optional
// "tags" (a list of texts) and "annotation". Times are turned into the local
// clock time of the process's time zone, rounded to the nearest minute; an
// interval that runs past local midnight is cut there, and each part goes to
// its own date. Records are appended to batch; on a refusal batch is left in
// an unspecified state.
ImportResult ReadTimewarriorExport(std::string_view json, ImportBatch& batch);

// The category of an interval without tags.
extern const char* const kNoTagsCategory;

// Reads a CSV file (RFC 4180) whose header is date,start,end,category,comment,
// with dates as YYYY-MM-DD and times as HH:MM; each row is one record as
// written.
ImportResult ReadRecordsCsv(std::string_view csv, ImportBatch& batch);

struct ImportSummary {
    size_t records = 0;
    size_t days = 0;
    size_t newCategories = 0;
    size_t skipped = 0;
    size_t calculated = 0;
};

struct ImportOptions {
    // Close every imported day before this day serial with the day
    // calculation; 0 leaves every day open.
    double calculateBefore = 0;
};

// Adds the batch to the tables: the records grouped by date into new open
// days after the existing ones (in date order, each day's records in order of
// start), and the categories they use that the table lacks, with weight 0, in
// order of first use. Refused, with the tables untouched, when a date already
// has a day in the diary.
ImportResult ApplyImport(const ImportBatch& batch, Diary& diary, const ImportOptions& options,
                         ImportSummary& summary);

// Every record of every day, in the diary's order, in the CSV form that
// ReadRecordsCsv reads (separator ','), or as tab-separated text
// (separator '\t': tabs and line breaks in texts become blanks). Texts are
// decoded as the windows show them.
std::string WriteRecords(const TDays& days, char separator);

// The local date of a moment as a day serial, in the process's time zone.
double LocalDateSerial(std::time_t moment);

} // namespace zorvan
