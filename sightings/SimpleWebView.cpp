/*
 * Shows web pages inside the app: one scene loads the address in its parameters, the other a help
 * page from the resource folder. Both make a new web view at each show and remove it on hide.
 * openWebPage prepares the banner, then goes to the first scene with the address, the geometry and
 * an optional listener as parameters.
 */
#include "sightings/SimpleWebView.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "platform/runtime/Device.h"
#include "platform/services/Http.h"

void SimpleWebView::create(const platform::SceneParams&) {
    setViewTop(S().TOP);
}

void SimpleWebView::willShow(const platform::SceneParams& params) {
    // A second show without a hide in between would otherwise stack two web views.
    if (web_)
        web_->removeSelf();
    const double w = params.value("width", S().W).toDouble();
    const double h = params.value("height", S().H - 40).toDouble();
    web_ = new platform::WebView(view(), w, h);
    web_->name = "SimpleWebView.web";
    web_->setAnchor(0, 0);
    web_->setPosition(params.value("x", 0).toDouble(), params.value("y", 40).toDouble());
    const WebListener listener = params.value("webListener").value<WebListener>();
    // The handler holds a guarded pointer, so a request that arrives after the view is destroyed
    // still reaches the listener but loads nothing.
    QPointer<platform::WebView> web = web_;
    web_->onUrlRequest = [web, listener](const platform::UrlRequest& r) {
        if (listener)
            listener(r.url);
        // A link inside the page opens in the same view, as a browser would (https only).
        if (web && r.type == platform::UrlRequest::Link && platform::Http::isAllowedUrl(QUrl(r.url)))
            web->request(QUrl(r.url));
    };
    // Requested last, so the handler is in place before loading starts.
    web_->request(QUrl(params.value("url").toString()));
}

void SimpleWebView::willHide() {
    if (web_)
        web_->removeSelf();
}

void SubmissionsHelpView::willShow(const platform::SceneParams&) {
    setViewTop(S().TOP);
    shell::changeBanner(keys::topBannerSubmissionsHelp);
    if (web_)
        web_->removeSelf();
    web_ = new platform::WebView(view(), S().W, S().H - 40);
    web_->name = "SubmissionsHelpView.web";
    web_->setAnchor(0, 0);
    web_->setPosition(0, 40);
    web_->request("sightings-help.html", platform::device().resourceDir());
}

void SubmissionsHelpView::willHide() {
    if (web_)
        web_->removeSelf();
}

void openWebPage(const QString& title, const QString& url, const QString& prevScene,
                 const BannerKey& prevBanner, int slideMs, WebListener listener) {
    if (auto b = shell::banner<WebPageBannerFace>(keys::topBannerSWV)) {
        b->setTitle(title);
        shell::changeBanner(keys::topBannerSWV);
        b->setPrevScene(prevScene);
        b->setPrevTopBanner(prevBanner);
    }
    platform::SceneParams p{{"url", url}, {"x", 0}, {"y", 40}, {"width", S().W}, {"height", S().H - 40}};
    // Without a listener the key is left out, and willShow then reads an empty function, which its
    // handler skips.
    if (listener)
        p.insert("webListener", QVariant::fromValue(listener));
    platform::composer().gotoScene(scenes::SimpleWebView, platform::SceneEffect::FromRight, slideMs, p);
}
