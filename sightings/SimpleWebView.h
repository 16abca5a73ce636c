#pragma once
// The in-app web page: one address in a native web view under the web-page banner, and the
// sighting help page shipped with the app.
#include "core/SharedKeys.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/WebView.h"

#include <QPointer>
#include <functional>

// Called with every address the page asks for (the scene parameter "webListener").
using WebListener = std::function<void(const QString& url)>;
Q_DECLARE_METATYPE(WebListener)

class SimpleWebView : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;
    platform::WebView* webView() const { return web_; }

private:
    QPointer<platform::WebView> web_;
};

class SubmissionsHelpView : public platform::Scene {
public:
    void willShow(const platform::SceneParams&) override;
    void willHide() override;
    platform::WebView* webView() const { return web_; }

private:
    QPointer<platform::WebView> web_;
};

// Sets up the web-page banner (title, back scene and banner) and opens the page.
void openWebPage(const QString& title, const QString& url, const QString& prevScene,
                 const BannerKey& prevBanner, int slideMs, WebListener listener = {});
