#pragma once
// The report chart as data: the selected rows of the report table drawn as
// line series over its data columns, worked out as a list of drawing
// operations at exact pixel positions. The reports window and zorvan-cli hand
// the list to the painter; nothing here knows about a screen.
#include <cstdint>
#include <string>
#include <vector>

namespace zorvan {

struct ChartRow {
    std::string Caption;
    // The row's cell texts; the last one is the sum cell and is not drawn.
    std::vector<std::string> Cells;
    bool Selected = false;
};

struct ChartInput {
    // Columns of the table list, "Name" and "Sum" included.
    int ColumnCount = 0;
    std::vector<std::string> ColumnCaptions;
    std::vector<ChartRow> Rows;
    bool Percentage = false;
};

// Text extents in the chart's font. A text may be UTF-8 or 8-bit bytes as the
// data file holds them; the implementation decodes it as it will be drawn.
class FontMetrics {
  public:
    virtual ~FontMetrics();
    virtual int TextWidth(const std::string& utf8OrBytes) const = 0;
    virtual int TextHeight(const std::string& utf8OrBytes) const = 0;
};

struct ChartColor {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const ChartColor& o) const { return R == o.R && G == o.G && B == o.B; }
    bool operator!=(const ChartColor& o) const { return !(*this == o); }
};

struct ChartPoint {
    int X = 0, Y = 0;
    bool operator==(const ChartPoint& o) const { return X == o.X && Y == o.Y; }
};

// Rectangles run from (Left, Top) to (Right, Bottom) with the right and bottom
// edges excluded.
enum class ChartOpKind {
    FillRect,   // box filled with Fill, no outline
    SunkenEdge, // two-pixel sunken soft 3-D border along the inside of the box
    Rectangle,  // box filled with Fill, one-pixel outline in Pen on its outermost pixels
    Line,       // from (Left, Top) to (Right, Bottom) in Pen, the end point not drawn
    Polyline,   // Points joined in order in Pen, each segment's end point not drawn
    Ellipse,    // ellipse inscribed in the box, filled with Fill, outlined in Pen
    Text,       // Text in Pen with its top-left corner at (Left, Top), transparent background
};

struct ChartOp {
    ChartOpKind Kind = ChartOpKind::FillRect;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    ChartColor Pen;
    ChartColor Fill;
    std::vector<ChartPoint> Points;
    std::string Text;
};

// The chart's first size, that of the reports window as it opens.
inline constexpr int ChartFirstWidth = 605, ChartFirstHeight = 303;

struct Chart {
    int Width = ChartFirstWidth, Height = ChartFirstHeight;
    std::vector<ChartOp> Ops;
    // The selected state of every table row, in row order, as the drawing saw it.
    std::vector<bool> RowSelection;
    // How far right of the plot area the widest legend entry reaches.
    int LegendWidth = 0;
};

// Colours of the chart.
inline constexpr ChartColor ChartBackground{223, 223, 223};
inline constexpr ChartColor ChartPlotArea{255, 255, 255};
inline constexpr ChartColor ChartSilver{192, 192, 192};
inline constexpr ChartColor ChartTextColor{0, 0, 0};
inline constexpr int ChartSeriesColorCount = 14;
// Series colour i (0 to 13); the fifteenth series starts again from the first.
ChartColor ChartSeriesColor(int i);

// The plot area at the first size, right and bottom excluded.
inline constexpr int ChartPlotLeft = 50, ChartPlotTop = 15, ChartPlotRight = 505,
                     ChartPlotBottom = 278;

// The plot area of a chart of any size: the scale keeps its room at the left,
// the legend its room at the right and the column captions theirs below; the
// plot area takes what the chart grew by, less what the legend's longest name
// needs beyond its first room (so a wider chart shows names that the first
// size cuts, and the first size stays as it always was).
struct ChartPlotBox {
    int Left = ChartPlotLeft, Top = ChartPlotTop, Right = ChartPlotRight, Bottom = ChartPlotBottom;
};
ChartPlotBox PlotBoxOf(const Chart& chart);

// The value of a data cell in the given mode; false for a gap ("-", "n/c",
// or a text that cannot be read in this mode). The empty text is 0.
bool ChartCellValue(const std::string& cell, bool percentage, float& value);

// The label of grid value v: minutes text in Time mode, fixed-point percent
// with the given decimals in Percentage mode.
std::string ChartGridLabel(float v, bool percentage, int decimals);

// The chart at its first size.
Chart ComputeChart(const ChartInput& input, const FontMetrics& metrics);
// The chart at the given size; a size below the first size is taken as the
// first size, so that the scale, the plot area and the legend always fit.
Chart ComputeChart(const ChartInput& input, const FontMetrics& metrics, int width, int height);

} // namespace zorvan
