// records: every record of every day, as CSV or tab-separated text.
#include <algorithm>
#include <cmath>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/readdiary.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "import/csv.h"

namespace zorvan {

// Writes the records of the whole diary, or of the dates from --since to --until, as comma- or
// tab-separated text. The diary is loaded whole, its days without a date are counted and warned
// about, the days outside the span are dropped from the copy in memory, and the rest is printed.
// The status found while reading is kept and returned after the output.
int RunRecordsCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    // Records need the whole object model: the reading for reports passes
    // over them.
    const std::string& path = line.data;
    Diary whole;
    int read = ReadStatus(path, LoadTables(path, whole), err);
    if (read == 1) return read;
    std::vector<UndatedDay> undated;
    uint64_t count = 0;
    for (int32_t i = 0; i < whole.days.Count(); ++i) {
        const double date = whole.days.At<TTimeArray>(i)->Date;
        if (SerialHasDate(date)) continue;
        // Only the first kMaxUndatedNamed days are kept for naming, by their position counted from
        // 1; count goes on over all of them.
        if (undated.size() < kMaxUndatedNamed)
            undated.push_back({static_cast<uint64_t>(i) + 1, date});
        ++count;
    }
    const int dated = WarnUndated(
        undated, count,
        line.since || line.until ? "it is left out"
                                 : "its records are written with no date, and import refuses them",
        err);
    // A status from the reading comes before the one for undated days, which counts only when the
    // reading gave 0.
    if (read == 0) read = dated;
    if (line.since || line.until) {
        const std::time_t now = context.settings.now();
        std::optional<double> since, until;
        if (line.since && !(since = DateArgument(*line.since, "--since", now, err))) return 2;
        if (line.until && !(until = DateArgument(*line.until, "--until", now, err, true)))
            return 2;
        // Only the days of those dates are printed; the table read is this
        // command's own.
        auto& items = whole.days.Items;
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const auto& item) {
                                       const double date =
                                           static_cast<const TTimeArray*>(item.get())->Date;
                                       if (!SerialHasDate(date)) return true;
                                       // floor drops a time of day, so that a day at 45000.5 still
                                       // belongs to an --until of 45000.
                                       return (since && std::floor(date) < *since) ||
                                              (until && std::floor(date) > *until);
                                   }),
                    items.end());
    }
    context.out << WriteRecords(whole.days, line.format == "tsv" ? '\t' : ',');
    return read;
}

} // namespace zorvan
