/*
 * Renders a report table as tab-separated, CSV or column-aligned text and also prepares it as
 * chart input. The text forms decode each cell to UTF-8 first and then join, quote or pad it, so
 * separators and widths apply to the final text. The chart path starts from VisibleTable instead
 * and passes the cells on undecoded.
 */
#include "calculation/tableforms.h"

#include <algorithm>

#include "data/encoding.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// Number of characters a UTF-8 text takes on a terminal, roughly: one per code point.
size_t DisplayWidth(const std::string& utf8) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, of which only C3
    // counts, giving width 1.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void AppendTabLine(std::string& out, const std::vector<std::string>& cells) {
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c) out += '\t';
        out += OneLineText(cells[c]);
    }
    out += '\n';
}

} // namespace

std::string OneLineText(std::string_view bytes) {
    return TsvField(DecodeToUtf8(bytes));
}

std::string TabSeparatedText(const TextTable& table, const std::vector<int>& rows) {
    std::string out;
    if (table.empty()) return out;
    AppendTabLine(out, table.front());
    // Body row r is table line r + 1. With a header and three rows the size is 4, so r = 2 passes
    // and r = 3 is dropped. Order and repeats in rows are kept.
    for (int r : rows)
        if (r >= 0 && static_cast<size_t>(r) + 1 < table.size())
            AppendTabLine(out, table[static_cast<size_t>(r) + 1]);
    return out;
}

std::string TabSeparatedText(const TextTable& table) {
    std::vector<int> rows;
    // Written as r + 1 < size because size() - 1 would wrap around on an empty table.
    for (size_t r = 0; r + 1 < table.size(); ++r)
        rows.push_back(static_cast<int>(r));
    return TabSeparatedText(table, rows);
}

std::string CsvText(const TextTable& table, CsvStyle style) {
    const bool oneLine = style == CsvStyle::OneLinePerRow;
    std::string out;
    for (const auto& line : table) {
        for (size_t c = 0; c < line.size(); ++c) {
            if (c) out += ',';
            out += CsvField(oneLine ? OneLineText(line[c]) : DecodeToUtf8(line[c]));
        }
        out += oneLine ? "\n" : "\r\n";
    }
    return out;
}

std::string AlignedText(const TextTable& table) {
    TextTable shown = table;
    std::vector<size_t> widths;
    for (auto& line : shown)
        for (size_t c = 0; c < line.size(); ++c) {
            line[c] = OneLineText(line[c]);
            // Lines may differ in length, so widths grows whenever a line reaches a new column.
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], DisplayWidth(line[c]));
        }
    std::string out;
    for (const auto& line : shown) {
        std::string text;
        for (size_t c = 0; c < line.size(); ++c) {
            if (c) text += "  ";
            // Cannot go below zero, since widths[c] is the maximum over these same texts. A
            // two-character figure in a column of width 5 gets three spaces in front.
            const std::string pad(widths[c] - DisplayWidth(line[c]), ' ');
            text += c == 0 ? line[c] + pad : pad + line[c];
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out += text;
        out += '\n';
    }
    return out;
}

ChartInput TableChartInput(const ReportModel& model, const std::vector<bool>& selected,
                           bool percentage) {
    TextTable table = VisibleTable(model);
    // The chart draws the data columns and leaves out the sums; an average
    // is no data column either, nor is a goal.
    if (model.GoalColumn)
        for (std::vector<std::string>& line : table)
            if (!line.empty()) line.pop_back();
    // Each flag removes one cell from the end, so these columns must come last in the table.
    if (model.AverageColumn)
        for (std::vector<std::string>& line : table)
            if (!line.empty()) line.pop_back();
    ChartInput input;
    input.ColumnCaptions = std::move(table.front());
    // Counted from the captions, as the table's header line has just been moved away.
    input.ColumnCount = static_cast<int>(input.ColumnCaptions.size());
    input.Percentage = percentage;
    input.Rows.reserve(table.size() - 1);
    for (size_t r = 1; r < table.size(); ++r) {
        std::vector<std::string>& line = table[r];
        ChartRow row;
        if (!line.empty()) {
            row.Caption = std::move(line.front());
            row.Cells.assign(std::make_move_iterator(line.begin() + 1),
                             std::make_move_iterator(line.end()));
        }
        row.Selected = r - 1 < selected.size() && selected[r - 1];
        input.Rows.push_back(std::move(row));
    }
    return input;
}

} // namespace zorvan
