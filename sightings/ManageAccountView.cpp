/*
 * Offers the signed-in user the partner's web pages and a way to log out. create places a button
 * only for a link that the edition has, and each link opens in the web page scene with this
 * scene's name passed along. willShow and willHide form a pair around the tab bars, and logOut
 * drops the credentials and browsing data before returning to settings.
 */
#include "sightings/ManageAccountView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "platform/controls/Button.h"
#include "platform/runtime/Device.h"
#include "platform/controls/WebView.h"
#include "sightings/PartnerAccount.h"
#include "sightings/SimpleWebView.h"

using platform::vars;

namespace {

struct AccountLinks {
    QString resetPasswordLink, viewProfileLink; // empty: no button
};

// The "ambrine" edition gets an empty profile link, so create leaves that button out.
AccountLinks links() {
    auto& dev = platform::device();
    if (Specs::get().app == "ambrine")
        return {dev.setting("partnerForgotPasswordURL"), {}};
    return {dev.setting("partnerForgotPasswordURL"), dev.setting("partnerProfileURL")};
}

platform::Button* accountButton(platform::Group* parent, const QString& label, double y,
                                std::function<void()> fn) {
    platform::ButtonOptions o = editionButtonOptions(label, 0.8 * S().W, 40, "Helvetica", 14);
    o.onRelease = [fn = std::move(fn)](const platform::ButtonEvent&) { fn(); };
    auto* b = new platform::Button(parent, o);
    b->name = "ManageAccountView." + label;
    b->setPosition(S().W / 2, y);
    return b;
}

void openLink(const QString& url) {
    openWebPage(Specs::get().text("title"), url, scenes::ManageAccountView, keys::topBannerSettings, 300);
}

} // namespace

void ManageAccountView::create(const platform::SceneParams&) {
    auto* v = view();
    setViewTop(S().TOP);
    DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = platform::Color::white(), .y = 40, .parent = v});
    const AccountLinks l = links();
    // nextY moves on only when the reset button was made, so a lone profile button takes the first
    // place. With a height of 600 the two sit at 120 and 180, and Log Out stays at 480.
    double nextY = 0.2 * S().H;
    if (!l.resetPasswordLink.isEmpty()) {
        accountButton(v, "Reset Password (opens Website)", nextY,
                      [url = l.resetPasswordLink] { openLink(url); });
        nextY += 60;
    }
    if (!l.viewProfileLink.isEmpty())
        accountButton(v, "View Profile (opens Website)", nextY, [url = l.viewProfileLink] { openLink(url); });
    accountButton(v, "Log Out", 0.8 * S().H, [this] { logOut(); });
}

void ManageAccountView::willShow(const platform::SceneParams&) {
    shell::hideTabBars();
    if (auto b = vars().get(keys::topBannerSettings)) {
        b->show();
        b->showBackButton();
        b->setTitle(Specs::get().text("title"));
    }
    // LogInView::close reads this key to choose its exit.
    vars().set(keys::sceneOnLogInExit, scenes::ManageAccountView);
}

void ManageAccountView::willHide() {
    shell::showTabBars();
}

void ManageAccountView::logOut() {
    // The store's answer is not awaited: the file is gone at once, so the app counts the
    // user as signed out; the handle lives on with this screen until the removal is done.
    signOut_ = PartnerAccount::signOut();
    // Browsing data is cleared as well, so that a session on the partner's pages does not outlast
    // the sign-out.
    platform::WebView::clearBrowsingData();
    platform::composer().gotoScene(scenes::SettingsView, platform::SceneEffect::FromLeft, 300,
                                   platform::backParams());
}
