/*
 * Checks the report chart as a list of drawing operations, without painting anything. Tests build
 * rows of cell texts, pass them through Compute and pick operations out of the result by kind,
 * colour and position, since an operation does not say which part of the chart it belongs to.
 * Fixed text sizes make the expected pixel positions independent of installed fonts. The last
 * tests call the cell reader and the grid label formatter directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculation/chart.h"

namespace zorvan {
namespace {

// Every character 6 pixels wide, every text 13 pixels high.
class FixedMetrics : public FontMetrics {
  public:
    // Counts bytes, which equals characters here because the texts are plain ASCII.
    int TextWidth(const std::string& text) const override {
        return 6 * static_cast<int>(text.size());
    }
    int TextHeight(const std::string&) const override { return 13; }
};

// Nine captions to match the ColumnCount of 9 in DayInput: the name, seven days and the sum.
const std::vector<std::string> kDayCaptions = {"Name",      "02.01 Mon", "03.01 Tue",
                                               "04.01 Wed", "05.01 Thu", "06.01 Fri",
                                               "07.01 Sat", "08.01 Sun", "Sum"};

ChartRow Row(std::string caption, std::vector<std::string> cells, bool selected = true) {
    return ChartRow{std::move(caption), std::move(cells), selected};
}

// A day report: seven data cells, padded with "-", then the sum cell.
ChartRow DayRow(std::string caption, std::vector<std::string> data, bool selected = true) {
    // Lists longer than seven are cut as well. {"05:00"} becomes "05:00", six "-" and the sum
    // cell: eight cells for nine columns, as the row's caption fills the name column.
    data.resize(7, "-");
    data.push_back("Sum cell");
    return Row(std::move(caption), std::move(data), selected);
}

// Always describes the nine-column day report; tests of other widths fill a ChartInput themselves.
ChartInput DayInput(std::vector<ChartRow> rows, bool percentage = false) {
    ChartInput in;
    in.ColumnCount = 9;
    in.ColumnCaptions = kDayCaptions;
    in.Rows = std::move(rows);
    in.Percentage = percentage;
    return in;
}

Chart Compute(const ChartInput& in) {
    return ComputeChart(in, FixedMetrics());
}

// The full plot width is part of the test, so that the short lines of the legend are not counted.
bool IsGridLine(const ChartOp& op) {
    return op.Kind == ChartOpKind::Line && op.Pen == ChartSilver && op.Top == op.Bottom &&
           op.Left == ChartPlotLeft && op.Right == ChartPlotRight;
}

bool IsColumnLine(const ChartOp& op) {
    return op.Kind == ChartOpKind::Line && op.Pen == ChartSilver && op.Left == op.Right;
}

// Keeps the drawing order, which runs from the lowest value upwards, so the positions decrease
// down the list.
std::vector<int> GridYs(const Chart& c) {
    std::vector<int> ys;
    for (const ChartOp& op : c.Ops)
        if (IsGridLine(op)) ys.push_back(op.Top);
    return ys;
}

// Texts left of the plot area: the value labels.
std::vector<std::string> Labels(const Chart& c) {
    std::vector<std::string> labels;
    // The position tells labels from other texts. A column caption does not slip in: the first one
    // of a day report starts at 50 + 32 - 27 = 55, right of the plot's edge at 50.
    for (const ChartOp& op : c.Ops)
        if (op.Kind == ChartOpKind::Text && op.Left < ChartPlotLeft) labels.push_back(op.Text);
    return labels;
}

// The pointers lead into c.Ops, so the chart must outlive the result and stay unchanged; a
// temporary chart would leave them dangling.
std::vector<const ChartOp*> OpsOf(const Chart& c, ChartOpKind kind) {
    std::vector<const ChartOp*> ops;
    for (const ChartOp& op : c.Ops)
        if (op.Kind == kind) ops.push_back(&op);
    return ops;
}

// Only the picture every chart starts with: background, edge and plot frame.
void ExpectFrameOnly(const Chart& c) {
    // Stops this function before the indexing below could run past a shorter list. The calling
    // test itself goes on.
    ASSERT_EQ(c.Ops.size(), 3u);
    EXPECT_EQ(c.Ops[0].Kind, ChartOpKind::FillRect);
    EXPECT_EQ(c.Ops[0].Fill, ChartBackground);
    EXPECT_EQ(c.Ops[0].Right, 605);
    EXPECT_EQ(c.Ops[0].Bottom, 303);
    EXPECT_EQ(c.Ops[1].Kind, ChartOpKind::SunkenEdge);
    EXPECT_EQ(c.Ops[1].Right, 605);
    EXPECT_EQ(c.Ops[1].Bottom, 303);
    // The plot is 505 - 50 = 455 pixels wide, which gives each of seven days 65 pixels.
    const ChartOp& frame = c.Ops[2];
    EXPECT_EQ(frame.Kind, ChartOpKind::Rectangle);
    EXPECT_EQ(frame.Pen, ChartSilver);
    EXPECT_EQ(frame.Fill, ChartPlotArea);
    EXPECT_EQ(frame.Left, 50);
    EXPECT_EQ(frame.Top, 15);
    EXPECT_EQ(frame.Right, 505);
    EXPECT_EQ(frame.Bottom, 278);
}

TEST(ChartTest, NothingSelectedDrawsOnlyTheFrameAndSavesTheSelection) {
    Chart c =
        Compute(DayInput({DayRow("A", {"05:00"}, false), DayRow("Result", {"05:00"}, false)}));
    ExpectFrameOnly(c);
    // The selection is handed back even when no row is drawn, with one entry per row in row order.
    EXPECT_EQ(c.RowSelection, (std::vector<bool>{false, false}));
    EXPECT_EQ(c.Width, 605);
    EXPECT_EQ(c.Height, 303);
}

// One input that must leave the plot empty; the name goes into the failure message.
struct EmptyCase {
    const char* name;
    ChartInput input;
};

TEST(ChartTest, NothingDrawableGivesTheEmptyFrame) {
    ChartInput noColumns;
    noColumns.ColumnCount = 0;
    noColumns.Rows = {Row("Result", {"05:00"})};
    ChartInput oneColumn = noColumns;
    oneColumn.ColumnCount = 1;
    ChartInput twoColumns = noColumns; // "Name" and "Sum" only
    twoColumns.ColumnCount = 2;

    // The cases differ in cause: cells that do not fit the mode, gaps, too few columns, or no
    // cells at all. The first has readable values, but all below zero, and such a chart stays
    // empty; GridLinesAndLabels has a negative value drawn beside positive ones.
    const EmptyCase cases[] = {
        {"all negative percentages",
         DayInput({DayRow("Result", {"-12.00%", "-3.50%", "-0.25%", "-", "n/c"})}, true)},
        {"only gaps", DayInput({DayRow("A", {"-", "n/c", "-", "-", "n/c", "-", "-"})})},
        {"percent texts in time mode", DayInput({DayRow("A", {"12.35%", "1.00%"})})},
        {"time texts in percentage mode", DayInput({DayRow("A", {"01:00", "02:30"})}, true)},
        {"no data columns", noColumns},
        {"one column", oneColumn},
        {"name and sum only", twoColumns},
        {"no cells", DayInput({Row("Result", {})})},
    };
    for (const EmptyCase& ec : cases) {
        SCOPED_TRACE(ec.name);
        Chart c = Compute(ec.input);
        ExpectFrameOnly(c);
        EXPECT_EQ(c.RowSelection.size(), ec.input.Rows.size());
        // Each case has one selected row. It must be reported as selected although nothing of it
        // was drawn.
        EXPECT_TRUE(c.RowSelection[0]);
    }
}

// Cells are given without the padding, which DayRow adds. An empty ys means that the exact line
// positions are not compared.
struct GridCase {
    const char* name;
    bool percentage;
    std::vector<std::string> cells;
    std::vector<int> ys;
    std::vector<std::string> labels;
};

// A line's position is 277 - 262 * (value - lowest) / range, rounded. For 300 to 480 minutes,
// 05:30 gives 277 - 262 * 30 / 180 = 233.3, so 233. In the percentage case from -12 to 37.5, the
// line for -10 lies at 277 - 262 * 2 / 49.5 = 266.4, so 266. When all values are zero the scale
// runs to one hour or to 1%, which avoids a range of nothing.
TEST(ChartTest, GridLinesAndLabels) {
    const GridCase cases[] = {
        {"time 300 to 480",
         false,
         {"05:00", "07:00", "08:00"},
         {277, 233, 190, 146, 102, 59, 15},
         {"05:00", "05:30", "06:00", "06:30", "07:00", "07:30", "08:00"}},
        {"time 0 to 480",
         false,
         {"00:00", "-", "08:00"},
         {277, 222, 168, 113, 59},
         {"00:00", "01:40", "03:20", "05:00", "06:40"}},
        {"time all zero, empty cells read as 0",
         false,
         {"00:00", "", "00:00", "n/c"},
         {277, 233, 190, 146, 102, 59, 15},
         {"00:00", "00:10", "00:20", "00:30", "00:40", "00:50", "01:00"}},
        {"percentage all zero",
         true,
         {"0.00%", "0.00%", ""},
         {277, 225, 172, 120, 67, 15},
         {"0.0%", "0.2%", "0.4%", "0.6%", "0.8%", "1.0%"}},
        {"percentage -12 to 37.5, first grid value below the plot",
         true,
         {"-12.00%", "37.50%", "5.00%"},
         {266, 213, 161, 108, 55},
         {"-10%", "0%", "10%", "20%", "30%"}},
        {"time range over a day",
         false,
         {"100:00", "00:30"},
         {},
         {"00:00", "16:40", "33:20", "50:00", "66:40", "83:20", "100:00"}},
    };
    for (const GridCase& gc : cases) {
        SCOPED_TRACE(gc.name);
        Chart c = Compute(DayInput({DayRow("Result", gc.cells)}, gc.percentage));
        if (!gc.ys.empty()) {
            EXPECT_EQ(GridYs(c), gc.ys);
        }
        EXPECT_EQ(Labels(c), gc.labels);
        // Holds for every case, including the one without listed positions, so no line may leave
        // the plot.
        for (int y : GridYs(c)) {
            EXPECT_GE(y, ChartPlotTop - 1);
            EXPECT_LE(y, ChartPlotBottom - 1);
        }
    }
}

TEST(ChartTest, LabelsSitLeftOfTheScaleCentredOnTheirLine) {
    Chart c = Compute(DayInput({DayRow("Result", {"05:00", "07:00", "08:00"})}));
    std::vector<int> ys = GridYs(c);
    std::vector<const ChartOp*> labels;
    for (const ChartOp* op : OpsOf(c, ChartOpKind::Text))
        if (op->Left < ChartPlotLeft) labels.push_back(op);
    // Labels and lines are compared by index below, which needs equal counts and the same
    // bottom-to-top order.
    ASSERT_EQ(labels.size(), ys.size());
    for (size_t i = 0; i < ys.size(); ++i) {
        // "05:00" is 30 pixels wide and 13 high.
        EXPECT_EQ(labels[i]->Left, 50 - 30 - 4);
        // Half the text height, 13 / 2 = 6 in whole numbers, puts the middle of the label on its
        // line.
        EXPECT_EQ(labels[i]->Top, ys[i] - 6);
        EXPECT_EQ(labels[i]->Pen, ChartTextColor);
    }
}

TEST(ChartTest, DayReportColumnsAndPoints) {
    Chart c = Compute(
        DayInput({DayRow("A", {"01:00", "02:00", "03:00", "04:00", "05:00", "06:00", "07:00"})}));
    std::vector<int> xs;
    for (const ChartOp* op : OpsOf(c, ChartOpKind::Line))
        if (IsColumnLine(*op)) {
            xs.push_back(op->Left);
            EXPECT_EQ(op->Top, 15);
            EXPECT_EQ(op->Bottom, 278);
        }
    // Seven columns of 65 pixels. The lines mark left edges, so the first lies on the plot's own
    // edge and none is drawn at 505.
    EXPECT_EQ(xs, (std::vector<int>{50, 115, 180, 245, 310, 375, 440}));

    // Column captions centred under their column: "03.01 Tue" is 54 wide.
    std::vector<const ChartOp*> captions;
    // Captions are told from labels and legend texts by their top, 4 pixels below the plot's
    // bottom at 278.
    for (const ChartOp* op : OpsOf(c, ChartOpKind::Text))
        if (op->Top == 278 + 4) captions.push_back(op);
    ASSERT_EQ(captions.size(), 7u);
    EXPECT_EQ(captions[1]->Text, "03.01 Tue");
    // Half the column, 65 / 2 = 32 in whole numbers, less half the text width of 27.
    EXPECT_EQ(captions[1]->Left, 115 + 32 - 27);

    auto lines = OpsOf(c, ChartOpKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<int> px;
    for (const ChartPoint& p : lines[0]->Points)
        px.push_back(p.X);
    // Points sit in the middle of their columns, at 82.5, 147.5, 212.5 and so on. Exact halves go
    // to the even neighbour, hence 82 but 148, and the distances alternate between 66 and 64.
    EXPECT_EQ(px, (std::vector<int>{82, 148, 212, 278, 342, 408, 472}));
    // Range 60 to 420 minutes: the lowest value sits on the plot's bottom
    // edge, the highest 262 pixels above it.
    EXPECT_EQ(lines[0]->Points.front().Y, 278);
    EXPECT_EQ(lines[0]->Points.back().Y, 16);
    EXPECT_EQ(lines[0]->Pen, ChartSeriesColor(0));
}

// "n/c" and "-" give no point, and the line runs straight on from 212 to 342. An empty cell is not
// a gap: it counts as 0 and gets its point at 212.
TEST(ChartTest, GapIsBridgedWithoutMarker) {
    Chart c =
        Compute(DayInput({DayRow("A", {"01:00", "02:00", "", "n/c", "03:00", "-", "04:00"})}));
    auto lines = OpsOf(c, ChartOpKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<int> px;
    for (const ChartPoint& p : lines[0]->Points)
        px.push_back(p.X);
    EXPECT_EQ(px, (std::vector<int>{82, 148, 212, 342, 472}));

    // One marker per point, centred on it, plus the legend's circle.
    std::vector<const ChartOp*> markers;
    // The legend's circle is an ellipse too, but lies right of the plot.
    for (const ChartOp* op : OpsOf(c, ChartOpKind::Ellipse))
        if (op->Left < ChartPlotRight) markers.push_back(op);
    ASSERT_EQ(markers.size(), lines[0]->Points.size());
    for (size_t i = 0; i < markers.size(); ++i) {
        const ChartPoint& p = lines[0]->Points[i];
        EXPECT_EQ(markers[i]->Left, p.X - 4);
        EXPECT_EQ(markers[i]->Top, p.Y - 4);
        EXPECT_EQ(markers[i]->Right, p.X + 4);
        EXPECT_EQ(markers[i]->Bottom, p.Y + 4);
        // Filled with the plot's background colour, so the marker looks like an open ring.
        EXPECT_EQ(markers[i]->Fill, ChartPlotArea);
        EXPECT_EQ(markers[i]->Pen, ChartSeriesColor(0));
    }
    // The empty cell is drawn at 0, the bottom of the 0 to 4 hours range.
    EXPECT_EQ(lines[0]->Points[2].Y, 278);
}

TEST(ChartTest, SinglePointHasMarkerButNoLine) {
    Chart c = Compute(DayInput({DayRow("A", {"-", "02:00"})}));
    EXPECT_TRUE(OpsOf(c, ChartOpKind::Polyline).empty());
    std::vector<const ChartOp*> markers;
    for (const ChartOp* op : OpsOf(c, ChartOpKind::Ellipse))
        if (op->Left < ChartPlotRight) markers.push_back(op);
    ASSERT_EQ(markers.size(), 1u);
    // "02:00" stands in the second column, whose middle is 148; a marker reaches 4 pixels to each
    // side.
    EXPECT_EQ(markers[0]->Left, 148 - 4);
}

TEST(ChartTest, FifteenSeriesCycleColoursAndStackTheLegend) {
    std::vector<ChartRow> rows;
    // Sixteen rows with row 3 unselected leave fifteen series, one more than there are colours.
    for (int i = 0; i < 16; ++i)
        rows.push_back(DayRow("Row" + std::to_string(i), {"01:00", "02:00"}, i != 3));
    Chart c = Compute(DayInput(rows));
    ASSERT_EQ(c.RowSelection.size(), 16u);
    EXPECT_FALSE(c.RowSelection[3]);

    auto lines = OpsOf(c, ChartOpKind::Polyline);
    ASSERT_EQ(lines.size(), 15u);
    // Colours follow the drawn series and not the row number: Row4 is the fourth line and takes
    // colour 3, which Row3 would otherwise have had.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(lines[i]->Pen, ChartSeriesColor(i)) << i;
    // Written out as numbers, because a comparison with ChartSeriesColor would agree with whatever
    // colours that function returns.
    EXPECT_EQ(lines[14]->Pen, (ChartColor{255, 0, 0}));
    EXPECT_EQ(lines[13]->Pen, (ChartColor{128, 0, 128}));

    // Legend entries: line, circle and caption, 19 pixels apart for a text
    // height of 13, in row order with the unselected row left out.
    std::vector<const ChartOp*> legendLines, legendCircles, legendTexts;
    for (const ChartOp& op : c.Ops) {
        // Grid lines, column lines and plot markers all start left of this edge, so what remains
        // is the legend.
        if (op.Left < ChartPlotRight) continue;
        if (op.Kind == ChartOpKind::Line) legendLines.push_back(&op);
        if (op.Kind == ChartOpKind::Ellipse) legendCircles.push_back(&op);
        if (op.Kind == ChartOpKind::Text) legendTexts.push_back(&op);
    }
    ASSERT_EQ(legendLines.size(), 15u);
    ASSERT_EQ(legendCircles.size(), 15u);
    ASSERT_EQ(legendTexts.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // 19 is the text height of 13 plus 6. The last entry lies at 16 + 19 * 14 = 282, below the
        // plot's bottom at 278 but still within the chart's height of 303.
        int ly = 16 + 19 * i;
        EXPECT_EQ(legendLines[i]->Left, 515);
        EXPECT_EQ(legendLines[i]->Right, 544);
        EXPECT_EQ(legendLines[i]->Top, ly);
        EXPECT_EQ(legendLines[i]->Bottom, ly);
        EXPECT_EQ(legendLines[i]->Pen, lines[i]->Pen);
        EXPECT_EQ(legendCircles[i]->Left, 526);
        EXPECT_EQ(legendCircles[i]->Top, ly - 4);
        EXPECT_EQ(legendCircles[i]->Right, 534);
        EXPECT_EQ(legendCircles[i]->Bottom, ly + 4);
        EXPECT_EQ(legendTexts[i]->Left, 550);
        EXPECT_EQ(legendTexts[i]->Top, ly - 8);
    }
    EXPECT_EQ(legendTexts[2]->Text, "Row2");
    // Row3 is unselected, so Row4 moves up into its place without leaving a hole.
    EXPECT_EQ(legendTexts[3]->Text, "Row4");
}

TEST(ChartTest, WeekReportColumns) {
    ChartInput in;
    in.ColumnCount = 5; // three weeks
    in.ColumnCaptions = {"Name", "02.01 Mon", "09.01 Mon", "16.01 Mon", "Sum"};
    // Built with Row, since DayRow would pad the cells to seven days. "33:00" is the sum and must
    // not become a fourth point.
    in.Rows = {Row("Result", {"10:00", "12:00", "11:00", "33:00"})};
    Chart c = Compute(in);
    std::vector<int> xs;
    for (const ChartOp* op : OpsOf(c, ChartOpKind::Line))
        if (IsColumnLine(*op)) xs.push_back(op->Left);
    // cw = 455 / 3 = 151.67
    EXPECT_EQ(xs, (std::vector<int>{50, 201, 353}));
    auto lines = OpsOf(c, ChartOpKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<int> px;
    for (const ChartPoint& p : lines[0]->Points)
        px.push_back(p.X);
    // 1.5 * cw + 50 lies a hair above 277.5 in float.
    EXPECT_EQ(px, (std::vector<int>{126, 278, 429}));
}

// Neighbouring floats near 100000000 are 8 apart, so adding a small grid step changes nothing, and
// a loop that waits for the value to grow would not end. 3e38 minus -3e38 exceeds the largest
// float and becomes infinite.
TEST(ChartTest, DamagedNumbersNeverHang) {
    const std::vector<std::vector<std::string>> cases = {
        {"1e39%", "nan%", "inf%", "5.00%"},        // unreadable as float: gaps
        {"3e38%", "-3e38%"},                       // range beyond float
        {"100000000%", "100000008%"},              // steps lost in float rounding
        {"1e-40%", "0%"},                          // a range of almost nothing
        {"99999999999%", "0.5%", "-99999999999%"}, // huge but finite
    };
    for (const auto& cells : cases) {
        SCOPED_TRACE(cells[0]);
        Chart c = Compute(DayInput({DayRow("A", cells)}, true));
        // A generous limit that catches a flood of grid lines; a normal chart of one row stays far
        // below it.
        EXPECT_LT(c.Ops.size(), 500u);
        for (const ChartOp& op : c.Ops)
            for (const ChartPoint& p : op.Points) {
                // A few pixels of slack are allowed, but a position computed from an infinite or
                // undefined range would fall far outside.
                EXPECT_GE(p.Y, ChartPlotTop - 5);
                EXPECT_LE(p.Y, ChartPlotBottom + 5);
            }
    }
    Chart c = Compute(DayInput({DayRow("A", {"1e39%", "nan%", "5.00%"})}, true));
    auto lines = OpsOf(c, ChartOpKind::Polyline);
    EXPECT_TRUE(lines.empty()); // only "5.00%" is a point
}

// The value is compared for readable cells and ignored for the others.
struct CellCase {
    std::string text;
    bool percentage;
    bool readable;
    float value;
};

// Times are read as minutes, 7 * 60 + 5 = 425, and hours may exceed a day. In percentage mode the
// last character need not be "%", as "12.35x" shows, but what stands before it must be a number
// that fits a float.
TEST(ChartTest, CellValues) {
    const CellCase cases[] = {
        {"-", false, false, 0},        {"n/c", false, false, 0},
        {"-", true, false, 0},         {"n/c", true, false, 0},
        {"", false, true, 0},          {"", true, true, 0},
        {"07:05", false, true, 425},   {"100:00", false, true, 6000},
        {"12.35%", false, false, 0},   {"12.35%", true, true, 12.35f},
        {"-7.50%", true, true, -7.5f}, {"100.00%", true, true, 100},
        {"07:05", true, false, 0},     {"%", true, false, 0},
        {"abc%", true, false, 0},      {"1e39%", true, false, 0},
        {"nan%", true, false, 0},      {"12.35x", true, true, 12.35f},
    };
    for (const CellCase& cc : cases) {
        SCOPED_TRACE(cc.text + (cc.percentage ? " (percentage)" : " (time)"));
        // No case expects -1, so a reader that reports success without storing a value is noticed.
        float v = -1;
        EXPECT_EQ(ChartCellValue(cc.text, cc.percentage, v), cc.readable);
        if (cc.readable) {
            EXPECT_FLOAT_EQ(v, cc.value);
        }
    }
}

// The time cases pass 0 for decimals, which matter for percentages.
struct LabelCase {
    float v;
    bool percentage;
    int decimals;
    const char* text;
};

// Summing 0.2f three times is not exactly 0.6, so labels must be rounded to their decimals. Zero
// and values that round to it carry no minus sign. Minutes are cut and not rounded, 59.9 giving
// "00:59", and 1234 loses its last digit to become "1230%".
TEST(ChartTest, GridLabelTexts) {
    const LabelCase cases[] = {
        {0.2f, true, 1, "0.2%"},    {0.2f + 0.2f + 0.2f, true, 1, "0.6%"},
        {-10, true, 0, "-10%"},     {10, true, 0, "10%"},
        {-0.0f, true, 0, "0%"},     {-1e-7f, true, 1, "0.0%"},
        {0.05f, true, 2, "0.05%"},  {0.01f, true, 3, "0.010%"},
        {1234, true, 0, "1230%"},   {90, false, 0, "01:30"},
        {59.9f, false, 0, "00:59"}, {6000, false, 0, "100:00"},
    };
    for (const LabelCase& lc : cases) {
        SCOPED_TRACE(lc.text);
        EXPECT_EQ(ChartGridLabel(lc.v, lc.percentage, lc.decimals), lc.text);
    }
}

} // namespace
} // namespace zorvan
