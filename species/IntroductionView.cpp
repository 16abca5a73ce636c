/*
 * Shows a local HTML page in a web view between the banner and a white strip at the foot. On
 * Android create() first puts a copy of the page into the documents directory, and willShow() then
 * loads it from there; elsewhere it is read straight from the resources. The background stays from
 * one show to the next, while the clip, web view and strip are built on show and removed on hide.
 */
#include "species/IntroductionView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "platform/runtime/Device.h"

#include <QDir>
#include <QFile>

namespace {
QString introFolder() {
    return Specs::get().text("introFolder");
}
} // namespace

QString IntroductionView::pageDirectory() {
    const auto& dev = platform::device();
    return (dev.isAndroid() ? dev.documentsDir() : dev.resourceDir()) + "/" + introFolder();
}

bool IntroductionView::placeAndroidCopy() {
    const auto& dev = platform::device();
    const QString folder = dev.documentsDir() + "/" + introFolder();
    // An existing page is kept as it is and counts as success.
    if (Utils::fileExists(folder + "/index.html"))
        return true;
    QFile source(dev.resourceDir() + "/" + introFolder() + "/index.html.txt");
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray page = source.readAll();
    // The folder has to exist before the file can be written; mkpath also succeeds when it is
    // already there.
    return QDir().mkpath(folder) && Utils::writeFileAtomic(folder + "/index.html", page);
}

void IntroductionView::create(const platform::SceneParams&) {
    // A failed copy is only logged, and the scene is still built.
    if (platform::device().isAndroid() && !placeAndroidCopy())
        qWarning("The introduction page could not be placed in the documents directory");
    group_ = new platform::Group(view());
    group_->setPosition(S().LEFT, S().TOP);
}

void IntroductionView::willShow(const platform::SceneParams&) {
    shell::changeBanner(keys::topBannerIntroduction);
    const double W = S().W, H = S().H;
    if (!back_)
        back_ = DisplayFunctions::createRect(
            {.width = W, .height = H - 40, .fill = platform::Color::white(), .y = 40, .parent = group_});
    // The page reaches 20 points below the usable area; the strip covers its foot. A native
    // page draws over every display object, so it is clipped where the strip begins.
    clip_ = new platform::Container(group_, W, H - 52 - 40);
    clip_->setAnchor(0, 0);
    clip_->setPosition(0, 40);
    // With H = 568 the page would reach from 40 to 588, but the clip ends at 40 + 476 = 516, where
    // the strip starts.
    web_ = new platform::WebView(clip_, W, H - 20);
    web_->setAnchor(0, 0);
    web_->setHasBackground(true);
    web_->request("index.html", pageDirectory());
    strip_ = DisplayFunctions::createRect(
        {.width = W, .height = 52, .fill = platform::Color::white(), .y = H - 52, .parent = group_});
    strip_->toFront();
}

void IntroductionView::willHide() {
    if (strip_)
        strip_->removeSelf();
    if (clip_)
        clip_->removeSelf();
}
