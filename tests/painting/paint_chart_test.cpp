/*
 * Paints a small day report into a QImage and checks it pixel by pixel, without a reference
 * picture. ComputeChart lays out the drawing steps and PaintChart carries them out. Frames, lines
 * and markers are checked at exact coordinates, while text is only looked for as black pixels
 * within an area, so that glyph shapes do not matter.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "painting/chart.h"
#include "support/gui_application.h"

namespace zorvan {
namespace {

class PaintChartTest : public testsupport::GuiApplicationTest {
  protected:
    // Measures and paints with the same font, because the layout depends on the text sizes that
    // the metrics report.
    static QImage Paint(const ChartInput& in) {
        QFont font = ChartFont();
        return PaintChart(ComputeChart(in, QtFontMetrics(font)), font);
    }

    // A day report with one selected row: 01:00, 02:00, 02:00 in the first
    // three days, so that the range is 60 to 120 minutes and the last two
    // points lie on one row of pixels, y = 16.
    static ChartInput OneRow() {
        ChartInput in;
        // Name, seven days and Sum make 9 columns; the row holds 8 values, since its caption fills
        // the Name column.
        in.ColumnCount = 9;
        in.ColumnCaptions = {"Name",      "02.01 Mon", "03.01 Tue", "04.01 Wed", "05.01 Thu",
                             "06.01 Fri", "07.01 Sat", "08.01 Sun", "Sum"};
        in.Rows = {{"A", {"01:00", "02:00", "02:00", "-", "-", "-", "-", "05:00"}, true}};
        return in;
    }
};

QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

struct PixelCase {
    int x, y;
    QRgb colour;
    const char* what;
};

void ExpectPixels(const QImage& image, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& pc : cases) {
        SCOPED_TRACE(pc.what);
        // The mask drops the alpha byte, so only red, green and blue are compared.
        QRgb got = image.pixel(pc.x, pc.y) & 0xFFFFFF;
        EXPECT_EQ(got, pc.colour & 0xFFFFFF) << "at " << pc.x << "," << pc.y << ": " << qRed(got)
                                             << "," << qGreen(got) << "," << qBlue(got);
    }
}

// One exact match is enough. QRect counts its right and bottom as inside: QRect(2, 2, 47, 298)
// covers x 2 to 48 and y 2 to 299.
bool HasColourIn(const QImage& image, QRect area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
}

TEST_F(PaintChartTest, EmptyChartShowsBackgroundEdgeAndFrame) {
    ChartInput in = OneRow();
    in.Rows[0].Selected = false;
    QImage image = Paint(in);
    ASSERT_EQ(image.size(), QSize(605, 303));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const QRgb bg = Rgb(223, 223, 223), white = Rgb(255, 255, 255), silver = Rgb(192, 192, 192);
    // The plot box goes from 50,15 to 505,278 with the far ends left out, so the frame's last
    // pixel is 504,277. The chart's edge is two pixels wide, on the right x = 603 and 604.
    ExpectPixels(image, {
                            {10, 100, bg, "background left of the plot"},
                            {550, 150, bg, "background where the legend would be"},
                            {300, 150, white, "inside the plot"},
                            {51, 16, white, "first pixel inside the frame"},
                            {50, 15, silver, "frame, top left"},
                            {504, 277, silver, "frame, bottom right"},
                            {505, 150, bg, "right of the frame"},
                            {300, 278, bg, "below the frame"},
                            {0, 100, Rgb(128, 128, 128), "outer edge, left"},
                            {100, 0, Rgb(128, 128, 128), "outer edge, top"},
                            {1, 100, Rgb(0, 0, 0), "inner edge, left"},
                            {604, 100, white, "outer edge, right"},
                            {100, 302, white, "outer edge, bottom"},
                            {603, 100, Rgb(227, 227, 227), "inner edge, right"},
                            {604, 0, white, "top right corner belongs to the right side"},
                            {2, 2, bg, "inside the edge"},
                        });
    // No grid, labels or legend: the background left and right of the plot is plain.
    EXPECT_FALSE(HasColourIn(image, QRect(2, 2, 47, 298), Rgb(0, 0, 0)));
    EXPECT_FALSE(HasColourIn(image, QRect(506, 2, 96, 298), Rgb(0, 0, 0)));
}

TEST_F(PaintChartTest, OneSeriesInRed) {
    QImage image = Paint(OneRow());
    const QRgb red = Rgb(255, 0, 0), white = Rgb(255, 255, 255), silver = Rgb(192, 192, 192),
               bg = Rgb(223, 223, 223);
    // Seven days share 455 pixels, 65 each: the first column line is at 50 + 65 = 115 and the
    // second day's marker in the middle of its column, at about 147. The 60 minutes of the range
    // span about 260 rows, so 01:10, 50 minutes below the top value, lies about 217 rows under y =
    // 16, at 233.
    ExpectPixels(image, {
                            {180, 16, red, "line between the last two points"},
                            {147, 16, white, "inside the marker, painted over the line"},
                            {144, 16, red, "marker outline, left"},
                            {151, 16, red, "marker outline, right"},
                            {148, 12, red, "marker outline, top"},
                            {148, 19, red, "marker outline, bottom"},
                            {143, 16, white, "just left of the marker"},
                            {300, 233, silver, "grid line at 01:10"},
                            {505, 233, bg, "grid line stops before its end point"},
                            {115, 100, silver, "column line"},
                            {115, 278, bg, "column line stops before its end point"},
                            {515, 16, red, "legend line start"},
                            {543, 16, red, "legend line end"},
                            {544, 16, bg, "legend line stops before its end point"},
                            {530, 16, white, "legend circle inside"},
                            {526, 16, red, "legend circle outline"},
                        });
    EXPECT_TRUE(HasColourIn(image, QRect(550, 6, 40, 16), Rgb(0, 0, 0))) << "legend caption";
    // The area covers y 225 to 240, the rows around the grid line at 233 that this label belongs
    // to.
    EXPECT_TRUE(HasColourIn(image, QRect(2, 225, 46, 16), Rgb(0, 0, 0))) << "scale label";
    EXPECT_TRUE(HasColourIn(image, QRect(50, 282, 65, 16), Rgb(0, 0, 0))) << "column caption";
}

// Widths are compared with each other, as their absolute values depend on the font found. The lone
// byte E9 is not valid UTF-8, while C3 A9 is the same letter in UTF-8, so equal widths show that
// both forms are decoded.
TEST_F(PaintChartTest, FontMetricsDecodeByteTexts) {
    QtFontMetrics metrics(ChartFont());
    EXPECT_GT(metrics.TextWidth("05:00"), 0);
    EXPECT_GT(metrics.TextHeight("05:00"), 0);
    EXPECT_GT(metrics.TextWidth("05:00:00"), metrics.TextWidth("05:00"));
    // A Windows-1252 byte measures like the letter it stands for.
    EXPECT_EQ(metrics.TextWidth("Caf\xE9"), metrics.TextWidth("Caf\xC3\xA9"));
    EXPECT_EQ(ChartFont().pixelSize(), 11);
}

} // namespace
} // namespace zorvan
