// weeks: the period list of the reports window, one period a line.
#include "calculation/weeks.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/reportrequest.h"

namespace zorvan {

int RunWeeksCommand(const CommandLine& line, const CommandContext& context) {
    ReportRequest request = ReportRequestOf(line, YearOf(context.settings.now()));
    DiaryIndex diary;
    const int read = ReadForReport(line.data, true, request, diary, context.err);
    if (read == 1) return read;
    for (const WeekRow& w : BuildPeriodList(diary, request.period, request.firstDay))
        context.out << w.Caption << "\n";
    return read;
}

} // namespace zorvan
