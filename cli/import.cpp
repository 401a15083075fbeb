#include "cli/import.h"

#include <ctime>
#include <memory>
#include <new>

#include "data/import.h"
#include "data/lock.h"
#include "data/store.h"

namespace zorvan {

namespace {

bool Readable(LoadStatus status) {
    return status == LoadStatus::NoFile || status == LoadStatus::Complete;
}

} // namespace

int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err) {
    const std::string& path = request.dataPath;
    const std::string sourceName = request.source == "-" ? "standard input" : request.source;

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
        ImportResult read = request.from == "timew" ? ReadTimewarriorExport(text, batch)
                                                    : ReadRecordsCsv(text, batch);
        if (!read.ok) {
            err << "zorvan-cli: " << sourceName << ": " << read.message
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

    auto owned = std::make_unique<Diary>();
    Diary* diary = owned.get();
    DiaryLock lock;
    std::unique_ptr<DiaryStore> store;
    if (request.dryRun) {
        // Reading only, so without the lock or any copy of a damaged file.
        LoadResult loaded = LoadTables(path, *diary);
        if (!Readable(loaded.Status)) {
            err << "zorvan-cli: cannot import into " << path << ": " << loaded.Message << "\n";
            return 1;
        }
    } else {
        if (!lock.TryLock(path)) {
            std::string message = lock.Message(path); // a sentence, for the windows
            if (!message.empty() && message.back() == '.') message.pop_back();
            err << "zorvan-cli: " << message << "; nothing was imported\n";
            return 1;
        }
        store = std::make_unique<DiaryStore>(path);
        OpenResult opened = store->Open(*diary);
        if (!Readable(opened.Status)) {
            // Saving the imported days over a diary that was not read whole
            // would lose the rest of it.
            err << "zorvan-cli: cannot import into " << path << ": " << opened.Message
                << "; nothing was imported\n";
            if (!opened.DamagedCopyPath.empty())
                err << "zorvan-cli: the file as found was copied to " << opened.DamagedCopyPath
                    << "\n";
            return 1;
        }
    }

    ImportOptions options;
    if (request.calculate) options.calculateBefore = LocalDateSerial(std::time(nullptr));
    ImportSummary summary;
    ImportResult applied = ApplyImport(batch, *diary, options, summary);
    if (!applied.ok) {
        err << "zorvan-cli: " << sourceName << ": " << applied.message << "\n";
        return 3;
    }

    if (!request.dryRun) {
        SaveOutcome saved = store->Save(*diary);
        for (const std::string& warning : saved.Warnings)
            err << "zorvan-cli: warning: " << warning << "\n";
        if (!saved.Ok) {
            err << "zorvan-cli: cannot write " << path << ": " << saved.Message
                << "; nothing was imported\n";
            return 1;
        }
    }

    out << "records: " << summary.records << "\n"
        << "days: " << summary.days << "\n"
        << "new categories: " << summary.newCategories << "\n"
        << "skipped intervals (still running): " << summary.skipped << "\n";
    if (request.calculate) out << "calculated days: " << summary.calculated << "\n";
    if (request.dryRun)
        out << "dry run: nothing was written to " << path << "\n";
    else
        out << "saved: " << path << "\n";
    return 0;
}

int PrintRecords(const TDays& days, const std::string& format, std::ostream& out) {
    out << WriteRecords(days, format == "tsv" ? '\t' : ',');
    return 0;
}

} // namespace zorvan
