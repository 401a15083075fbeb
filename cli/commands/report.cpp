// report: the report table of the given periods, as the reports window
// shows it.
#include "calculation/tableforms.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/readdiary.h"
#include "cli/reportrequest.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

int PrintReport(const DiaryIndex& diary, const ReportRequest& request, const std::string& format,
                std::ostream& out, std::ostream& err) {
    ReportModel model;
    if (int status = BuildReport(diary, request, model, err)) return status;
    if (model.Columns.empty()) {
        // An empty period list: a table without columns would be blank lines.
        err << "zorvan-cli: there is no period to report: the diary has no closed day\n";
        return 0;
    }
    const TextTable table = VisibleTable(model);
    // CSV is what the reports window exports, header first: a spreadsheet
    // takes a first line for the column captions, and the caption there
    // would push the real ones into the data.
    if (format == "csv") {
        out << CsvText(table, CsvStyle::Standard);
        return 0;
    }
    out << OneLineText(model.PeriodCaption) << "\n";
    if (format == "text")
        out << AlignedText(table);
    else
        out << TabSeparatedText(table);
    return 0;
}

} // namespace

int RunReportCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    ReportRequest request = ReportRequestOf(line, YearOf(context.settings.now()));
    if (line.goals) {
        const GoalsState goals = ReadGoals(line.data);
        if (goals.Status == GoalsState::Status::Unreadable) {
            err << "zorvan-cli: cannot read the goals " << goals.Message << "\n";
            return 1;
        }
        request.goals = goals.Found;
    }
    DiaryIndex diary;
    const int read = ReadForReport(line.data, false, request, diary, err);
    if (read == 1) return read;
    return OrDamaged(PrintReport(diary, request, line.format, context.out, err), read);
}

} // namespace zorvan
