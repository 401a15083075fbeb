#include "reports/core_chart.h"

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
    if (!percentage) return MinutesToText(TruncToInt(v));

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

Chart ComputeChart(const ChartInput& in, const FontMetrics& metrics) {
    Chart chart;
    const int left = ChartPlotLeft, top = ChartPlotTop, right = ChartPlotRight,
              bottom = ChartPlotBottom;

    chart.Ops.push_back(MakeBox(ChartOpKind::FillRect, 0, 0, chart.Width, chart.Height,
                                ChartBackground, ChartBackground));
    chart.Ops.push_back(MakeBox(ChartOpKind::SunkenEdge, 0, 0, chart.Width, chart.Height,
                                ChartColor{}, ChartColor{}));
    chart.Ops.push_back(
        MakeBox(ChartOpKind::Rectangle, left, top, right, bottom, ChartSilver, ChartPlotArea));

    const int K = in.ColumnCount - 2;
    const bool pct = in.Percentage;

    // Value range over the selected rows.
    float mn = 1e30f, mx = -1e30f;
    std::vector<std::vector<std::optional<float>>> values(in.Rows.size());
    chart.RowSelection.reserve(in.Rows.size());
    for (size_t r = 0; r < in.Rows.size(); ++r) {
        const ChartRow& row = in.Rows[r];
        chart.RowSelection.push_back(row.Selected);
        if (!row.Selected) continue;
        values[r] = RowValues(row, K, pct);
        for (const auto& v : values[r]) {
            if (!v) continue;
            if (*v < mn) mn = *v;
            if (*v > mx) mx = *v;
        }
    }
    // Without data columns there is nowhere to draw a point.
    if (K <= 0) return chart;
    if (mx < 0) return chart;
    if (!(mx > mn)) mx = mn + 1;

    if (!pct) {
        // Whole hours at both ends.
        float hi = static_cast<float>(std::nearbyint(static_cast<long double>(mx) / 60) * 60);
        float lo = static_cast<float>(std::trunc(static_cast<long double>(mn) / 60) * 60);
        if (hi < mx) hi = static_cast<float>(hi + 60.0L);
        if (lo > mn) lo = static_cast<float>(lo - 60.0L);
        if (!(lo < hi)) hi = static_cast<float>(lo + 60.0L);
        mx = hi;
        mn = lo;
    }

    // Values so far apart (or so close at such a size) that float cannot
    // tell them apart: no scale can be drawn for them.
    const long double range = static_cast<long double>(mx) - mn;
    if (!std::isfinite(range) || !(range > 0) || !(mx - mn > 0)) return chart;

    // The named scale values are floats; what lies between them is worked out
    // in extended precision.
    const float sy = static_cast<float>((bottom - top - 1) / range);
    const float cw = static_cast<float>(static_cast<long double>(right - left) / K);
    if (!std::isfinite(sy)) return chart;

    const float raw = static_cast<float>(range / 5);
    if (!(raw > 0) || !std::isfinite(raw)) return chart;
    float mag = static_cast<float>(
        std::pow(10.0L, std::trunc(std::log10(std::fabs(static_cast<long double>(raw))))));
    if (raw < 1) mag = static_cast<float>(mag / 10.0L);
    if (!(mag > 0) || !std::isfinite(mag)) return chart;

    long double gq = std::trunc(raw / static_cast<long double>(mag));
    int g = gq > 1000 ? 1000 : static_cast<int>(gq);
    if (g > 5) {
        mag = static_cast<float>(mag * 10.0L);
        g = g / 5;
    }
    auto lines = [&](int gg) {
        long double s = static_cast<long double>(gg) * mag;
        return s > 0 ? range / s : std::numeric_limits<long double>::infinity();
    };
    if (lines(g) > 5.1L) g = g * 2;
    if (lines(g) < 3.5L) g = g / 2;
    if (g < 1) g = 1;
    const float step = static_cast<float>(static_cast<long double>(g) * mag);
    if (!(step > 0) || !std::isfinite(step)) return chart;

    const int decimals =
        step >= 1 ? 0 : 1 - TruncToInt(std::trunc(std::log10(static_cast<long double>(step))));

    // The first grid value: min rounded, halves away from zero, to a multiple
    // of 2 * mag; it may lie below the plot area and is then skipped.
    long double t = mn / (2.0L * mag);
    t = t > 0 ? t + 0.5L : t - 0.5L;
    float v = static_cast<float>(2.0L * std::trunc(t) * mag);

    for (int n = 0; n < kMaxGridLines; ++n) {
        int y = bottom - TruncToInt((static_cast<long double>(v) - mn) * sy + 0.5L) - 1;
        if (y < top - 1) break;
        if (y <= bottom - 1) {
            chart.Ops.push_back(MakeLine(left, y, right, y, ChartSilver));
            std::string label = ChartGridLabel(v, pct, decimals);
            int w = metrics.TextWidth(label);
            int h = metrics.TextHeight(label);
            chart.Ops.push_back(MakeText(left - w - 4, y - h / 2, label));
        }
        v = static_cast<float>(static_cast<long double>(v) + step);
    }

    for (int i = 0; i < K; ++i) {
        int x = left + TruncToInt(static_cast<long double>(i) * cw);
        chart.Ops.push_back(MakeLine(x, top, x, bottom, ChartSilver));
        std::string caption =
            static_cast<size_t>(i) + 1 < in.ColumnCaptions.size() ? in.ColumnCaptions[i + 1] : "";
        int w = metrics.TextWidth(caption);
        chart.Ops.push_back(MakeText(x + TruncToInt(static_cast<long double>(cw) * 0.5L) - w / 2,
                                     bottom + 4, caption));
    }

    int ly = top + 1;
    int ci = 0;
    for (size_t r = 0; r < in.Rows.size(); ++r) {
        if (!chart.RowSelection[r]) continue;
        const ChartRow& row = in.Rows[r];
        const ChartColor pen = ChartSeriesColor(ci);

        chart.Ops.push_back(MakeLine(right + 10, ly, right + 39, ly, pen));
        chart.Ops.push_back(MakeBox(ChartOpKind::Ellipse, right + 21, ly - 4, right + 29, ly + 4,
                                    pen, ChartPlotArea));
        int h = metrics.TextHeight(row.Caption);
        chart.Ops.push_back(MakeText(right + 45, ly - (2 * h) / 3, row.Caption));
        ly += (3 * h) / 2;

        std::vector<ChartPoint> points;
        for (size_t c = 0; c < values[r].size(); ++c) {
            if (!values[r][c]) continue;
            long double val = *values[r][c];
            ChartPoint p;
            p.X = NearestInt((static_cast<long double>(c) + 0.5L) * cw + left);
            p.Y = NearestInt(bottom - (val - mn) * sy);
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

        ci = (ci + 1) % ChartSeriesColorCount;
    }
    return chart;
}

} // namespace zorvan
