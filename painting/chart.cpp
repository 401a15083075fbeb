#include "painting/chart.h"

#include <QPainter>
#include <QString>
#include <cstdlib>

#include "data/encoding.h"

namespace zorvan {

namespace {

QString ToQString(const std::string& text) {
    return QString::fromStdString(DecodeToUtf8(text));
}

QColor ToQColor(ChartColor c) {
    return QColor(c.R, c.G, c.B);
}

// Shapes are set pixel by pixel rather than left to QPainter's rasteriser, so
// that line ends, outlines and circles land on exactly the pixels the
// operation list names.
class PixelPainter {
  public:
    explicit PixelPainter(QPainter& painter) : P(painter) {}

    void Span(int x, int y, int w, int h, ChartColor c) {
        if (w <= 0 || h <= 0) return;
        P.fillRect(QRect(x, y, w, h), ToQColor(c));
    }
    void Pixel(int x, int y, ChartColor c) { Span(x, y, 1, 1, c); }

    // Bresenham from (x1, y1) towards (x2, y2); the end point itself stays
    // untouched, so that joined segments set each corner once.
    void Line(int x1, int y1, int x2, int y2, ChartColor c) {
        if (y1 == y2) {
            if (x1 < x2)
                Span(x1, y1, x2 - x1, 1, c);
            else if (x1 > x2)
                Span(x2 + 1, y1, x1 - x2, 1, c);
            return;
        }
        if (x1 == x2) {
            if (y1 < y2)
                Span(x1, y1, 1, y2 - y1, c);
            else
                Span(x1, y2 + 1, 1, y1 - y2, c);
            return;
        }
        long long dx = std::llabs(static_cast<long long>(x2) - x1);
        long long dy = -std::llabs(static_cast<long long>(y2) - y1);
        int sx = x1 < x2 ? 1 : -1;
        int sy = y1 < y2 ? 1 : -1;
        long long err = dx + dy;
        int x = x1, y = y1;
        while (x != x2 || y != y2) {
            Pixel(x, y, c);
            long long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    void Rectangle(int l, int t, int r, int b, ChartColor pen, ChartColor fill) {
        if (r - l <= 0 || b - t <= 0) return;
        Span(l, t, r - l, b - t, fill);
        Span(l, t, r - l, 1, pen);
        Span(l, b - 1, r - l, 1, pen);
        Span(l, t, 1, b - t, pen);
        Span(r - 1, t, 1, b - t, pen);
    }

    // The ellipse that fills the box: a pixel belongs to it when its centre
    // lies within the ellipse through the box's outer edges; the outline is
    // every such pixel with a side neighbour outside.
    void Ellipse(int l, int t, int r, int b, ChartColor pen, ChartColor fill) {
        const int w = r - l, h = b - t;
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
        const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
        const double a = w / 2.0, bb = h / 2.0;
        auto inside = [&](int x, int y) {
            if (x < l || x >= r || y < t || y >= b) return false;
            double u = (x - cx) / a, v = (y - cy) / bb;
            return u * u + v * v <= 1.0;
        };
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                if (!inside(x, y)) continue;
                bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                            !inside(x, y + 1);
                Pixel(x, y, edge ? pen : fill);
            }
    }

    // The sunken client edge: a dark grey and white outer border, a black and
    // light grey inner one; the bottom and right sides own the corners they
    // share with the top and left.
    void SunkenEdge(int l, int t, int r, int b) {
        static constexpr ChartColor outerTopLeft{128, 128, 128}, outerBottomRight{255, 255, 255},
            innerTopLeft{0, 0, 0}, innerBottomRight{227, 227, 227};
        Border(l, t, r, b, outerTopLeft, outerBottomRight);
        Border(l + 1, t + 1, r - 1, b - 1, innerTopLeft, innerBottomRight);
    }

  private:
    void Border(int l, int t, int r, int b, ChartColor topLeft, ChartColor bottomRight) {
        if (r - l <= 0 || b - t <= 0) return;
        Span(l, t, r - l - 1, 1, topLeft);
        Span(l, t, 1, b - t - 1, topLeft);
        Span(l, b - 1, r - l, 1, bottomRight);
        Span(r - 1, t, 1, b - t, bottomRight);
    }

    QPainter& P;
};

} // namespace

QtFontMetrics::QtFontMetrics(const QFont& font) : Metrics(font) {}

int QtFontMetrics::TextWidth(const std::string& utf8OrBytes) const {
    return Metrics.horizontalAdvance(ToQString(utf8OrBytes));
}

int QtFontMetrics::TextHeight(const std::string&) const {
    // One line's height, whatever the text: ascent plus descent.
    return Metrics.height();
}

QFont ChartFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // 8 points at 96 dots per inch.
    font.setPixelSize(11);
    // Crisp single-colour glyphs like the rest of the picture.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage PaintChart(const Chart& chart, const QFont& font) {
    const int width = chart.Width > 0 ? chart.Width : 1;
    const int height = chart.Height > 0 ? chart.Height : 1;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font, &image);
    PixelPainter pixels(painter);

    for (const ChartOp& op : chart.Ops) {
        switch (op.Kind) {
        case ChartOpKind::FillRect:
            pixels.Span(op.Left, op.Top, op.Right - op.Left, op.Bottom - op.Top, op.Fill);
            break;
        case ChartOpKind::SunkenEdge:
            pixels.SunkenEdge(op.Left, op.Top, op.Right, op.Bottom);
            break;
        case ChartOpKind::Rectangle:
            pixels.Rectangle(op.Left, op.Top, op.Right, op.Bottom, op.Pen, op.Fill);
            break;
        case ChartOpKind::Line:
            pixels.Line(op.Left, op.Top, op.Right, op.Bottom, op.Pen);
            break;
        case ChartOpKind::Polyline:
            for (size_t i = 1; i < op.Points.size(); ++i)
                pixels.Line(op.Points[i - 1].X, op.Points[i - 1].Y, op.Points[i].X, op.Points[i].Y,
                            op.Pen);
            break;
        case ChartOpKind::Ellipse:
            pixels.Ellipse(op.Left, op.Top, op.Right, op.Bottom, op.Pen, op.Fill);
            break;
        case ChartOpKind::Text:
            painter.setPen(QPen(ToQColor(op.Pen), 1));
            // The operation gives the text's top-left corner; QPainter wants
            // the baseline.
            painter.drawText(QPoint(op.Left, op.Top + metrics.ascent()), ToQString(op.Text));
            break;
        }
    }
    painter.end();
    return image;
}

} // namespace zorvan
