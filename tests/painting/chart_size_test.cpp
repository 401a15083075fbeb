// The chart at other sizes than its first: the plot area takes what the chart
// grew by, and at the first size the chart is the one the window always drew.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "calculation/chart.h"
#include "painting/chart.h"
#include "support/gui_application.h"

namespace zorvan {
namespace {

// Every character 6 pixels wide, every text 13 pixels high.
class SizeMetrics : public FontMetrics {
  public:
    int TextWidth(const std::string& text) const override {
        return 6 * static_cast<int>(text.size());
    }
    int TextHeight(const std::string&) const override { return 13; }
};

ChartInput WeekInput(bool percentage) {
    ChartInput in;
    in.ColumnCount = 6;
    in.ColumnCaptions = {"Name", "05.01 Mon", "12.01 Mon", "19.01 Mon", "26.01 Mon", "Sum"};
    in.Percentage = percentage;
    if (percentage) {
        in.Rows = {{"Work", {"80.5%", "-", "61%", "70%", "x"}, true},
                   {"Play", {"19.5%", "n/c", "39%", "30%", "x"}, false},
                   {"Result", {"100%", "100%", "100%", "100%", "x"}, true}};
    } else {
        in.Rows = {{"Work", {"26:20", "07:50", "-", "04:50", "x"}, true},
                   {"Play", {"03:07", "00:43", "00:40", "", "x"}, true},
                   {"Result", {"29:27", "08:33", "05:30", "04:50", "x"}, false}};
    }
    return in;
}

bool SameOps(const Chart& a, const Chart& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.Ops.size() != b.Ops.size() ||
        a.RowSelection != b.RowSelection)
        return false;
    for (size_t i = 0; i < a.Ops.size(); ++i) {
        const ChartOp& x = a.Ops[i];
        const ChartOp& y = b.Ops[i];
        if (x.Kind != y.Kind || x.Left != y.Left || x.Top != y.Top || x.Right != y.Right ||
            x.Bottom != y.Bottom || x.Pen != y.Pen || x.Fill != y.Fill || !(x.Points == y.Points) ||
            x.Text != y.Text)
            return false;
    }
    return true;
}

TEST(ChartSize, AtTheFirstSizeOrBelowItIsTheChartOfTheFirstSize) {
    const SizeMetrics metrics;
    struct Case {
        int width, height;
    };
    for (bool percentage : {false, true}) {
        const Chart first = ComputeChart(WeekInput(percentage), metrics);
        ASSERT_GT(first.Ops.size(), 10u);
        for (const Case& c :
             {Case{605, 303}, Case{604, 302}, Case{100, 303}, Case{605, 0}, Case{-5, -5}}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
            EXPECT_TRUE(
                SameOps(ComputeChart(WeekInput(percentage), metrics, c.width, c.height), first));
        }
    }
}

// A name too long for the legend's first room is cut at the first size, as
// it always was; a wider chart gives it the room it needs before the plot
// area takes the rest.
TEST(ChartSize, AWiderChartShowsTheLegendsLongNamesWhole) {
    const SizeMetrics metrics;
    ChartInput in = WeekInput(false);
    in.Rows[0].Caption = "Quarterly planning"; // 18 characters: 108 pixels
    struct Case {
        int width;
        int right; // of the plot area
    };
    // The entry needs 45 + 108 + 4 pixels right of the plot area.
    for (const Case& c : {Case{605, 505}, Case{620, 505}, Case{700, 543}, Case{1500, 1343}}) {
        SCOPED_TRACE(c.width);
        const Chart chart = ComputeChart(in, metrics, c.width, 303);
        EXPECT_EQ(PlotBoxOf(chart).Right, c.right);
        for (const ChartOp& op : chart.Ops)
            if (op.Text == "Quarterly planning" && c.width >= 700) {
                EXPECT_EQ(op.Left, c.right + 45);
                EXPECT_LE(op.Left + 108, c.width);
            }
    }
    // At the first size nothing changes for it.
    const Chart first = ComputeChart(in, metrics);
    EXPECT_TRUE(SameOps(ComputeChart(in, metrics, 605, 303), first));
    EXPECT_EQ(PlotBoxOf(first).Right, 505);
}

TEST(ChartSize, ThePlotAreaTakesWhatTheChartGrewBy) {
    const SizeMetrics metrics;
    struct Case {
        int width, height;
        int right, bottom; // of the plot area
    };
    for (const Case& c : {Case{605, 303, 505, 278}, Case{806, 303, 706, 278},
                          Case{605, 480, 505, 455}, Case{1500, 900, 1400, 875}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Chart chart = ComputeChart(WeekInput(false), metrics, c.width, c.height);
        EXPECT_EQ(chart.Width, c.width);
        EXPECT_EQ(chart.Height, c.height);
        const ChartPlotBox box = PlotBoxOf(chart);
        EXPECT_EQ(box.Left, 50);
        EXPECT_EQ(box.Top, 15);
        EXPECT_EQ(box.Right, c.right);
        EXPECT_EQ(box.Bottom, c.bottom);

        ASSERT_GE(chart.Ops.size(), 3u);
        EXPECT_EQ(chart.Ops[0].Right, c.width);
        EXPECT_EQ(chart.Ops[0].Bottom, c.height);
        EXPECT_EQ(chart.Ops[1].Right, c.width);
        EXPECT_EQ(chart.Ops[1].Bottom, c.height);
        EXPECT_EQ(
            QRect(chart.Ops[2].Left, chart.Ops[2].Top, chart.Ops[2].Right, chart.Ops[2].Bottom),
            QRect(50, 15, c.right, c.bottom));

        int gridLines = 0, columnLines = 0, legendLines = 0, points = 0;
        for (const ChartOp& op : chart.Ops) {
            if (op.Kind == ChartOpKind::Line && op.Pen == ChartSilver && op.Top == op.Bottom) {
                // A grid line crosses the whole plot area, inside it.
                ++gridLines;
                EXPECT_EQ(op.Left, 50);
                EXPECT_EQ(op.Right, c.right);
                EXPECT_GE(op.Top, 14);
                EXPECT_LE(op.Top, c.bottom - 1);
            } else if (op.Kind == ChartOpKind::Line && op.Pen == ChartSilver) {
                ++columnLines;
                EXPECT_EQ(op.Top, 15);
                EXPECT_EQ(op.Bottom, c.bottom);
            } else if (op.Kind == ChartOpKind::Line) {
                // The legend stays right of the plot area.
                ++legendLines;
                EXPECT_EQ(op.Left, c.right + 10);
                EXPECT_EQ(op.Right, c.right + 39);
            } else if (op.Kind == ChartOpKind::Polyline) {
                for (const ChartPoint& p : op.Points) {
                    ++points;
                    EXPECT_GT(p.X, 50);
                    EXPECT_LT(p.X, c.right);
                    EXPECT_GE(p.Y, 15 - 1);
                    EXPECT_LE(p.Y, c.bottom);
                }
            }
        }
        EXPECT_GE(gridLines, 3);
        EXPECT_EQ(columnLines, 4);
        EXPECT_EQ(legendLines, 2);
        EXPECT_EQ(points, 3 + 4);
    }
}

class ChartPictureSize : public testsupport::GuiApplicationTest {};

TEST_F(ChartPictureSize, TheFirstSizeGivesTheSamePictureALargerOneALargerPicture) {
    const QFont font = ChartFont();
    const QtFontMetrics metrics(font);
    for (bool percentage : {false, true}) {
        SCOPED_TRACE(percentage ? "Percentage" : "Time");
        const QImage first = PaintChart(ComputeChart(WeekInput(percentage), metrics), font);
        ASSERT_EQ(first.size(), QSize(605, 303));
        EXPECT_EQ(PaintChart(ComputeChart(WeekInput(percentage), metrics, 605, 303), font), first);

        const QImage larger =
            PaintChart(ComputeChart(WeekInput(percentage), metrics, 905, 503), font);
        ASSERT_EQ(larger.size(), QSize(905, 503));
        EXPECT_NE(larger.copy(0, 0, 605, 303), first);
        // The plot area's outline has its corner at the new place, and the
        // background lies beyond it where the legend is.
        EXPECT_EQ(larger.pixel(804, 477) & 0xFFFFFF, 0xC0C0C0u);
        EXPECT_EQ(larger.pixel(805, 478) & 0xFFFFFF, 0xDFDFDFu);
        EXPECT_EQ(larger.pixel(890, 400) & 0xFFFFFF, 0xDFDFDFu);
    }
}

} // namespace
} // namespace zorvan
