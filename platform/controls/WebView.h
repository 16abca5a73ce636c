#pragma once
// A web page laid over the stage. The view is a display object: every frame it takes its
// place, size, visibility and clipping from the display tree, so it follows drags, slides
// and scene moves. A link click never navigates it: every address the page asks for is
// handed to the owner as a URL request. A page loaded from a file reaches neither remote
// addresses nor other local files.
#include "platform/display/Display.h"

#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

struct UrlRequest {
    enum Type {
        Load,          // the page's own load, which goes ahead
        Link,          // a link click; the view stays on its page
        AddressChange, // the page changed its own address (such as "#left")
        Other,         // any other navigation the page tried; refused
    };
    Type type = Other;
    QString url; // percent-encoded
};

class WebView : public DisplayObject {
    Q_OBJECT
public:
    WebView(Group* parent, double width, double height);
    ~WebView() override;

    double width() const override { return w_; }
    double height() const override { return h_; }
    void setSize(double w, double h);

    // Loads fileName from baseDir.
    void request(const QString& fileName, const QString& baseDir);
    void request(const QUrl& url);
    // The address the page shows now (the requested one, with any address change).
    QUrl url() const;
    bool isLoaded() const;

    // A transparent page background lets the stage show through; the default is opaque white.
    void setHasBackground(bool on);

    // Every URL request, delivered after the page's own handling has returned, so the owner
    // may remove the view from inside the callback.
    std::function<void(const UrlRequest&)> onUrlRequest;

    // The native widget, for tests that drive the page itself.
    QWidget* nativeView() const;
    // Where the native view sits now in its parent widget's pixels, and the part of it that
    // is visible; both empty while it is hidden.
    QRect nativeGeometry() const;
    QRect visibleGeometry() const;
    bool isNativeShown() const;

    // Places the native view now (it is also placed on every frame).
    void place();

    // Drops every web view's cookies and cache (signing out).
    static void clearBrowsingData();

private:
    void deliver(const UrlRequest& r);
    struct Private;
    std::unique_ptr<Private> d;
    double w_, h_;
};

} // namespace platform
