/*
 * Draws a Picture in a widget, either at the picture's own size or, once made zoomable, at the
 * widget's size times zoom_. pan_ is the offset of the visible part within the drawn image. Mouse
 * events are forwarded to handlers with their positions mapped into picture coordinates. In a
 * zoomable view, a press becomes a pan when the pointer moves far enough; otherwise it is
 * delivered on release as a click. Ctrl+wheel zooms around the pointer, and onViewChange lets
 * another view copy zoom and pan through Follow.
 */
#include "ui/picture_view.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vorbix {

namespace {

// Beyond eight times a preview shows a few dozen machine pixels: the magnifiers are for closer.
constexpr int kMostZoom = 8;
constexpr int kWheelStep = 120;  // one notch of a wheel

}  // namespace

PictureView::PictureView(QWidget* parent, const Picture* picture) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::Show(const Picture* picture) {
    picture_ = picture;
    update();
}

// When zoomable, the width is rounded up to a multiple of machineColumns_ so every machine pixel
// gets whole screen columns; for 512 × 480 at zoom 1 and 160 columns, 512 % 160 = 32, so the width
// becomes 640 and the height 480 × 640 / 512 = 600.
QSize PictureView::DrawnSize() const {
    if (zoomable_) {
        const QSize scaled = size() * zoom_;
        if (machineColumns_ <= 0 || scaled.width() % machineColumns_ == 0) return scaled;
        const int width = (scaled.width() / machineColumns_ + 1) * machineColumns_;
        return {width, scaled.height() * width / scaled.width()};
    }
    return picture_ ? QSize(picture_->Width(), picture_->Height()) * zoom_ : QSize();
}

// Adds the pan, then scales from drawn to picture size: drawn 1024 wide, picture 512, view x 100
// and pan 200 give 300 × 512 / 1024 = 150. With no picture, the point comes back unchanged.
QPointF PictureView::PicturePoint(QPointF viewPoint) const {
    const QSize drawn = DrawnSize();
    if (!picture_ || picture_->Empty() || drawn.isEmpty()) return viewPoint;
    const QPointF point = viewPoint + pan_;
    return {point.x() * picture_->Width() / drawn.width(), point.y() * picture_->Height() / drawn.height()};
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (!picture_ || picture_->Empty()) return;
    const QRect whole(0, 0, picture_->Width(), picture_->Height());
    // At its own size only the part asked for is drawn: a large sheet in a scroll area shows little of itself.
    const bool ownSize = DrawnSize() == whole.size() && pan_.isNull();
    const QRect part = ownSize ? event->rect().intersected(whole) : whole;
    QPainter painter(this);
    if (!part.isEmpty()) {
        // The QImage wraps the picture's bytes without copying: three bytes per pixel, a stride of
        // a full row, starting at the part's first pixel.
        const QImage image(picture_->Row(part.top()) + part.left() * 3, part.width(), part.height(),
                           picture_->Width() * 3, QImage::Format_BGR888);
        // When zoomed or panned, the whole image is drawn scaled, shifted back by the pan.
        painter.drawImage(ownSize ? part : QRect(-pan_, DrawnSize()), image);
    }
    // The marker shows only while the view has focus, which is why the focus events repaint.
    if (hasFocus() && !marker_.isEmpty()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(marker_);
    }
}

void PictureView::SetZoom(int zoom) {
    zoom_ = zoom;
    update();
}

void PictureView::SetMachineColumns(int columns) {
    if (columns == machineColumns_) return;
    machineColumns_ = columns;
    // At zoom 1 the view is centred again; otherwise the pan is clamped to the new drawn size.
    if (zoom_ == 1)
        ShowMiddle();
    else
        PanTo(pan_);
}

// A negative centring offset, from a drawn image narrower than the view, clamps to 0 in PanTo.
void PictureView::ShowMiddle() { PanTo(QPoint((DrawnSize().width() - width()) / 2, (DrawnSize().height() - height()) / 2)); }

void PictureView::MakeZoomable() {
    zoomable_ = true;
    update();
}

void PictureView::PanTo(QPoint offset) {
    const QSize room = DrawnSize() - size();
    // The pan stays between 0 and the overhang of the drawn image, and is 0 on an axis where the
    // image is no bigger than the view.
    pan_ = QPoint(std::clamp(offset.x(), 0, std::max(room.width(), 0)), std::clamp(offset.y(), 0, std::max(room.height(), 0)));
    update();
}

void PictureView::ZoomAt(int zoom, QPointF viewPoint) {
    zoom = std::clamp(zoom, 1, kMostZoom);
    if (zoom == zoom_) return;
    // The picture's point under the pointer stays under it.
    const double before = DrawnSize().width();
    zoom_ = zoom;
    // From width 512 to 1024 with the pointer at 100 and no pan, the drawn point becomes 200 and
    // the pan 100, so picture x 100 stays under the pointer.
    const QPointF drawnPoint = (viewPoint + pan_) * (DrawnSize().width() / before);
    PanTo((drawnPoint - viewPoint).toPoint());
    if (onViewChange) onViewChange();
}

void PictureView::Follow(const PictureView& other) {
    // Copies zoom and pan without calling onViewChange, so two views that follow each other do not
    // loop.
    zoom_ = other.zoom_;
    PanTo(other.pan_);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize before = event->oldSize();
    if (!zoomable_ || before.isEmpty()) return;
    if (zoom_ == 1) return ShowMiddle();
    // The same part of the picture stays in view as the view grows.
    PanTo(QPoint(pan_.x() * width() / before.width(), pan_.y() * height() / before.height()));
}

void PictureView::wheelEvent(QWheelEvent* event) {
    if (!zoomable_ || !(event->modifiers() & Qt::ControlModifier)) return event->ignore();
    event->accept();
    // Fine-grained wheels send small deltas; these add up until a whole notch is reached, and the
    // remainder is kept, so three deltas of 40 make one step.
    wheelSteps_ += event->angleDelta().y();
    const int steps = wheelSteps_ / kWheelStep;
    wheelSteps_ -= steps * kWheelStep;
    if (steps != 0) ZoomAt(zoom_ + steps, event->position());
}

void PictureView::SetMarker(const QRect& marker) {
    marker_ = marker;
    update();
}

void PictureView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PictureView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    if (onKeyPress)
        onKeyPress(event);
    else
        QWidget::keyPressEvent(event);
}

void PictureView::Forward(const std::function<void(QMouseEvent*)>& handler, QMouseEvent* event) const {
    if (!handler) return;
    // The event is remade with only its local position mapped into the picture.
    QMouseEvent mapped(event->type(), PicturePoint(event->position()), event->scenePosition(), event->globalPosition(),
                       event->button(), event->buttons(), event->modifiers());
    handler(&mapped);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedAt_) {
        const QPoint moved = event->position().toPoint() - *pressedAt_;
        // The pan only starts once the pointer has moved the platform's drag distance, so a
        // slightly shaky click still counts as a click.
        if (!dragged_ && moved.manhattanLength() >= QApplication::startDragDistance()) {
            dragged_ = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (dragged_) {
            // The picture moves with the pointer, so the pan moves the opposite way.
            PanTo(panAtPress_ - moved);
            if (onViewChange) onViewChange();
        }
    }
    Forward(onMouseMove, event);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    // Without zooming, presses go straight to the handler; a zoomable view waits to see whether
    // the press becomes a drag.
    if (!zoomable_) return Forward(onMousePress, event);
    pressedAt_ = event->position().toPoint();
    panAtPress_ = pan_;
    dragged_ = false;
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    // An undragged press reaches onMousePress only now, carrying the release event's type and
    // position.
    if (!dragged_) Forward(onMousePress, event);
    pressedAt_.reset();
    dragged_ = false;
    unsetCursor();
}

}  // namespace vorbix
