#pragma once
// Controls placed at fixed positions that follow a window as it grows: each
// control keeps its first geometry and each of its edges moves by a share of
// what the window grew by since its first size. At the first size every
// control is exactly where it was placed.
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

namespace platform {

// The share of the extra width (left, right) or height (top, bottom) by which
// an edge moves: 0 keeps it where it was placed, 1 moves it with the window's
// right or bottom edge.
struct Edges {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The usual ways of following the window.
inline constexpr Edges kStays{0, 0, 0, 0};
inline constexpr Edges kMovesDown{0, 1, 0, 1};
inline constexpr Edges kGrowsDown{0, 0, 0, 1};
inline constexpr Edges kGrowsBothWays{0, 0, 1, 1};

class Anchors {
  public:
    // frame is the widget whose growth the controls follow; its size now is
    // the first size.
    explicit Anchors(const QWidget* frame);

    // Notes the control's geometry now as its first geometry.
    void Add(QWidget* control, Edges edges);
    // Places every control for the frame's size now.
    void Apply() const;
    // Where a control of first geometry first goes when the frame is extra
    // larger than its first size.
    static QRect Place(const QRect& first, Edges edges, QSize extra);

  private:
    struct Anchor {
        QWidget* Control;
        QRect First;
        Edges Follows;
    };
    const QWidget* frame_;
    QSize firstSize_;
    QVector<Anchor> anchors_;
};

} // namespace platform
