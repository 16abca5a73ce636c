#pragma once
// The guide's introduction: the shipped page "index.html" of the introduction folder in a
// web view under the introduction banner. On Android the page is read from a copy in the
// documents directory, made once from the shipped "index.html.txt".
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/WebView.h"

#include <QPointer>

class IntroductionView : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;
    void willHide() override;

    // Android: copies the shipped "index.html.txt" to "index.html" of the introduction folder
    // in the documents directory unless that page exists. False when nothing could be placed.
    static bool placeAndroidCopy();
    // The directory the page is read from on this platform.
    static QString pageDirectory();

    platform::WebView* webView() const { return web_; }
    platform::Rect* bottomStrip() const { return strip_; }

private:
    QPointer<platform::Group> group_;
    QPointer<platform::Rect> back_, strip_;
    QPointer<platform::Container> clip_;
    QPointer<platform::WebView> web_;
};
