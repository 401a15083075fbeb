#pragma once
// The report table as data: the period caption, the column captions and the
// rows with their cell texts, exactly as the reports window's table list
// shows them. The window and the CLI only render it.
#include <cstdint>
#include <string>
#include <vector>

#include "calculation/periods.h"
#include "data/diaryindex.h"
#include "data/textforms.h"
#include "data/util.h"

namespace zorvan {

enum class ReportMode { Time, Percentage };

// What the table is made of beyond the selection and the mode: the period
// the selected starts are of, and whether an Average column follows Sum.
struct ReportOptions {
    ReportPeriod Period = ReportPeriod::Week;
    bool Averages = false;
};

struct ReportRow {
    std::string Caption;
    bool RowMarker = false; // the Result row, drawn highlighted
    std::vector<std::string> Cells;
};

class ReportModel {
  public:
    // One item per category name found in closed days' totals; during a week
    // report also the accumulator of the week being computed.
    TReport ReportCategories{&TCategoryData::Class};
    // Per row (no item for Result) the minutes of the whole period; its own
    // Duration and Value the period's total minutes and value. Its Durations
    // are int32 fields: they hold the sums below, kept at the fields' bounds.
    TReport RowTotals{&TCategoryData::Class};
    // The sums of minutes whole (64 bits, which no diary's minutes fill): per
    // RowTotals item, and the period's total.
    std::vector<int64_t> RowMinutes;
    int64_t TotalMinutes = 0;
    int32_t CategoryRowCount = 0;
    std::string PeriodCaption = "Selected";
    // Column captions; empty while no week is selected (or before the first
    // computation): then no cell is visible.
    std::vector<std::string> Columns;
    // Category rows, "Result", compound rows.
    std::vector<ReportRow> Rows;
    // The last column is "Average", after "Sum": the chart leaves it out.
    bool AverageColumn = false;
    // A "Goal" column follows them all (goals/ adds it): the chart leaves it
    // out too.
    bool GoalColumn = false;

    // Rebuilds ReportCategories from the closed days, by date; of one date
    // every closed day counts, in table order.
    void CollectReportCategories(const DiaryIndex& diary);
    void CollectReportCategories(const TDays& days);
    // Rebuilds the rows and RowTotals' items from ReportCategories and the
    // compound table (a TArray of TCombined).
    void BuildRows(const TArray& compounds);
    // Every row gets exactly columnCount empty cells, the table one more
    // column for the names.
    void SetColumnCount(int32_t columnCount);
    // The table for the selected period starts (serials from the period
    // list): none clears the columns; one week or one month gives a day
    // report, one column per day; one year gives one column per month, and
    // several periods one column per period from the earliest to the latest.
    // Of each date every closed day counts. A start that no calendar can
    // show is ignored.
    void ComputeTable(const DiaryIndex& diary, const TArray& compounds,
                      const std::vector<double>& selectedStarts, ReportMode mode,
                      const DayNames& names, const ReportOptions& options = {});
    void ComputeTable(const TDays& days, const TArray& compounds,
                      const std::vector<double>& selectedStarts, ReportMode mode,
                      const DayNames& names, const ReportOptions& options = {});

  private:
    // One column per day from first to last.
    void ComputeDayReport(const DiaryIndex& diary, const TArray& compounds, int64_t first,
                          int64_t last, ReportMode mode, const DayNames& names, bool averages);
    // One column per period of the given kind from the one starting at first
    // to the one starting at last.
    void ComputeSpanReport(const DiaryIndex& diary, const TArray& compounds, ReportPeriod columns,
                           int64_t first, int64_t last, ReportMode mode, const DayNames& names,
                           bool averages);
    // The caption, the columns "Name", one per data column, "Sum" and with
    // averages "Average", and the row count of the categories.
    void StartTable(std::string caption, int64_t dataColumns, bool averages);
    // Writes the Result cell of a column: the minutes, or the value.
    void SetResultCell(size_t cell, ReportMode mode, int64_t minutes, float value);
    void FillSumColumn(size_t cell, ReportMode mode);
    // The Sum column's minutes divided by the columns that hold a closed day;
    // in Percentage mode the Sum column's shares.
    void FillAverageColumn(size_t cell, ReportMode mode, int64_t closedColumns);
    // Writes a cell; nothing for a row or cell that the table does not have.
    void SetCell(int32_t row, size_t cell, std::string text);
};

// What the table list shows: the column captions, then per row its caption
// and cells, each line cut or padded with empty texts to the column count.
std::vector<std::vector<std::string>> VisibleTable(const ReportModel& model);

} // namespace zorvan
