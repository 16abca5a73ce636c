#pragma once
// The window: a QGraphicsView that letterboxes the content area into whatever size the
// user gives it and turns mouse and touch input into stage touches. Platform pieces that
// lay native widgets over the stage (text fields, web views) map content rectangles here.
#include <QGraphicsView>
#include <QPointer>
#include <QRectF>

namespace platform {

class StageView : public QGraphicsView {
    Q_OBJECT
public:
    explicit StageView(QGraphicsScene* scene);
    // A rectangle in content points as a rectangle of this widget's pixels.
    QRect contentToWidget(const QRectF& content) const;
    QPointF widgetToContent(const QPointF& p) const;

signals:
    void letterboxChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void fit();
    // The simulator's second finger: Ctrl held at the press adds a touch mirrored about
    // the window's centre for the whole drag, so pinches can be tried with a mouse.
    QPointF mirrored(const QPointF& content) const;
    QPointer<QWidget> primer_;
    bool mouseDown_ = false;
    bool mirrorTouch_ = false;
};

} // namespace platform
