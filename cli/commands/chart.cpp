// chart: the chart of the given rows of a report, drawn into a PNG picture
// through the context's chart writer.
#include "calculation/chart.h"
#include "calculation/tableforms.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/readdiary.h"
#include "cli/reportrequest.h"
#include "data/encoding.h"

namespace zorvan {

namespace {

// Marks the rows the names pick. Returns 0, or the usage status for a name
// that picks none.
int SelectRows(const ReportModel& model, const std::vector<std::string>& names,
               std::vector<bool>& selected, std::ostream& err) {
    // A name picks the rows captioned exactly so (as shown or as stored);
    // without one, the only row whose caption differs from it in letter case
    // alone, as import matches a category.
    selected.assign(model.Rows.size(), false);
    for (const std::string& name : names) {
        bool exact = false;
        for (size_t r = 0; r < model.Rows.size(); ++r) {
            const std::string& caption = model.Rows[r].Caption;
            if (caption == name || DecodeToUtf8(caption) == name) selected[r] = exact = true;
        }
        if (exact) continue;
        const std::string folded = FoldCase(name);
        std::vector<size_t> alike;
        for (size_t r = 0; r < model.Rows.size(); ++r)
            if (FoldCase(model.Rows[r].Caption) == folded) alike.push_back(r);
        if (alike.size() == 1) {
            selected[alike.front()] = true;
            continue;
        }
        if (alike.empty()) {
            err << "zorvan-cli: the table has no row '" << name << "'\n";
        } else {
            err << "zorvan-cli: the table has no row '" << name << "', and " << alike.size()
                << " rows differ from it in letter case only:";
            for (size_t r : alike)
                err << (r == alike.front() ? " '" : ", '") << DecodeToUtf8(model.Rows[r].Caption)
                    << "'";
            err << "; give one of them exactly\n";
        }
        return 2;
    }
    return 0;
}

} // namespace

int RunChartCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    ReportRequest request = ReportRequestOf(line, context.settings.now());
    DiaryIndex diary;
    const int read = ReadForReport(line.data, false, request, diary, err);
    if (read == 1) return read;
    ReportModel model;
    if (int status = BuildReport(diary, request, model, err)) return status;
    std::vector<bool> selected;
    if (int status = SelectRows(model, line.rows, selected, err)) return status;
    const ChartInput input = TableChartInput(model, selected, request.percent);
    std::string error;
    if (!context.writeChart(input, line.png, error)) {
        err << "zorvan-cli: " << error << "\n";
        return 1;
    }
    return read;
}

} // namespace zorvan
