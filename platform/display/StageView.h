#pragma once
// The window: a QGraphicsView that letterboxes the content area into whatever size the
// user gives it and turns mouse and touch input into stage touches. Platform pieces that
// lay native widgets over the stage (text fields, web views) map content rectangles here.
// The stage's system layer (alerts, sheets) has a scene of its own, drawn by a transparent
// view above those widgets while something is on it; that view takes the input then.
#include <QGraphicsView>
#include <QPointer>
#include <QRectF>

namespace platform {

class SystemLayerView;

class StageView : public QGraphicsView {
    Q_OBJECT
public:
    // systemScene: the stage system layer's own scene, drawn above the native widgets.
    explicit StageView(QGraphicsScene* scene, QGraphicsScene* systemScene = nullptr);
    ~StageView() override;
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
    friend class SystemLayerView;
    void fit();
    // Shows the system layer's view while the layer holds something shown.
    void followSystemLayer();
    SystemLayerView* system_ = nullptr;
    int systemListener_ = 0;
    // The simulator's second finger: Ctrl held at the press adds a touch mirrored about
    // the window's centre for the whole drag, so pinches can be tried with a mouse.
    QPointF mirrored(const QPointF& content) const;
    QPointer<QWidget> primer_;
    bool mouseDown_ = false;
    bool mirrorTouch_ = false;
};

} // namespace platform
