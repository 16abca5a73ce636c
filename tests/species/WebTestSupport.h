#pragma once
// For tests that show web pages. The web engine needs shared GL contexts set before the
// application object exists, and a running event loop: QTest::qWaitFor's poll-and-sleep
// turns a page load of a few milliseconds into seconds, so waits go through waitUntil.
#include "platform/controls/WebView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <functional>

namespace webtest {

constexpr int kWaitMs = 20000;

// Runs the event loop until pred holds or timeoutMs passes; returns pred's last answer.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = kWaitMs) {
    if (pred())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return pred();
}

inline QWebEngineView* engineOf(platform::WebView* w) {
    return qobject_cast<QWebEngineView*>(w->nativeView());
}

inline bool isLoaded(platform::WebView* w) {
    return waitUntil([w] { return w->isLoaded(); });
}

// Runs a script in the page and returns its value.
inline QVariant runJs(platform::WebView* w, const QString& script) {
    QVariant out;
    bool done = false;
    engineOf(w)->page()->runJavaScript(script, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    if (!waitUntil([&] { return done; }))
        return {};
    return out;
}

// The widget that takes the page's mouse input.
inline QWidget* inputTarget(platform::WebView* w) {
    QWebEngineView* v = engineOf(w);
    return v->focusProxy() ? v->focusProxy() : v;
}

// The middle of the first element that a CSS selector finds, in the view's pixels.
inline QPoint centreOf(platform::WebView* w, const QString& selector) {
    const QVariantList xy =
        runJs(w, QString("(function(){var e=document.querySelector(\"%1\"); if (!e) return [];"
                         "e.scrollIntoView(); var r=e.getBoundingClientRect();"
                         "return [r.x + r.width / 2, r.y + r.height / 2];})()")
                     .arg(selector))
            .toList();
    const double zoom = engineOf(w)->zoomFactor();
    return xy.size() == 2 ? QPoint(int(xy[0].toDouble() * zoom), int(xy[1].toDouble() * zoom)) : QPoint();
}

inline void click(platform::WebView* w, const QString& selector) {
    QTest::mouseClick(inputTarget(w), Qt::LeftButton, {}, centreOf(w, selector));
}

// A mouse drag across the page by dx pixels, from the middle of the view.
inline void mouseSwipe(platform::WebView* w, int dx) {
    QWidget* target = inputTarget(w);
    const QPoint p(target->width() / 2, target->height() / 2);
    QTest::mousePress(target, Qt::LeftButton, {}, p);
    QTest::mouseMove(target, p + QPoint(dx / 3, 0));
    QTest::mouseMove(target, p + QPoint(dx, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, p + QPoint(dx, 0));
}

} // namespace webtest

#define QUILL_WEB_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv) {                                                                        \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        QApplication app(argc, argv);                                                                        \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        const int rc = QTest::qExec(&tc, argc, argv);                                                        \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);                                 \
        return rc;                                                                                           \
    }
