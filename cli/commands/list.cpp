// list: the records of one date with the numbers the record commands take
// (@1 starts last), and the running record of that date without one.
#include <algorithm>
#include <cmath>

#include "calculation/calculate.h"
#include "cli/arguments.h"
#include "cli/diaryforchange.h"
#include "cli/recordedit.h"
#include "cli/runningrecord.h"
#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

struct ListRow {
    std::string number, day, times, length, category, comment;
};

std::string Padded(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

} // namespace

int RunListCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::time_t now = context.settings.now();
    double date = LocalMomentOf(now).date;
    if (!line.operands.empty()) {
        const std::optional<double> typed =
            DateArgument(line.operands[0], "DATE", now, err);
        if (!typed) return 2;
        date = *typed;
    }
    DiaryForChange diary(line.data, "read", "", context.settings.waitMs);
    if (int status = diary.Open(true, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(line.data, running, err)) return status;
    const TDays& days = diary.Tables().days;
    const std::vector<int32_t> ofDate = DaysOfDate(days, date);
    // The day column only where a date has several days: which one a record
    // is in, and whether that one is closed.
    const bool several = ofDate.size() > 1;
    std::vector<ListRow> rows;
    for (const NumberedRecord& n : NumberRecords(days, date)) {
        const auto* day = days.At<TTimeArray>(n.day);
        const TRecord& r = *day->At<TRecord>(n.record);
        ListRow row;
        row.number = "@" + std::to_string(n.number);
        if (several) {
            const auto at = std::find(ofDate.begin(), ofDate.end(), n.day) - ofDate.begin();
            row.day = "day " + std::to_string(at + 1) + (day->Closed ? " closed" : "");
        }
        row.times = ClockText(r.Start) + " .. " + ClockText(r.Stop);
        row.length = HoursText(RecordDuration(r.Start, r.Stop));
        row.category = r.Name;
        row.comment = r.Comment;
        rows.push_back(row);
    }
    if (running && SerialHasDate(running->date) && std::floor(running->date) == std::floor(date)) {
        ListRow row;
        const std::optional<std::time_t> start = StartMoment(*running);
        const int64_t minutes = start ? std::max<int64_t>(0, now / 60 - *start / 60) : 0;
        row.times = ClockText(running->start) + " .. now";
        row.length = HoursText(minutes);
        row.category = running->category;
        row.comment = running->comment;
        rows.push_back(row);
    }
    if (rows.empty()) {
        out << "no records on " << IsoDate(date) << "\n";
        return 0;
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
        text += row.comment.empty() ? row.category
                                    : Padded(row.category, widths[4]) + "  " + row.comment;
        out << text << "\n";
    }
    if (!several && ofDate.size() == 1 && days.At<TTimeArray>(ofDate[0])->Closed)
        out << IsoDate(date) << " is closed\n";
    return 0;
}

} // namespace zorvan
