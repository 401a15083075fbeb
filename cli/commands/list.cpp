// list: the records of one date with the numbers the record commands take
// (@1 starts last), and the running record of that date without one.
#include <algorithm>
#include <cmath>

#include "calculation/calculate.h"
#include "cli/arguments.h"
#include "cli/json.h"
#include "data/excerpt.h"
#include "data/timewords.h"
#include "cli/recordedit.h"
#include "cli/runningrecord.h"
#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// Prints the records of a span of dates, as aligned text or as one JSON object. The span is today,
// or what a typed date or word gives, and --since and --until then replace its ends. RowsOf turns
// one date at a time into rows of ready text for both outputs: PrintRows measures and pads them,
// while PrintJson also takes the records behind the rows to write times and minutes. The running
// record is read apart from the days and comes last on the date it began.
struct ListRow {
    std::string number, day, times, length, category, comment;
};

// Pads to a width in bytes. Text that is wider already comes back whole; without the test, width -
// size would wrap around to a huge count.
std::string Padded(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// The rows of one date: its records, numbered, and the running record when
// it began on that date.
std::vector<ListRow> RowsOf(const TDays& days, double date, const std::vector<int32_t>& ofDate,
                            const std::optional<RunningRecord>& running, std::time_t now,
                            std::vector<const TRecord*>* records) {
    const bool several = ofDate.size() > 1;
    std::vector<ListRow> rows;
    for (const NumberedRecord& n : NumberRecords(days, date)) {
        const auto* day = days.At<TTimeArray>(n.day);
        const TRecord& r = *day->At<TRecord>(n.record);
        ListRow row;
        row.number = "@" + std::to_string(n.number);
        if (several) {
            // The place of the day in ofDate gives its number: the second entry, when closed,
            // reads "day 2 closed".
            const auto at = std::find(ofDate.begin(), ofDate.end(), n.day) - ofDate.begin();
            row.day = "day " + std::to_string(at + 1) + (day->Closed ? " closed" : "");
        }
        row.times = ClockText(r.Start) + " .. " + ClockText(r.Stop);
        row.length = HoursText(RecordDuration(r.Start, r.Stop));
        row.category = r.Name;
        row.comment = r.Comment;
        rows.push_back(row);
        // One entry per row, in the same order; the pointers lead into days, which has to outlive
        // them.
        if (records) records->push_back(&r);
    }
    // The running record is listed only under the date it began, so one begun yesterday is missing
    // from today's rows. floor drops a time of day, which would spoil the comparison.
    if (running && SerialHasDate(running->date) && std::floor(running->date) == std::floor(date)) {
        ListRow row;
        row.times = ClockText(running->start) + " .. now";
        row.length = HoursText(RunningMinutes(*running, now));
        row.category = running->category;
        row.comment = running->comment;
        rows.push_back(row);
        // The null keeps records in step with rows and tells PrintJson which row is the running
        // one.
        if (records) records->push_back(nullptr);
    }
    return rows;
}

void PrintRows(const TDays& days, double date, const std::vector<int32_t>& ofDate,
               const std::vector<ListRow>& rows, std::ostream& out) {
    const bool several = ofDate.size() > 1;
    if (rows.empty()) {
        out << "no records on " << IsoDate(date) << "\n";
        return;
    }
    size_t widths[5] = {0, 0, 0, 0, 0};
    for (const ListRow& row : rows) {
        const std::string* cells[] = {&row.number, &row.day, &row.times, &row.length,
                                      &row.category};
        for (size_t i = 0; i < 5; ++i)
            widths[i] = std::max(widths[i], cells[i]->size());
    }
    for (const ListRow& row : rows) {
        std::string text = Padded(row.number, widths[0]) + "  ";
        if (several) text += Padded(row.day, widths[1]) + "  ";
        // Lengths are aligned to the right, as numbers are.
        text += Padded(row.times, widths[2]) + "  " +
                std::string(widths[3] - row.length.size(), ' ') + row.length + "  ";
        // The category is padded only when a comment follows, so that a row without one gets no
        // trailing padding.
        text += row.comment.empty() ? row.category
                                    : Padded(row.category, widths[4]) + "  " + row.comment;
        out << text << "\n";
    }
    // With several days the day column carries this word; a single day has no such column, so it
    // is said below the rows.
    if (!several && ofDate.size() == 1 && days.At<TTimeArray>(ofDate[0])->Closed)
        out << IsoDate(date) << " is closed\n";
}

// One object: the dates with their records, as the text lists them.
void PrintJson(const TDays& days, double first, double last,
               const std::optional<RunningRecord>& running, std::time_t now, std::ostream& out) {
    Json json(out);
    json.Open('{');
    json.Field("version", 1);
    json.Key("dates");
    json.Open('[');
    // Dates are serial day numbers, so adding 1 gives the next date; last is included. Dates
    // without records are written too, with an empty list.
    for (double date = first; date <= last; ++date) {
        const std::vector<int32_t> ofDate = DaysOfDate(days, date);
        std::vector<const TRecord*> records;
        const std::vector<ListRow> rows = RowsOf(days, date, ofDate, running, now, &records);
        json.Open('{');
        json.Field("date", std::string_view(IsoDate(date)));
        // A date without days is not closed, and one closed day beside an open one gives false:
        // every day of the date has to be closed.
        bool closed = !ofDate.empty();
        for (int32_t d : ofDate)
            closed = closed && days.At<TTimeArray>(d)->Closed;
        json.Field("closed", closed);
        json.Key("records");
        json.Open('[');
        for (size_t i = 0; i < rows.size(); ++i) {
            json.Open('{');
            if (records[i]) {
                // "@3" gives 3. The running row has an empty number, on which stoi would throw, so
                // it takes the other branch.
                json.Field("number", static_cast<int32_t>(std::stoi(rows[i].number.substr(1))));
                json.Field("start", std::string_view(ClockText(records[i]->Start)));
                json.Field("end", std::string_view(ClockText(records[i]->Stop)));
                json.Field("minutes", RecordDuration(records[i]->Start, records[i]->Stop));
            } else {
                json.Field("running", true);
                json.Field("start", std::string_view(ClockText(running->start)));
                json.Field("minutes", static_cast<int32_t>(RunningMinutes(*running, now)));
            }
            json.Field("category", std::string_view(rows[i].category));
            json.Field("comment", std::string_view(rows[i].comment));
            json.Close('}');
        }
        json.Close(']');
        json.Close('}');
    }
    json.Close(']');
    json.Close('}');
    json.Raw("\n");
    json.Flush();
}

} // namespace

int RunListCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::time_t now = context.settings.now();
    // One date, or the dates a word stands for (week, lastmonth ...), or
    // --since and --until.
    double first = LocalMomentOf(now).date, last = first;
    if (!line.operands.empty()) {
        const std::optional<DateSpan> typed = ReadTypedDates(line.operands[0], now, 1);
        if (!typed) {
            err << "zorvan-cli: '" << line.operands[0]
                << "' is not a date (dd.mm.yy, YYYY-MM-DD or a word such as week) for DATE\n";
            return 2;
        }
        first = typed->first;
        last = typed->last;
    }
    if (line.since) {
        const std::optional<double> since = DateArgument(*line.since, "--since", now, err);
        if (!since) return 2;
        first = *since;
        // --since alone runs to today. A since after today would leave last before first; max
        // makes it that one date instead.
        if (line.operands.empty() && !line.until) last = std::max(last, first);
    }
    if (line.until) {
        const std::optional<double> until = DateArgument(*line.until, "--until", now, err, true);
        if (!until) return 2;
        last = *until;
    }
    // --until alone leaves first at today, so an earlier --until ends here with status 2.
    if (last < first) {
        err << "zorvan-cli: --until " << IsoDate(last) << " comes before " << IsoDate(first)
            << "\n";
        return 2;
    }
    // Only those dates' days are read (the diary's summary says where).
    Diary tables;
    const LoadResult loaded = LoadDates(line.data, first, last, false, tables);
    // A diary file that does not exist counts as one without days: the listing is empty apart from
    // a running record, and the status is 0.
    if (loaded.Status != LoadStatus::Complete && loaded.Status != LoadStatus::NoFile) {
        err << "zorvan-cli: cannot read " << line.data << ": " << loaded.Message << "\n";
        return 1;
    }
    std::optional<RunningRecord> running;
    // Read before anything is printed, so a failure leaves no half-written listing.
    if (int status = ReadRunningRecord(line.data, running, err)) return status;
    const TDays& days = tables.days;
    if (line.format == "json") {
        PrintJson(days, first, last, running, now, out);
        return 0;
    }
    for (double date = first; date <= last; ++date) {
        const std::vector<int32_t> ofDate = DaysOfDate(days, date);
        const std::vector<ListRow> rows = RowsOf(days, date, ofDate, running, now, nullptr);
        // A span of dates names each one; its empty dates are passed over.
        if (first != last) {
            if (rows.empty()) continue;
            out << IsoDate(date) << ":\n";
        }
        PrintRows(days, date, ofDate, rows, out);
    }
    return 0;
}

} // namespace zorvan
