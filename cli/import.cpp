#include "cli/import.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "calculation/calculate.h"
#include "cli/stdout.h"
#include "data/clock.h"
#include "data/encoding.h"
#include "data/textforms.h"
#include "import/apply.h"
#include "import/csv.h"
#include "import/source.h"
#include "import/timewarrior.h"
#include "track/track.h"

namespace zorvan {

namespace {

bool Readable(LoadStatus status) {
    return status == LoadStatus::NoFile || status == LoadStatus::Complete;
}

// A name on one line of the summary, as the windows show it.
std::string Quoted(const std::string& name) {
    return "\"" + TsvField(DecodeToUtf8(name)) + "\"";
}

// "2026-01-01, 2 records, 90 minutes": the date as records writes dates.
std::string DayLine(double date, size_t records, int64_t minutes) {
    return IsoDate(date) + ", " + std::to_string(records) +
           (records == 1 ? " record, " : " records, ") + std::to_string(minutes) +
           (minutes == 1 ? " minute" : " minutes");
}

// "2026-01-01, 2 records, 1:30": an imported day, its time as the status and
// the windows give durations.
std::string ImportedDayLine(const ImportDay& day) {
    return IsoDate(day.date) + ", " + std::to_string(day.records) +
           (day.records == 1 ? " record, " : " records, ") + HoursText(day.minutes);
}

} // namespace

void PrintWhatWasWritten(std::ostream& out, const std::string& path, bool dryRun, bool changed) {
    if (dryRun)
        out << "dry run: nothing was written to " << path << "\n";
    else if (!changed)
        out << "unchanged: " << path << "\n";
    else
        out << "saved: " << path << "\n";
}

int DiaryForChange::Open(bool dryRun, std::ostream& err) {
    if (dryRun) {
        // Reading only, so without any copy of a damaged file.
        LoadResult loaded = LoadTables(path_, diary_);
        if (!Readable(loaded.Status)) {
            err << "zorvan-cli: cannot " << doing_ << " " << path_ << ": " << loaded.Message
                << "\n";
            return 1;
        }
        found_ = loaded.Status == LoadStatus::Complete;
        return 0;
    }
    // No lock yet: the store takes the write lock only for the write, and
    // merges what another writer (the window, say) saved in between.
    store_ = std::make_unique<DiaryStore>(path_);
    OpenResult opened = store_->Open(diary_);
    if (!Readable(opened.Status)) {
        // Saving over a diary that was not read whole would lose the rest of
        // it.
        err << "zorvan-cli: cannot " << doing_ << " " << path_ << ": " << opened.Message << "; "
            << nothing_ << "\n";
        if (!opened.DamagedCopyPath.empty())
            err << "zorvan-cli: the file as found was copied to " << opened.DamagedCopyPath << "\n";
        return 1;
    }
    // Refused before anything is changed, or a command would do its work
    // and only then find that it cannot keep it.
    if (store_->ReadOnly()) {
        err << "zorvan-cli: cannot " << doing_ << " " << path_ << ": " << store_->ReadOnlyReason()
            << "; " << nothing_ << "\n";
        return 1;
    }
    found_ = opened.Status == LoadStatus::Complete;
    return 0;
}

int DiaryForChange::Save(std::ostream& err) {
    SaveOutcome saved = store_->Save(diary_);
    for (const std::string& warning : saved.Warnings)
        err << "zorvan-cli: warning: " << warning << "\n";
    if (!saved.Ok) {
        err << "zorvan-cli: cannot write " << path_ << ": " << saved.Message << "; " << nothing_
            << "\n";
        return 1;
    }
    if (saved.Merged) {
        // Another writer saved the diary meanwhile: both are kept.
        for (const MergeConflict& conflict : saved.Report.conflicts)
            err << "zorvan-cli: merged with a change made meanwhile; conflict: "
                << ConflictText(conflict) << " (both versions kept)\n";
    }
    NoteSavedDiary(path_);
    return 0;
}

int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err) {
    const std::string& path = request.dataPath;
    const std::string sourceName = request.source == "-" ? "standard input" : request.source;

    // Timewarrior's times are put on the local clock, and today decides
    // which dates look mistyped and which days --calculate closes: a zone
    // the C library does not know would silently be UTC.
    const char* zone = std::getenv("TZ");
    if (!KnownTimeZone(zone, ZoneFolder())) {
        err << "zorvan-cli: TZ=" << zone
            << " names no time zone (neither a zone such as Europe/Berlin nor a rule such as "
               "CET-1CEST,M3.5.0,M10.5.0/3); nothing was imported\n";
        return 2;
    }
    const double today = LocalDateSerial(std::time(nullptr));
    ReadOptions reading;
    if (!request.anyDate) reading.dates = LikelyDates(today);
    for (const auto& [name, category] : request.map)
        reading.map[name] = category;

    // The whole source is checked before the diary is even opened.
    ImportBatch batch;
    try {
        std::string text;
        const ImportResult taken =
            request.read ? request.read(text) : ReadImportSource(request.source, text);
        if (!taken.ok) {
            err << "zorvan-cli: " << taken.message << "; nothing was imported\n";
            return 3;
        }
        ImportResult read = request.from == "timew" ? ReadTimewarriorExport(text, batch, reading)
                                                    : ReadRecordsCsv(text, batch, reading);
        if (!read.ok) {
            err << "zorvan-cli: " << sourceName << ": " << read.message
                << (read.unlikelyDate ? " (--any-date takes it)" : "")
                << "; nothing was imported\n";
            return 3;
        }
    } catch (const std::bad_alloc&) {
        // The bounds keep an import well within a machine's memory; a
        // process limit lower than that still ends in a message.
        err << "zorvan-cli: " << sourceName
            << ": not enough memory to read it; nothing was imported\n";
        return 3;
    }

    DiaryForChange diary(path, "import into", "nothing was imported");
    if (int status = diary.Open(request.dryRun, err)) return status;

    // A tag is sent only where the user already keeps such time: a typing
    // error in the category would otherwise become a category of its own.
    for (const auto& [name, category] : request.map) {
        if (!ExistingCategory(diary.Tables().categories, category)) {
            err << "zorvan-cli: --map " << name << "=" << category << ": the diary has no category "
                << Quoted(category) << "; nothing was imported\n";
            return 2;
        }
    }

    ImportOptions options;
    if (request.calculate) options.calculateBefore = today;
    ImportSummary summary;
    ImportResult applied = ApplyImport(batch, diary.Tables(), options, summary);
    if (!applied.ok) {
        if (applied.unweighedCategories) {
            // A day once closed keeps its values: the user weighs first.
            err << "zorvan-cli: --calculate refused: " << applied.message << "\n"
                << "zorvan-cli: import without --calculate, give the new categories their "
                   "weights in Categories..., then close the days with zorvan-cli calculate\n";
        } else {
            err << "zorvan-cli: " << sourceName << ": " << applied.message << "\n";
        }
        return 3;
    }

    const bool changed = !summary.addedDays.empty();
    if (!request.dryRun && changed) {
        if (int status = diary.Save(err)) return status;
    }

    if (request.dryRun) {
        for (const ImportDay& day : summary.addedDays)
            out << "day: " << ImportedDayLine(day) << "\n";
    }
    for (const std::string& name : summary.newCategoryNames)
        out << "new category: " << Quoted(name) << "\n";
    for (const CaseMatch& match : summary.matchedByCase)
        out << "matched by letter case: " << Quoted(match.name) << " as " << Quoted(match.category)
            << "\n";
    const bool timewarrior = request.from == "timew";
    if (request.dryRun) {
        for (const std::string& interval : batch.skipped)
            out << "skipped: " << interval << "\n";
    }
    out << "records: " << summary.records << "\n"
        << "days: " << summary.addedDays.size() << "\n";
    // Said only when it happens: a first import has nothing to say here.
    if (summary.alreadyInDiary != 0)
        out << "already in the diary: " << summary.alreadyInDiary << " days\n";
    out << "new categories: " << summary.newCategoryNames.size() << "\n";
    // Only Timewarrior has intervals that still run.
    if (timewarrior) out << "skipped intervals (still running): " << summary.skipped << "\n";
    if (request.calculate) out << "calculated days: " << summary.calculated << "\n";
    PrintWhatWasWritten(out, path, request.dryRun, changed);
    if (!request.dryRun && !request.calculate && !summary.newCategoryNames.empty()) {
        out << "next: give the new categories their weights in Categories..., then close the "
               "days with zorvan-cli calculate\n";
    }
    return 0;
}

int RunCalculate(const CalculateRequest& request, std::ostream& out, std::ostream& err) {
    DiaryForChange diary(request.dataPath, "calculate the days of", "nothing was calculated");
    if (int status = diary.Open(request.dryRun, err)) return status;
    if (!diary.Found()) {
        // Most likely a wrong --data: there is nothing to close, and an empty
        // diary is not written where none was.
        err << "zorvan-cli: cannot calculate the days of " << request.dataPath
            << ": there is no diary; nothing was calculated\n";
        return 1;
    }
    Diary& tables = diary.Tables();
    std::vector<int32_t> closed =
        CalculateDaysBefore(tables.days, tables.categories, request.before);
    if (request.dryRun) {
        // Closed in memory only, so that each line shows the value the day
        // would get.
        for (int32_t i : closed) {
            const auto* day = tables.days.At<TTimeArray>(i);
            out << "day: " << DayLine(day->Date, day->Count(), day->Totals->Duration) << ", value "
                << PercentText(day->Totals->Value) << "\n";
        }
    } else if (!closed.empty()) {
        if (int status = diary.Save(err)) return status;
    }
    out << "calculated days: " << closed.size() << "\n";
    PrintWhatWasWritten(out, request.dataPath, request.dryRun, !closed.empty());
    return 0;
}

int PrintRecords(const TDays& days, const std::string& format, std::ostream& out) {
    out << WriteRecords(days, format == "tsv" ? '\t' : ',');
    return 0;
}

} // namespace zorvan
