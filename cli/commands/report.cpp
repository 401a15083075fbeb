// report: the report table of the given periods, as the reports window
// shows it.
#include <climits>
#include <cstdlib>

#include "calculation/tableforms.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/readdiary.h"
#include "cli/reportrequest.h"
#include "data/textforms.h"
#include "data/timetext.h"
#include "goals/progress.h"

namespace zorvan {

namespace {

// A cell as a number: minutes of a time ("12:30" is 750), or the percent of
// a percentage ("27.40%"), without the mark of a missed goal; nothing for a
// day without closed days ("-") or not yet calculated ("n/c").
void CellJson(const std::string& cell, bool percent, Json& json) {
    std::string text = cell;
    for (const char* mark : {kOverMark, kUnderMark}) {
        const std::string m = mark;
        if (text.size() > m.size() && text.compare(text.size() - m.size(), m.size(), m) == 0)
            text.erase(text.size() - m.size());
    }
    if (percent) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (!text.empty() && end && *end == '%' && end[1] == '\0') {
            json.Float(value);
            return;
        }
    } else if (text.find(':') != std::string::npos) {
        try {
            const int64_t minutes = TextToMinutes(text);
            if (minutes >= INT32_MIN && minutes <= INT32_MAX) {
                json.Int(static_cast<int32_t>(minutes));
                return;
            }
        } catch (const EConvertError&) {
        }
    }
    json.Null();
}

// The table as one JSON object, for scripts and status bars: the columns'
// captions and, per row, its caption and its cells as numbers.
void PrintReportJson(const ReportModel& model, const TextTable& table,
                     const ReportRequest& request, std::ostream& out) {
    Json json(out);
    json.Open('{');
    json.Field("version", 1);
    json.Field("caption", std::string_view(OneLineText(model.PeriodCaption)));
    json.Field("by", std::string_view(PeriodWord(request.period)));
    json.Field("mode", std::string_view(request.percent ? "percent" : "time"));
    json.Key("columns");
    json.Open('[');
    for (size_t c = 1; c < table.front().size(); ++c)
        json.Text(table.front()[c]);
    json.Close(']');
    json.Key("rows");
    json.Open('[');
    for (size_t r = 1; r < table.size(); ++r) {
        const std::vector<std::string>& line = table[r];
        if (line.empty()) continue;
        json.Open('{');
        json.Field("name", std::string_view(line.front()));
        json.Key("cells");
        json.Open('[');
        for (size_t c = 1; c < line.size(); ++c)
            CellJson(line[c], request.percent, json);
        json.Close(']');
        json.Close('}');
        json.FlushSometimes();
    }
    json.Close(']');
    json.Close('}');
    json.Raw("\n");
}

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
    if (format == "json") {
        PrintReportJson(model, table, request, out);
        return 0;
    }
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
    ReportRequest request = ReportRequestOf(line, context.settings.now());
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
