/*
 * Keeps a real QWebEngineView lined up with a display object that draws nothing itself. On each
 * layout pass place() maps the object's content bounds to viewport pixels, clips them, and sets
 * two nested widgets: a holder cut to the visible part, and the web view at full size inside it.
 * request() records the wanted URL in the page and in its request guard before loading, since both
 * judge what follows by comparing with it. GuardedPage rules on navigations and reports them, and
 * deliver() hands the reports to the owner on a later turn of the event loop.
 */
#include "platform/controls/WebView.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/StageView.h"

#include <QDir>
#include <QGraphicsItem>
#include <QPainter>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// The view draws nothing on the stage itself; the item only carries the transform.
class PlaceholderItem : public QGraphicsItem {
public:
    PlaceholderItem() { setFlag(ItemHasNoContents, true); }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

// Makes "page.html" and "page.html#left" compare as the same page.
QUrl withoutFragment(const QUrl& u) {
    return u.adjusted(QUrl::RemoveFragment);
}

// The one profile of every view. Pages of one site share one renderer process, and every
// local page is of one site: by default each new page would start a process of its own. The
// engine reads the flag once, when the profile is first asked for.
QWebEngineProfile* sharedProfile() {
    // Runs once, before the profile is first asked for below. Flags already in the environment are
    // kept; trimmed() drops the leading space when there were none.
    static const bool configured = [] {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--process-per-site"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --process-per-site").trimmed());
        return true;
    }();
    Q_UNUSED(configured);
    return QWebEngineProfile::defaultProfile();
}

// A page loaded from a file may fetch nothing but itself.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    QUrl page;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        // The rules below hold for local pages only; a remote page's requests pass untouched.
        if (!page.isLocalFile())
            return;
        const QUrl u = info.requestUrl();
        // Only the main-frame load of the page's own file counts as itself. For "a.html", a
        // request for "a.css" beside it is blocked, while an image in a data: URL passes.
        const bool self = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                          withoutFragment(u) == withoutFragment(page);
        const bool inline_ = u.scheme() == "data" || u.scheme() == "blob";
        if (!self && !inline_)
            info.block(true);
    }
};

class GuardedPage : public QWebEnginePage {
public:
    explicit GuardedPage(QObject* parent) : QWebEnginePage(sharedProfile(), parent) {}
    std::function<void(const QUrl&, UrlRequest::Type)> report;
    // Set by WebView::request before load(); acceptNavigationRequest compares each main-frame
    // address with it.
    QUrl requested;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const bool local = requested.isLocalFile();
        bool allow = false;
        UrlRequest::Type kind = UrlRequest::Other;
        // Tested before the frame check, so a link click inside a frame is refused and reported
        // too.
        if (type == NavigationTypeLinkClicked) {
            kind = UrlRequest::Link;
        } else if (!isMainFrame) {
            // Frames of a remote page are that page's business; a local page gets none.
            if (!local)
                return true;
        } else if (type == NavigationTypeRedirect) {
            // A remote page may follow redirects, a local one may not.
            allow = !local;
            kind = UrlRequest::Load;
        } else if (type != NavigationTypeFormSubmitted &&
                   withoutFragment(url) == withoutFragment(requested)) {
            // Reached by the requested load and by moves within the same page: after a request for
            // "a.html", "a.html#top" is allowed and "b.html" stays refused as Other. A form sent
            // to the page's own address is refused as well.
            allow = true;
            kind = UrlRequest::Load;
        }
        // Refused navigations are reported too, so the owner can act on the address.
        if (report)
            report(url, kind);
        return allow;
    }
    // Pages never open windows of their own.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

struct WebView::Private {
    QPointer<QWidget> holder; // clips the page to the visible part of its rectangle
    QPointer<QWebEngineView> web;
    QPointer<GuardedPage> page;
    LocalPageGuard* guard = nullptr;
    int layoutListener = 0;
    // The last address seen, so that a repeated urlChanged is dropped.
    QUrl lastUrl;
    bool loaded = false;
    QRect full, visible;
};

WebView::WebView(Group* parent, double width, double height) : d(new Private), w_(width), h_(height) {
    attachItem(new PlaceholderItem);

    StageView* stageView = Runtime::view();
    d->holder = new QWidget(stageView ? stageView->viewport() : nullptr);
    if (!stageView)
        d->holder->setAttribute(Qt::WA_DontShowOnScreen); // tests: a real widget, never on a screen
    // Stays hidden until place() finds a visible part.
    d->holder->hide();
    d->web = new QWebEngineView(d->holder);
    d->page = new GuardedPage(d->web);
    // Ownership runs from holder to web view to page to guard, so deleting the holder frees all
    // four.
    d->guard = new LocalPageGuard(d->page);
    d->page->setUrlRequestInterceptor(d->guard);
    QWebEngineSettings* s = d->page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Pages name phone fonts; what the desktop lacks falls back to the same faces as the stage.
    s->setFontFamily(QWebEngineSettings::StandardFont, "Liberation Sans");
    s->setFontFamily(QWebEngineSettings::SansSerifFont, "Liberation Sans");
    s->setFontFamily(QWebEngineSettings::SerifFont, "Liberation Serif");
    d->page->setBackgroundColor(Qt::white);
    d->web->setPage(d->page);
    d->web->setContextMenuPolicy(Qt::NoContextMenu);

    // Captures this, so the destructor clears it before the page goes.
    d->page->report = [this](const QUrl& url, UrlRequest::Type type) {
        deliver({type, url.toString(QUrl::FullyEncoded)});
    };
    // After a request for "page.html", a change to "page.html#left" is delivered as an
    // AddressChange; a change back equals the requested address and is only remembered.
    QObject::connect(d->page, &QWebEnginePage::urlChanged, this, [this](const QUrl& u) {
        if (u.isEmpty() || u == d->lastUrl)
            return;
        d->lastUrl = u;
        // The load itself was reported as its navigation; anything else is the page's own doing.
        if (u != d->page->requested)
            deliver({UrlRequest::AddressChange, u.toString(QUrl::FullyEncoded)});
    });
    QObject::connect(d->page, &QWebEnginePage::loadStarted, this, [this] { d->loaded = false; });
    QObject::connect(d->page, &QWebEnginePage::loadFinished, this, [this](bool ok) { d->loaded = ok; });
    if (stageView)
        QObject::connect(stageView, &StageView::letterboxChanged, this, [this] { place(); });
    // This listener is known by its id alone and captures this, so the destructor has to remove
    // it.
    d->layoutListener = stage().addLayoutListener([this] { place(); });

    if (parent)
        parent->insert(this);
}

WebView::~WebView() {
    // The view may be destroyed after the platform or its stage, so both are checked first.
    if (Platform::isInstalled())
        if (Stage* s = Platform::current().stageIfAny())
            s->removeLayoutListener(d->layoutListener);
    // A navigation ending during teardown must not call into a view that is being destroyed.
    if (d->page)
        d->page->report = nullptr;
    delete d->holder.data();
}

void WebView::setSize(double w, double h) {
    w_ = w;
    h_ = h;
    place();
}

void WebView::request(const QString& fileName, const QString& baseDir) {
    // An absolute fileName is used as it is, without baseDir.
    request(QUrl::fromLocalFile(QDir(baseDir).filePath(fileName)));
}

void WebView::request(const QUrl& url) {
    if (!d->page)
        return;
    // The page and the guard must know the new address before load(), or they would judge the load
    // against the previous one.
    d->page->requested = url;
    d->guard->page = url;
    // Forgotten, so an address the previous page ended on counts as new for this one.
    d->lastUrl = QUrl();
    d->loaded = false;
    d->page->load(url);
}

QUrl WebView::url() const {
    return d->page ? d->page->url() : QUrl();
}

bool WebView::isLoaded() const {
    return d->loaded;
}

void WebView::setHasBackground(bool on) {
    if (d->page)
        d->page->setBackgroundColor(on ? QColor(Qt::white) : QColor(Qt::transparent));
}

QWidget* WebView::nativeView() const {
    return d->web;
}
QRect WebView::nativeGeometry() const {
    return d->full;
}
QRect WebView::visibleGeometry() const {
    return d->visible;
}
bool WebView::isNativeShown() const {
    // Also false while a parent widget is hidden, as Qt counts visibility through the ancestors.
    return d->holder && d->holder->isVisible();
}

void WebView::place() {
    if (!d->holder || !d->web)
        return;
    QRect full, visible;
    // Off the stage or without a size both rectangles stay empty, which hides the view below and
    // keeps w_ from being a zero divisor.
    if (isShownOnStage() && w_ > 0 && h_ > 0) {
        const Bounds b = contentBounds();
        const QRectF rect(QPointF(b.xMin, b.yMin), QPointF(b.xMax, b.yMax));
        const ContentArea& area = device().content();
        QRectF shown = rect.intersected(QRectF(0, 0, area.width, area.height));
        // Every Container among the ancestors cuts the visible part further, so nested ones clip
        // together.
        for (Group* g = parent(); g && !shown.isEmpty(); g = g->parent())
            if (auto* c = qobject_cast<Container*>(g)) {
                const Bounds cb = c->contentBounds();
                shown = shown.intersected(QRectF(QPointF(cb.xMin, cb.yMin), QPointF(cb.xMax, cb.yMax)));
            }
        if (StageView* sv = Runtime::view(); sv && d->holder->parentWidget()) {
            full = sv->contentToWidget(rect);
            // Both rectangles are converted separately; the intersection keeps the visible one
            // inside the full one whatever the rounding.
            visible = shown.isEmpty() ? QRect() : sv->contentToWidget(shown).intersected(full);
        } else {
            full = rect.toRect();
            visible = shown.isEmpty() ? QRect() : shown.toRect().intersected(full);
        }
    }
    if (visible.isEmpty()) {
        // Cleared so that the geometry getters report empty while the view is hidden.
        d->full = d->visible = QRect();
        d->holder->hide();
        return;
    }
    // The page lays out in content points, whatever the window's size.
    const double zoom = std::clamp(full.width() / w_, 0.25, 5.0);
    // A view 320 points wide shown on 640 pixels gets zoom 2 and still lays out as 320 wide. The
    // clamp is the range the web view accepts. Tiny differences are skipped, as this runs on every
    // frame.
    if (std::abs(d->web->zoomFactor() - zoom) > 1e-3)
        d->web->setZoomFactor(zoom);
    if (d->holder->geometry() != visible)
        d->holder->setGeometry(visible);
    // The web view sits relative to the holder. With the page at y 0 to 400 and only 100 to 300
    // visible, the holder is at 100 with height 200 and the page inside it at -100 with height
    // 400.
    const QRect inner = full.translated(-visible.topLeft());
    if (d->web->geometry() != inner)
        d->web->setGeometry(inner);
    d->full = full;
    d->visible = visible;
    // Shown last, so it does not appear at its former place first.
    if (!d->holder->isVisible())
        d->holder->show();
}

// The request is copied into the queued call, and Qt drops the call if this view is destroyed
// before it runs.
void WebView::deliver(const UrlRequest& r) {
    // Queued: the page is still inside its own navigation handling here.
    QMetaObject::invokeMethod(
        this,
        [this, r] {
            // A copy, since the callback may delete the view and onUrlRequest with it.
            auto fn = onUrlRequest;
            if (fn)
                Runtime::guarded("url request", [&] { fn(r); });
        },
        Qt::QueuedConnection);
}

void WebView::clearBrowsingData() {
    // Cache and cookies live in the shared profile, so no view needs to exist for this.
    sharedProfile()->clearHttpCache();
    if (auto* cookies = sharedProfile()->cookieStore())
        cookies->deleteAllCookies();
}

} // namespace platform
