#include <dlfcn.h>

#include <set>

#include "cli/chart_module.h"
#include "cli/output.h"
#include "data/encoding.h"
#include "data/locale.h"
#include "data/paths.h"
#include "data/textforms.h"
#include "reports/core_chart.h"
#include "reports/core_report.h"
#include "reports/core_weeks.h"

namespace zorvan {

namespace {

// Number of characters a UTF-8 text takes on a terminal, roughly: one per code point.
size_t DisplayWidth(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Tabs and line breaks inside a name would break the line-per-row forms.
std::string OneLine(const std::string& bytes) {
    std::string s = DecodeToUtf8(bytes);
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Computes the table as the reports window does when it is shown with the
// given weeks selected. Returns 0 or the usage status.
int BuildReport(const TDays& days, const TArray& compounds, const ReportRequest& request,
                ReportModel& model, std::ostream& err) {
    std::vector<WeekRow> weeks = BuildWeekList(days, request.firstDay);
    std::set<double> selected;
    if (request.all) {
        for (const WeekRow& w : weeks)
            selected.insert(w.Start);
    }
    for (const std::string& text : request.weeks) {
        auto date = ReadDate(text, request.currentYear);
        if (!date) {
            err << "zorvan-cli: '" << text << "' is not a date (dd.mm.yy)\n";
            return 2;
        }
        bool found = false;
        for (const WeekRow& w : weeks) {
            if (*date >= w.Start && *date <= w.Start + 6) {
                selected.insert(w.Start);
                found = true;
                break;
            }
        }
        if (!found) {
            err << "zorvan-cli: no week of the week list holds '" << text << "'\n";
            return 2;
        }
    }
    model.CollectReportCategories(days);
    model.BuildRows(compounds);
    model.ComputeTable(days, compounds, std::vector<double>(selected.begin(), selected.end()),
                       request.percent ? ReportMode::Percentage : ReportMode::Time,
                       LocaleDayNames());
    return 0;
}

} // namespace

int PrintWeeks(const TDays& days, const ReportRequest& request, std::ostream& out) {
    for (const WeekRow& w : BuildWeekList(days, request.firstDay))
        out << w.Caption << "\n";
    return 0;
}

int PrintReport(const TDays& days, const TArray& compounds, const ReportRequest& request,
                std::ostream& out, std::ostream& err) {
    ReportModel model;
    if (int status = BuildReport(days, compounds, request, model, err)) return status;
    std::vector<std::vector<std::string>> table = VisibleTable(model);
    for (auto& line : table)
        for (auto& cell : line)
            cell = OneLine(cell);
    out << OneLine(model.PeriodCaption) << "\n";
    if (request.format == "text") {
        std::vector<size_t> widths;
        for (const auto& line : table)
            for (size_t c = 0; c < line.size(); ++c) {
                if (widths.size() <= c) widths.push_back(0);
                widths[c] = std::max(widths[c], DisplayWidth(line[c]));
            }
        for (const auto& line : table) {
            std::string text;
            for (size_t c = 0; c < line.size(); ++c) {
                if (c) text += "  ";
                // Names to the left, figures to the right.
                std::string pad(widths[c] - DisplayWidth(line[c]), ' ');
                text += c == 0 ? line[c] + pad : pad + line[c];
            }
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            out << text << "\n";
        }
        return 0;
    }
    const bool csv = request.format == "csv";
    for (const auto& line : table) {
        for (size_t c = 0; c < line.size(); ++c) {
            if (c) out << (csv ? ',' : '\t');
            out << (csv ? CsvField(line[c]) : line[c]);
        }
        out << "\n";
    }
    return 0;
}

int WriteChart(const TDays& days, const TArray& compounds, const ReportRequest& request,
               std::ostream& err) {
    ReportModel model;
    if (int status = BuildReport(days, compounds, request, model, err)) return status;
    ChartInput input;
    input.ColumnCount = static_cast<int>(model.Columns.size());
    input.ColumnCaptions = model.Columns;
    input.Percentage = request.percent;
    std::set<std::string> wanted(request.rows.begin(), request.rows.end());
    std::set<std::string> found;
    for (const ReportRow& row : model.Rows) {
        ChartRow r;
        r.Caption = row.Caption;
        r.Cells = row.Cells;
        const std::string shown = DecodeToUtf8(row.Caption);
        r.Selected = wanted.count(shown) || wanted.count(row.Caption);
        if (r.Selected) found.insert(wanted.count(shown) ? shown : row.Caption);
        input.Rows.push_back(std::move(r));
    }
    for (const std::string& name : wanted) {
        if (!found.count(name)) {
            err << "zorvan-cli: the table has no row '" << name << "'\n";
            return 2;
        }
    }
    // Beside the executable in a build, in <prefix>/lib/zorvan when installed.
    std::string module = ExecutableDirectory() + ZORVAN_CHART_MODULE;
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const std::string installed =
            ExecutableDirectory() + "../lib/zorvan/" + ZORVAN_CHART_MODULE;
        if (void* h = ::dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            handle = h;
            module = installed;
        }
    }
    auto write = handle ? reinterpret_cast<ZorvanWriteChartPng>(::dlsym(handle, ZORVAN_CHART_ENTRY))
                        : nullptr;
    if (!write) {
        const char* why = ::dlerror();
        err << "zorvan-cli: cannot load the chart painter " << module << ": "
            << (why ? why : "no entry point") << "\n";
        return 1;
    }
    std::string error;
    if (!write(input, request.png, error)) {
        err << "zorvan-cli: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace zorvan
