#pragma once
// Draws the chart's operation list into a picture, pixel for pixel.
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include "calculation/chart.h"

namespace zorvan {

// Text extents in a Qt font; byte texts are decoded as the painter draws them.
class QtFontMetrics : public FontMetrics {
  public:
    explicit QtFontMetrics(const QFont& font);
    int TextWidth(const std::string& utf8OrBytes) const override;
    int TextHeight(const std::string& utf8OrBytes) const override;

  private:
    QFontMetrics Metrics;
};

// The chart's font: a plain 8-point sans-serif face, sized in pixels so that
// the layout does not depend on the screen's resolution.
QFont ChartFont();

// The chart as a Format_RGB32 picture of chart.Width x chart.Height pixels.
// Lines, rectangles and circles are set pixel by pixel, so that every point
// of the operation list lands exactly where the list says; texts are drawn in
// the given font.
QImage PaintChart(const Chart& chart, const QFont& font);

} // namespace zorvan
