#include "platform/anchors.h"

#include <QWidget>
#include <cmath>

namespace platform {

Anchors::Anchors(const QWidget* frame) : frame_(frame), firstSize_(frame->size()) {}

void Anchors::Add(QWidget* control, Edges edges) {
    anchors_.push_back({control, control->geometry(), edges});
}

QRect Anchors::Place(const QRect& first, Edges edges, QSize extra) {
    // Two edges with the same share move by the same amount, so that controls
    // that meet at their first size still meet.
    const auto by = [](double share, int extent) {
        return static_cast<int>(std::lround(share * extent));
    };
    const int left = first.left() + by(edges.Left, extra.width());
    const int top = first.top() + by(edges.Top, extra.height());
    const int right = first.x() + first.width() + by(edges.Right, extra.width());
    const int bottom = first.y() + first.height() + by(edges.Bottom, extra.height());
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void Anchors::Apply() const {
    // A frame made smaller than its first size keeps the controls at their
    // first places rather than pushing them over one another.
    const QSize extra(std::max(0, frame_->width() - firstSize_.width()),
                      std::max(0, frame_->height() - firstSize_.height()));
    for (const Anchor& anchor : anchors_) {
        const QRect place = Place(anchor.First, anchor.Follows, extra);
        if (anchor.Control->geometry() != place) anchor.Control->setGeometry(place);
    }
}

} // namespace platform
