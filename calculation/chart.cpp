#include "calculation/chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "data/timetext.h"

namespace zorvan {

FontMetrics::~FontMetrics() = default;

namespace {

// Far more than any range can need (five to ten lines); only damaged data that
// makes v + step round back to v could reach it.
constexpr int kMaxGridLines = 200;

// Pixel positions are worked out from float scales; these keep a wild value
// (NaN, huge numbers) from becoming undefined behaviour on its way to int.
constexpr long double kPixelLimit = 1e9L;

int TruncToInt(long double x) {
    if (std::isnan(x)) return 0;
    if (x > kPixelLimit) x = kPixelLimit;
    if (x < -kPixelLimit) x = -kPixelLimit;
    return static_cast<int>(x); // toward zero
}

// Nearest integer, halves to even (the default rounding mode).
int NearestInt(long double x) {
    if (std::isnan(x)) return 0;
    return TruncToInt(std::nearbyint(x));
}

ChartOp MakeBox(ChartOpKind kind, int l, int t, int r, int b, ChartColor pen, ChartColor fill) {
    ChartOp op;
    op.Kind = kind;
    op.Left = l;
    op.Top = t;
    op.Right = r;
    op.Bottom = b;
    op.Pen = pen;
    op.Fill = fill;
    return op;
}

ChartOp MakeLine(int x1, int y1, int x2, int y2, ChartColor pen) {
    return MakeBox(ChartOpKind::Line, x1, y1, x2, y2, pen, ChartColor{});
}

ChartOp MakeText(int left, int top, std::string text) {
    ChartOp op = MakeBox(ChartOpKind::Text, left, top, left, top, ChartTextColor, ChartColor{});
    op.Text = std::move(text);
    return op;
}

// The data cells of a row are all but the last (the sum), and no more than
// the table has data columns.
std::vector<std::optional<float>> RowValues(const ChartRow& row, int dataColumns, bool percentage) {
    std::vector<std::optional<float>> values;
    if (row.Cells.empty()) return values;
    size_t n = row.Cells.size() - 1;
    if (dataColumns < 0) dataColumns = 0;
    if (n > static_cast<size_t>(dataColumns)) n = static_cast<size_t>(dataColumns);
    values.reserve(n);
    for (size_t c = 0; c < n; ++c) {
        float v = 0;
        if (ChartCellValue(row.Cells[c], percentage, v))
            values.emplace_back(v);
        else
            values.emplace_back();
    }
    return values;
}

} // namespace

ChartColor ChartSeriesColor(int i) {
    static constexpr ChartColor colors[ChartSeriesColorCount] = {
        {255, 0, 0}, {255, 127, 0}, {255, 255, 0}, {0, 255, 0},   {0, 255, 255},
        {0, 0, 255}, {255, 0, 255}, {128, 0, 0},   {192, 64, 0},  {128, 128, 0},
        {0, 128, 0}, {0, 128, 128}, {0, 0, 128},   {128, 0, 128},
    };
    i %= ChartSeriesColorCount;
    if (i < 0) i += ChartSeriesColorCount;
    return colors[i];
}

bool ChartCellValue(const std::string& cell, bool percentage, float& value) {
    if (cell == "-" || cell == "n/c") return false;
    if (cell.empty()) {
        value = 0;
        return true;
    }
    if (percentage) {
        // The cell ends in "%"; the rest is a number with "." as separator,
        // read without regard to the locale.
        const char* first = cell.data();
        const char* last = cell.data() + cell.size() - 1;
        double d = 0;
        auto [end, ec] = std::from_chars(first, last, d);
        if (ec != std::errc() || end != last || first == last) return false;
        float f = static_cast<float>(d);
        if (!std::isfinite(f)) return false;
        value = f;
        return true;
    }
    try {
        value = static_cast<float>(TextToMinutes(cell));
        return true;
    } catch (...) {
        // A percent text left over from the other mode, or anything else
        // that is not a time: no point, and the drawing goes on.
        return false;
    }
}

std::string ChartGridLabel(float v, bool percentage, int decimals) {
    if (!percentage) {
        // Sums of minutes go beyond int32 in a damaged diary: truncated in
        // 64 bits, held within them.
        long double x = std::isfinite(v) ? std::trunc(static_cast<long double>(v)) : 0;
        x = std::clamp(x, -9e18L, 9e18L);
        return MinutesToText(static_cast<int64_t>(x));
    }

    if (decimals < 0) decimals = 0;
    long double x = v;
    if (!std::isfinite(x)) x = 0;
    // At most decimals + 3 significant digits, so that the float sums of the
    // grid steps do not show their last bits in a label.
    int keep = decimals;
    if (std::fabs(x) >= 1) {
        int intDigits = static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
        int allowed = decimals + 3 - intDigits;
        if (allowed < keep) keep = allowed;
    }
    long double scale = std::pow(10.0L, static_cast<long double>(keep));
    long double r = std::round(x * scale) / scale; // halves away from zero
    if (r == 0) r = 0;                             // no "-0%"

    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(r),
                                   std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    return text + "%";
}

namespace {

using RowValueList = std::vector<std::vector<std::optional<float>>>;

struct ValueRange {
    float Low = 1e30f;
    float High = -1e30f;
};

// How values become pixels. The named values are floats; what lies between
// them is worked out in extended precision.
struct Scale {
    float Low = 0;            // the value at the bottom of the plot area
    long double Range = 0;    // from the bottom to the top
    float PixelsPerValue = 0; // vertical
    float ColumnWidth = 0;    // horizontal, per data column
    float Magnitude = 0;      // the power of ten the grid step is built on
    float Step = 0;           // between grid lines
    int Decimals = 0;         // of the grid labels in Percentage mode
};

void DrawFrame(Chart& chart) {
    chart.Ops.push_back(MakeBox(ChartOpKind::FillRect, 0, 0, chart.Width, chart.Height,
                                ChartBackground, ChartBackground));
    chart.Ops.push_back(MakeBox(ChartOpKind::SunkenEdge, 0, 0, chart.Width, chart.Height,
                                ChartColor{}, ChartColor{}));
    const ChartPlotBox plot = PlotBoxOf(chart);
    chart.Ops.push_back(MakeBox(ChartOpKind::Rectangle, plot.Left, plot.Top, plot.Right,
                                plot.Bottom, ChartSilver, ChartPlotArea));
}

// Notes every row's selected state in the chart and reads the values of the
// selected rows; returns their range.
ValueRange ReadSelectedRows(const ChartInput& in, int dataColumns, Chart& chart,
                            RowValueList& values) {
    ValueRange range;
    values.assign(in.Rows.size(), {});
    chart.RowSelection.reserve(in.Rows.size());
    for (size_t r = 0; r < in.Rows.size(); ++r) {
        const ChartRow& row = in.Rows[r];
        chart.RowSelection.push_back(row.Selected);
        if (!row.Selected) continue;
        values[r] = RowValues(row, dataColumns, in.Percentage);
        for (const auto& v : values[r]) {
            if (!v) continue;
            if (*v < range.Low) range.Low = *v;
            if (*v > range.High) range.High = *v;
        }
    }
    return range;
}

// Minutes are drawn between whole hours at both ends.
void WidenToWholeHours(ValueRange& range) {
    float high = static_cast<float>(std::nearbyint(static_cast<long double>(range.High) / 60) * 60);
    float low = static_cast<float>(std::trunc(static_cast<long double>(range.Low) / 60) * 60);
    if (high < range.High) high = static_cast<float>(high + 60.0L);
    if (low > range.Low) low = static_cast<float>(low - 60.0L);
    if (!(low < high)) high = static_cast<float>(low + 60.0L);
    range.High = high;
    range.Low = low;
}

// A grid step of one, two or five times a power of ten that gives about
// four or five grid lines over the range; false when the range is too wild
// for any.
bool ChooseGridStep(Scale& scale) {
    const float fifth = static_cast<float>(scale.Range / 5);
    if (!(fifth > 0) || !std::isfinite(fifth)) return false;
    float magnitude = static_cast<float>(
        std::pow(10.0L, std::trunc(std::log10(std::fabs(static_cast<long double>(fifth))))));
    if (fifth < 1) magnitude = static_cast<float>(magnitude / 10.0L);
    if (!(magnitude > 0) || !std::isfinite(magnitude)) return false;

    const long double multiples = std::trunc(fifth / static_cast<long double>(magnitude));
    int multiple = multiples > 1000 ? 1000 : static_cast<int>(multiples);
    if (multiple > 5) {
        magnitude = static_cast<float>(magnitude * 10.0L);
        multiple = multiple / 5;
    }
    auto lineCount = [&](int of) {
        const long double step = static_cast<long double>(of) * magnitude;
        return step > 0 ? scale.Range / step : std::numeric_limits<long double>::infinity();
    };
    if (lineCount(multiple) > 5.1L) multiple = multiple * 2;
    if (lineCount(multiple) < 3.5L) multiple = multiple / 2;
    if (multiple < 1) multiple = 1;
    const float step = static_cast<float>(static_cast<long double>(multiple) * magnitude);
    if (!(step > 0) || !std::isfinite(step)) return false;

    scale.Magnitude = magnitude;
    scale.Step = step;
    scale.Decimals =
        step >= 1 ? 0 : 1 - TruncToInt(std::trunc(std::log10(static_cast<long double>(step))));
    return true;
}

// The scale for a value range over the data columns; none when float cannot
// tell the ends of the range apart or no scale can be drawn for it.
std::optional<Scale> ComputeScale(const ValueRange& range, int dataColumns,
                                  const ChartPlotBox& plot) {
    Scale scale;
    scale.Low = range.Low;
    scale.Range = static_cast<long double>(range.High) - range.Low;
    if (!std::isfinite(scale.Range) || !(scale.Range > 0) || !(range.High - range.Low > 0))
        return std::nullopt;
    scale.PixelsPerValue = static_cast<float>((plot.Bottom - plot.Top - 1) / scale.Range);
    scale.ColumnWidth =
        static_cast<float>(static_cast<long double>(plot.Right - plot.Left) / dataColumns);
    if (!std::isfinite(scale.PixelsPerValue)) return std::nullopt;
    if (!ChooseGridStep(scale)) return std::nullopt;
    return scale;
}

// The horizontal grid lines with their labels, from the first multiple of
// twice the magnitude (rounded, halves away from zero) at or above the
// bottom; one below the plot area is skipped.
void DrawGrid(Chart& chart, const Scale& scale, bool percentage, const FontMetrics& metrics) {
    const ChartPlotBox plot = PlotBoxOf(chart);
    long double halfSteps = scale.Low / (2.0L * scale.Magnitude);
    halfSteps = halfSteps > 0 ? halfSteps + 0.5L : halfSteps - 0.5L;
    float value = static_cast<float>(2.0L * std::trunc(halfSteps) * scale.Magnitude);

    for (int line = 0; line < kMaxGridLines; ++line) {
        const int y =
            plot.Bottom -
            TruncToInt((static_cast<long double>(value) - scale.Low) * scale.PixelsPerValue +
                       0.5L) -
            1;
        if (y < plot.Top - 1) break;
        if (y <= plot.Bottom - 1) {
            chart.Ops.push_back(MakeLine(plot.Left, y, plot.Right, y, ChartSilver));
            std::string label = ChartGridLabel(value, percentage, scale.Decimals);
            const int width = metrics.TextWidth(label);
            const int height = metrics.TextHeight(label);
            chart.Ops.push_back(MakeText(plot.Left - width - 4, y - height / 2, label));
        }
        value = static_cast<float>(static_cast<long double>(value) + scale.Step);
    }
}

// A vertical line at the start of each data column, its caption centred
// under the column.
void DrawColumns(Chart& chart, const Scale& scale, int dataColumns,
                 const std::vector<std::string>& captions, const FontMetrics& metrics) {
    const ChartPlotBox plot = PlotBoxOf(chart);
    for (int i = 0; i < dataColumns; ++i) {
        const int x = plot.Left + TruncToInt(static_cast<long double>(i) * scale.ColumnWidth);
        chart.Ops.push_back(MakeLine(x, plot.Top, x, plot.Bottom, ChartSilver));
        std::string caption = static_cast<size_t>(i) + 1 < captions.size() ? captions[i + 1] : "";
        const int width = metrics.TextWidth(caption);
        chart.Ops.push_back(
            MakeText(x + TruncToInt(static_cast<long double>(scale.ColumnWidth) * 0.5L) - width / 2,
                     plot.Bottom + 4, caption));
    }
}

// Each selected row in its colour: an entry of the legend right of the plot
// area, and its values as points joined by a line.
void DrawSeries(Chart& chart, const ChartInput& in, const RowValueList& values, const Scale& scale,
                const FontMetrics& metrics) {
    const ChartPlotBox plot = PlotBoxOf(chart);
    const int right = plot.Right;
    int legendY = plot.Top + 1;
    int colorIndex = 0;
    for (size_t r = 0; r < in.Rows.size(); ++r) {
        if (!chart.RowSelection[r]) continue;
        const ChartRow& row = in.Rows[r];
        const ChartColor pen = ChartSeriesColor(colorIndex);

        chart.Ops.push_back(MakeLine(right + 10, legendY, right + 39, legendY, pen));
        chart.Ops.push_back(MakeBox(ChartOpKind::Ellipse, right + 21, legendY - 4, right + 29,
                                    legendY + 4, pen, ChartPlotArea));
        const int height = metrics.TextHeight(row.Caption);
        chart.Ops.push_back(MakeText(right + 45, legendY - (2 * height) / 3, row.Caption));
        legendY += (3 * height) / 2;

        std::vector<ChartPoint> points;
        for (size_t c = 0; c < values[r].size(); ++c) {
            if (!values[r][c]) continue;
            const long double value = *values[r][c];
            ChartPoint p;
            p.X = NearestInt((static_cast<long double>(c) + 0.5L) * scale.ColumnWidth + plot.Left);
            p.Y = NearestInt(plot.Bottom - (value - scale.Low) * scale.PixelsPerValue);
            points.push_back(p);
        }
        // Gaps are bridged: the line runs from each point to the next one.
        if (points.size() >= 2) {
            ChartOp line = MakeBox(ChartOpKind::Polyline, 0, 0, 0, 0, pen, ChartColor{});
            line.Points = points;
            chart.Ops.push_back(std::move(line));
        }
        for (const ChartPoint& p : points)
            chart.Ops.push_back(MakeBox(ChartOpKind::Ellipse, p.X - 4, p.Y - 4, p.X + 4, p.Y + 4,
                                        pen, ChartPlotArea));

        colorIndex = (colorIndex + 1) % ChartSeriesColorCount;
    }
}

} // namespace

ChartPlotBox PlotBoxOf(const Chart& chart) {
    ChartPlotBox plot;
    const int extra = std::max(0, chart.Width - ChartFirstWidth);
    const int legendShort = std::max(0, ChartPlotRight + extra + chart.LegendWidth - chart.Width);
    plot.Right = ChartPlotRight + extra - std::min(extra, legendShort);
    plot.Bottom = ChartPlotBottom + std::max(0, chart.Height - ChartFirstHeight);
    return plot;
}

Chart ComputeChart(const ChartInput& in, const FontMetrics& metrics) {
    return ComputeChart(in, metrics, ChartFirstWidth, ChartFirstHeight);
}

Chart ComputeChart(const ChartInput& in, const FontMetrics& metrics, int width, int height) {
    Chart chart;
    chart.Width = std::max(width, ChartFirstWidth);
    chart.Height = std::max(height, ChartFirstHeight);
    // The legend's entries: the line and point, then the name, as DrawSeries
    // places them, and a little air after it.
    for (const ChartRow& row : in.Rows)
        if (row.Selected)
            chart.LegendWidth =
                std::max(chart.LegendWidth, 45 + metrics.TextWidth(row.Caption) + 4);
    DrawFrame(chart);

    // "Name" and "Sum" are no data columns.
    const int dataColumns = in.ColumnCount - 2;
    RowValueList values;
    ValueRange range = ReadSelectedRows(in, dataColumns, chart, values);
    // Without data columns there is nowhere to draw a point.
    if (dataColumns <= 0) return chart;
    if (range.High < 0) return chart;
    if (!(range.High > range.Low)) range.High = range.Low + 1;
    if (!in.Percentage) WidenToWholeHours(range);

    const std::optional<Scale> scale = ComputeScale(range, dataColumns, PlotBoxOf(chart));
    if (!scale) return chart;
    DrawGrid(chart, *scale, in.Percentage, metrics);
    DrawColumns(chart, *scale, dataColumns, in.ColumnCaptions, metrics);
    DrawSeries(chart, in, values, *scale, metrics);
    return chart;
}

} // namespace zorvan
