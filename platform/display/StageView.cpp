/*
 * Turns a window of any size into a scaled, centred view of the content area and feeds its input
 * to the stage. Mouse, touch and wheel positions are mapped from widget pixels to content points
 * and passed to the stage, while key events go to the Runtime first and to the base view only if
 * unhandled. A second, transparent view lies over the viewport for the system scene and sends its
 * input back through the same handlers. Both views must share one geometry and transform, which
 * fit() sets on every resize; a stage layout listener decides when the upper view shows and takes
 * the mouse.
 */
#include "platform/display/StageView.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/services/SystemSurface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWidget>
#include <QTouchEvent>

namespace platform {

namespace {
// Mouse input is touch 0; real touches get ids from 1 up.
constexpr int kMouseTouchId = 0;
constexpr int kTouchIdBase = 1;
// Below every real touch id, which start at kTouchIdBase.
constexpr int kMirrorTouchId = -1;
} // namespace

// Draws the system layer over the native widgets and hands its input to the stage view,
// so nothing behind an alert or a sheet takes a click.
class SystemLayerView : public QGraphicsView {
public:
    SystemLayerView(QGraphicsScene* scene, StageView* stage)
        : QGraphicsView(scene, stage->viewport()), stage_(stage) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameStyle(QFrame::NoFrame);
        setBackgroundBrush(Qt::NoBrush);
        setStyleSheet("background: transparent");
        viewport()->setAutoFillBackground(false);
        setRenderHints(stage->renderHints());
        setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
        // Clicking an alert leaves the keyboard focus where it was, so this view takes no key
        // events away from the stage view.
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    // Events are forwarded with positions relative to this view. They need no conversion because
    // fit() lays this view exactly over the stage's viewport.
    void mousePressEvent(QMouseEvent* e) override { stage_->mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override { stage_->mouseMoveEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { stage_->mouseReleaseEvent(e); }
    // Qt reports the second press of a quick pair as a double click; forwarding it as a press
    // gives the second tap its Began.
    void mouseDoubleClickEvent(QMouseEvent* e) override { stage_->mousePressEvent(e); }
    void wheelEvent(QWheelEvent* e) override { stage_->wheelEvent(e); }
    bool viewportEvent(QEvent* e) override {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return stage_->viewportEvent(e);
        default:
            return QGraphicsView::viewportEvent(e);
        }
    }

private:
    StageView* stage_;
};

StageView::StageView(QGraphicsScene* scene, QGraphicsScene* systemScene) : QGraphicsView(scene) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame);
    setBackgroundBrush(Qt::black);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    const auto& c = device().content();
    setSceneRect(0, 0, c.width, c.height);
    // Web pages are drawn by the GPU into the window; the first one to appear would remake
    // a window that was made without it, which shows black until it has drawn again. A
    // hidden widget of the same kind, there when the window is made, makes it fit for them
    // from the start.
    primer_ = new QQuickWidget(viewport());
    primer_->hide();
    if (systemScene) {
        // Built after setRenderHints above, since its constructor copies this view's hints.
        system_ = new SystemLayerView(systemScene, this);
        systemListener_ = stage().addLayoutListener([this] { followSystemLayer(); });
    }
}

// The primer has served once the window exists. The QPointer is null after the first show, so
// later shows delete nothing.
void StageView::showEvent(QShowEvent* e) {
    QGraphicsView::showEvent(e);
    delete primer_;
}

// The listener captures this, so it must go before the view does. The platform or its stage may
// already be gone at this point, hence both checks; id 0 means no listener was added.
StageView::~StageView() {
    if (systemListener_ && Platform::isInstalled())
        if (Stage* s = Platform::current().stageIfAny())
            s->removeLayoutListener(systemListener_);
}

void StageView::followSystemLayer() {
    if (!system_)
        return;
    const Group& layer = stage().systemLayer();
    // Only direct children of the layer count, and hidden ones count for neither flag. A visible
    // SystemSurface sets both; any other visible child sets only shown, so it is drawn but lets
    // the mouse through.
    bool shown = false, modal = false;
    for (int i = 0; i < layer.numChildren(); ++i) {
        DisplayObject* o = layer.child(i);
        shown = shown || o->isVisible();
        modal = modal || (o->isVisible() && qobject_cast<SystemSurface*>(o));
    }
    // A toast alone lets the input through to the app.
    system_->setAttribute(Qt::WA_TransparentForMouseEvents, !modal);
    if (shown) {
        // Above every native widget, also one made after the layer was first shown.
        system_->raise();
        system_->show();
    } else {
        system_->hide();
    }
}

void StageView::fit() {
    const auto& c = device().content();
    setSceneRect(0, 0, c.width, c.height);
    // Our own fit: fitInView keeps a margin of a few pixels.
    const QSize vp = viewport()->size();
    // The smaller ratio makes the whole content fit. Content of 320 × 480 in a viewport of 800 ×
    // 600 gives min(2.5, 1.25) = 1.25, so it covers 400 × 600 pixels with a 200 pixel bar on each
    // side.
    const double k = std::min(vp.width() / c.width, vp.height() / c.height);
    setTransform(QTransform::fromScale(k, k));
    centerOn(c.width / 2, c.height / 2);
    if (system_) {
        system_->setGeometry(viewport()->rect());
        system_->setSceneRect(0, 0, c.width, c.height);
        system_->setTransform(transform());
        system_->centerOn(c.width / 2, c.height / 2);
    }
    // Sent last, so a receiver that calls contentToWidget() gets the new mapping.
    emit letterboxChanged();
}

void StageView::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    fit();
}

QRect StageView::contentToWidget(const QRectF& content) const {
    return mapFromScene(content).boundingRect();
}

QPointF StageView::widgetToContent(const QPointF& p) const { return mapToScene(p.toPoint()); }

// With content of 320 × 480, the point (100, 50) becomes (220, 430).
QPointF StageView::mirrored(const QPointF& content) const {
    const auto& c = device().content();
    return {c.width - content.x(), c.height - content.y()};
}

void StageView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // Touch-synthesised mouse events would repeat the touches themselves.
    if (e->source() != Qt::MouseEventNotSynthesized)
        return;
    mouseDown_ = true;
    // Read only at the press. Letting go of Ctrl during the drag therefore cannot leave the second
    // touch without its Ended.
    mirrorTouch_ = e->modifiers().testFlag(Qt::ControlModifier);
    QPointF p = mapToScene(e->position().toPoint());
    stage().touch(TouchEvent::Began, kMouseTouchId, p.x(), p.y());
    if (mirrorTouch_) {
        const QPointF m = mirrored(p);
        stage().touch(TouchEvent::Began, kMirrorTouchId, m.x(), m.y());
    }
}

void StageView::mouseMoveEvent(QMouseEvent* e) {
    if (!mouseDown_)
        return;
    QPointF p = mapToScene(e->position().toPoint());
    stage().touch(TouchEvent::Moved, kMouseTouchId, p.x(), p.y());
    if (mirrorTouch_) {
        const QPointF m = mirrored(p);
        stage().touch(TouchEvent::Moved, kMirrorTouchId, m.x(), m.y());
    }
}

void StageView::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts only if its press was accepted; a touch-synthesised press never set
    // mouseDown_, so its release stops here too.
    if (e->button() != Qt::LeftButton || !mouseDown_)
        return;
    mouseDown_ = false;
    QPointF p = mapToScene(e->position().toPoint());
    stage().touch(TouchEvent::Ended, kMouseTouchId, p.x(), p.y());
    if (mirrorTouch_) {
        const QPointF m = mirrored(p);
        stage().touch(TouchEvent::Ended, kMirrorTouchId, m.x(), m.y());
    }
    mirrorTouch_ = false;
}

void StageView::wheelEvent(QWheelEvent* e) {
    e->accept();
    const QPointF p = mapToScene(e->position().toPoint());
    // angleDelta counts eighths of a degree; a notch is 15 degrees.
    const double notches = e->angleDelta().y() / 120.0;
    // A delta of -240 gives -2 notches and one of 30 gives 0.25; a purely horizontal scroll has y
    // 0 and is not reported.
    if (notches != 0)
        stage().wheel(p.x(), p.y(), notches);
}

bool StageView::viewportEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* te = static_cast<QTouchEvent*>(e);
        // Touchpads also send touch events; those keep the base view's handling.
        if (te->device() && te->device()->type() != QInputDevice::DeviceType::TouchScreen)
            return QGraphicsView::viewportEvent(e);
        for (const QEventPoint& pt : te->points()) {
            QPointF p = mapToScene(pt.position().toPoint());
            const int id = kTouchIdBase + pt.id();
            // Cancel is tested first because it overrides each point's own state, even a
            // stationary one. Otherwise a finger that rests while another moves is skipped and
            // produces no Moved.
            TouchEvent::Phase phase = TouchEvent::Moved;
            if (e->type() == QEvent::TouchCancel)
                phase = TouchEvent::Cancelled;
            else if (pt.state() == QEventPoint::Pressed)
                phase = TouchEvent::Began;
            else if (pt.state() == QEventPoint::Released)
                phase = TouchEvent::Ended;
            else if (pt.state() == QEventPoint::Stationary)
                continue;
            stage().touch(phase, id, p.x(), p.y());
        }
        // Qt sends the updates and the end of a touch only to a widget that accepted its begin.
        e->accept();
        return true;
    }
    default:
        return QGraphicsView::viewportEvent(e);
    }
}

namespace {
// Escape stands in for the back key when the device is Android. Other keys give the text they
// type, which is empty for keys such as Shift.
QString keyName(QKeyEvent* e) {
    if (e->key() == Qt::Key_Back)
        return "back";
    if (e->key() == Qt::Key_Escape)
        return device().isAndroid() ? "back" : "escape";
    return e->text();
}
} // namespace

void StageView::keyPressEvent(QKeyEvent* e) {
    // Repeats are dropped, so a held key gives one "down" and, on release, one "up".
    if (e->isAutoRepeat())
        return;
    if (!Runtime::dispatchKey({keyName(e), "down"}))
        QGraphicsView::keyPressEvent(e);
}

void StageView::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat())
        return;
    if (!Runtime::dispatchKey({keyName(e), "up"}))
        QGraphicsView::keyReleaseEvent(e);
}

} // namespace platform
