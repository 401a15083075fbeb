#pragma once
// The report table as text, in the forms the reports window copies and
// exports and zorvan-cli prints, and as the chart's input. Cells are the
// table's bytes; every form gives UTF-8, decoded as the windows show texts.
#include <string>
#include <string_view>
#include <vector>

#include "calculation/chart.h"
#include "calculation/report.h"

namespace zorvan {

// The header line first, then one line per row (as VisibleTable gives it).
using TextTable = std::vector<std::vector<std::string>>;

// A cell as one line: tabs and line breaks, which would split a line-per-row
// form, become spaces.
std::string OneLineText(std::string_view bytes);

// Tab-separated lines, every cell on one line: the header, then the rows of
// the table at the given body positions (0 is the first row after the
// header; positions past the end are left out).
std::string TabSeparatedText(const TextTable& table, const std::vector<int>& rows);
// The same with every row.
std::string TabSeparatedText(const TextTable& table);

enum class CsvStyle {
    // RFC 4180: a field with a comma, quote or line break is quoted, quotes
    // are doubled, lines end with CR LF; a line break stays inside its field.
    Standard,
    // For line-based tools: every cell on one line first, lines end with LF.
    OneLinePerRow,
};
std::string CsvText(const TextTable& table, CsvStyle style);

// Columns padded to their widest cell, two spaces apart: names to the left,
// figures to the right; no trailing spaces.
std::string AlignedText(const TextTable& table);

// What the chart reads: the table's column captions and cell texts, and
// which rows are selected (by row position; rows past the end of selected
// are not). An Average column is left out.
ChartInput TableChartInput(const ReportModel& model, const std::vector<bool>& selected,
                           bool percentage);

} // namespace zorvan
