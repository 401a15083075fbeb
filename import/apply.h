#pragma once
// An import applied: the records read from a source added to a diary as new
// open days, or to the open days they carry on, with the categories they name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "import/batch.h"

namespace zorvan {

// One day that the import adds, or the records it adds to a day of the
// diary that it brings up to date.
struct ImportDay {
    double date = 0;     // day serial
    size_t records = 0;  // its number of records
    int64_t minutes = 0; // the sum of their durations
};

// A source day that the diary keeps otherwise, left as the diary has it.
struct SkippedDay {
    double date = 0; // day serial
    std::string why; // "it is closed; ...", "the source lacks 08:00 .. 09:00 Work"
};

// An imported category name that became a category of the table whose name
// differs from it in letter case only.
struct CaseMatch {
    std::string name;     // as imported
    std::string category; // as the table has it
};

struct ImportSummary {
    size_t records = 0; // that came in: of the days added and those brought up to date
    size_t skipped = 0; // intervals still running
    size_t calculated = 0;
    // The source's days that the diary has already with the same records.
    size_t alreadyInDiary = 0;
    std::vector<ImportDay> addedDays;          // in date order
    std::vector<ImportDay> updatedDays;        // the records each got, in date order
    std::vector<SkippedDay> skippedDays;       // in date order
    std::vector<std::string> newCategoryNames; // in order of first use
    std::vector<CaseMatch> matchedByCase;      // in order of first use
};

struct ImportOptions {
    // Close every imported day before this day serial with the day
    // calculation; 0 leaves every day open. Refused when the import would add
    // categories: their weight would be 0, one the user never chose, and a
    // closed day keeps the values it was closed with.
    double calculateBefore = 0;
    // All or nothing: a source day whose date the diary keeps otherwise
    // refuses the whole import, instead of being brought up to date or
    // skipped.
    bool strict = false;
};

// Adds the batch to the tables: the records grouped by date into new open
// days (each day's records in order of start), each put in its date's place
// in the day list, after the last day whose date is not later than its own;
// and the categories they use that the table lacks, with weight 0, in order
// of first use.
//
// A record's category name is the table's category of exactly that name;
// otherwise, when exactly one category's name differs from it in letter case
// only (FoldCase), that category's name; otherwise a new category. Only the
// categories the table had before the import are matched so: names that the
// source itself writes in other letters are the source's own distinct
// categories, so that a diary's records imported into an empty diary keep
// every category.
//
// A source day whose date has a day in the diary with the same records (the
// same times, categories as matched and comments, in any order; texts
// compared as the windows show them), or whose records are those of all
// the diary's days of its date together, is passed over and counted in
// alreadyInDiary: the same history may be imported again, and only what is
// new comes in.
//
// A history kept elsewhere goes on after it was imported: an interval that
// was still running then has ended since, and the day has more records now.
// So when the diary has one day of that date, open, and every one of its
// records is among the source day's, the records it lacks are added to it
// (through DiaryEditor, each before the first record that starts later) and
// the day is named in updatedDays. Any other day of a date the diary has (a
// record the source lacks, a closed day, several days of the date) is left
// as it is and named in skippedDays with the reason: the diary's side was
// changed by hand, and the import cannot tell which side is right.
// options.strict refuses the whole import on such a date instead, as the
// import did before it could bring a day up to date.
//
// Refused, with the tables untouched, when strict and a date has no day
// with the same records, or with new categories and calculateBefore set;
// summary then still describes the import (newCategoryNames names the
// categories). Days brought up to date are closed with calculateBefore as
// the days added are.
ImportResult ApplyImport(const ImportBatch& batch, Diary& diary, const ImportOptions& options,
                         ImportSummary& summary);

// The category of the table that a name goes to as ApplyImport matches it:
// exactly that name, else the only one that differs from it in letter case;
// empty when there is none.
std::optional<std::string> ExistingCategory(const TArray& categories, const std::string& name);

} // namespace zorvan
