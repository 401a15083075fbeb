#include "cli/commands/import.h"

#include <cctype>
#include <cstdlib>
#include <new>

#include "cli/commands.h"
#include "cli/diaryforchange.h"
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

// A name on one line of the summary, as the windows show it.
std::string Quoted(const std::string& name) {
    return "\"" + TsvField(DecodeToUtf8(name)) + "\"";
}

// A word as a shell reads it back: as it is when it holds only letters,
// digits and a few signs, else in single quotes.
std::string ShellWord(const std::string& word) {
    bool plain = !word.empty();
    for (unsigned char c : word)
        plain = plain && (std::isalnum(c) || std::string("_.,:/+-=@%").find(static_cast<char>(c)) !=
                                                 std::string::npos);
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// " --data PATH" for a diary the command was told, so that the lines below
// change the diary that was imported into.
std::string DataWords(const ImportRequest& request) {
    return request.folderMadeOnWrite ? "" : " --data " + ShellWord(request.dataPath);
}

// The lines that give the new categories their weights, to run as they
// stand once WEIGHT is put in.
std::string WeighLines(const std::vector<std::string>& names, const ImportRequest& request) {
    std::string text;
    for (const std::string& name : names)
        text += "  zorvan-cli categories set " + ShellWord(DecodeToUtf8(name)) + " weight WEIGHT" +
                DataWords(request) + "\n";
    return text;
}

// "2026-01-01, 2 records, 1:30": an imported day, its time as the status and
// the windows give durations.
std::string ImportedDayLine(const ImportDay& day) {
    return IsoDate(day.date) + ", " + std::to_string(day.records) +
           (day.records == 1 ? " record, " : " records, ") + HoursText(day.minutes);
}

} // namespace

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
    const double today = LocalDateSerial(request.now());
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

    DiaryForChange diary(path, "import into", "nothing was imported", request.waitMs);
    if (int status = diary.Open(request.dryRun, err)) return status;
    if (request.dryRun) {
        if (int status = diary.CheckDryRun(request.folderMadeOnWrite, err)) return status;
    }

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
    options.strict = request.strict;
    ImportSummary summary;
    ImportResult applied = ApplyImport(batch, diary.Tables(), options, summary);
    if (!applied.ok) {
        if (applied.unweighedCategories) {
            // A day once closed keeps its values: the user weighs first.
            err << "zorvan-cli: --calculate refused: " << applied.message << "\n"
                << "zorvan-cli: import without --calculate, give the new categories their "
                   "weights (in Categories... or with the lines below), then close the days "
                   "with zorvan-cli calculate\n"
                << WeighLines(summary.newCategoryNames, request);
        } else {
            err << "zorvan-cli: " << sourceName << ": " << applied.message << "\n";
        }
        return 3;
    }

    const bool changed = !summary.addedDays.empty() || !summary.updatedDays.empty();
    if (!request.dryRun && changed) {
        if (int status = diary.Save(err)) return status;
    }

    if (request.dryRun) {
        for (const ImportDay& day : summary.addedDays)
            out << "day: " << ImportedDayLine(day) << "\n";
    }
    // A day the diary had changes, and one it keeps is not what the source
    // says: both are named in every run, not only in a dry one.
    for (const ImportDay& day : summary.updatedDays)
        out << "brought up to date: " << ImportedDayLine(day) << "\n";
    for (const std::string& name : summary.newCategoryNames)
        out << "new category: " << Quoted(name) << "\n";
    for (const CaseMatch& match : summary.matchedByCase)
        out << "matched by letter case: " << Quoted(match.name) << " as " << Quoted(match.category)
            << "\n";
    const bool timewarrior = request.from == "timew";
    for (const SkippedDay& day : summary.skippedDays) {
        out << "skipped: " << IsoDate(day.date) << ": the diary's day differs from the source ("
            << day.why << ")\n";
    }
    if (request.dryRun) {
        for (const std::string& interval : batch.skipped)
            out << "skipped: " << interval << "\n";
    }
    out << "records: " << summary.records << "\n"
        << "days: " << summary.addedDays.size() << "\n";
    if (!summary.updatedDays.empty())
        out << "days brought up to date: " << summary.updatedDays.size() << "\n";
    if (!summary.skippedDays.empty()) out << "days skipped: " << summary.skippedDays.size() << "\n";
    // Said only when it happens: a first import has nothing to say here.
    if (summary.alreadyInDiary != 0)
        out << "already in the diary: " << summary.alreadyInDiary << " days\n";
    out << "new categories: " << summary.newCategoryNames.size() << "\n";
    // Only Timewarrior has intervals that still run.
    if (timewarrior) out << "skipped intervals (still running): " << summary.skipped << "\n";
    if (request.calculate) out << "calculated days: " << summary.calculated << "\n";
    PrintWhatWasWritten(out, path, request.dryRun, changed);
    if (!request.dryRun && !request.calculate && !summary.newCategoryNames.empty()) {
        out << "next: give the new categories their weights (-100 to 100; in Categories... or "
               "with these lines), then close the days:\n"
            << WeighLines(summary.newCategoryNames, request) << "  zorvan-cli calculate"
            << DataWords(request) << "\n";
    }
    return 0;
}

int RunImportCommand(const CommandLine& line, const CommandContext& context) {
    if (int status = PrepareToWrite(line, context.err)) return status;
    ImportRequest request;
    request.dataPath = line.data;
    request.from = line.from;
    request.calculate = line.calculate;
    request.dryRun = line.dryRun;
    request.folderMadeOnWrite = line.defaultData;
    request.anyDate = line.anyDate;
    request.strict = line.strict;
    request.map = line.map;
    request.source = line.operands[0];
    request.now = context.settings.now;
    request.waitMs = context.settings.waitMs;
    return RunImport(request, context.out, context.err);
}

} // namespace zorvan
