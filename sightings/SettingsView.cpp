/*
 * Shows the settings list and sends each pressed row to its scene or action. create() builds the
 * row keys from the edition's specs, and each table row carries its key, so render() and act()
 * work by key and not by position. willShow() takes a snapshot of the sign-in and update state,
 * which the labels and the account row use until the next show. The banner is shared with other
 * scenes: willHide() restores the main one unless the web page is being opened.
 */
#include "sightings/SettingsView.h"
#include "core/ContentUpdates.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "platform/runtime/Device.h"
#include "sightings/SocialManager.h"

#include <QRegularExpression>
#include <QUrl>

using platform::vars;

namespace {

constexpr double kRowHeight = 40;
const platform::Color kPressColor = platform::Color::rgb(0.5, 0.5, 0.5, 0.5);
const platform::Color kLineColor = platform::Color::rgb(0.85, 0.85, 0.85);

// The content language, unlike the choosers, which take the device's language.
QString languageTwoLetters() {
    return vars().get(keys::curLanguage).left(2);
}

// The file's existence is what counts as being signed in; its content is not read here.
QString credentialsPath() {
    return platform::device().documentsDir() + "/cred" + Specs::get().app + ".txt";
}

QString versionText() {
    const QString v = platform::device().appVersion();
    return "Version: " + (v.isEmpty() ? QStringLiteral("1.0") : v);
}

} // namespace

// The title is looked up once, at construction, and willShow() reuses it.
SettingsView::SettingsView()
    : bannerTitle_(LocalizableStrings::getTerm("settings", languageTwoLetters())),
      social_(std::make_unique<SocialManager>()) {}

// Defined here, where SocialManager is a complete type, as deleting it through the unique_ptr
// requires.
SettingsView::~SettingsView() = default;

// A key without a branch gets an empty label.
QString SettingsView::rowLabel(const QString& key, const QString& language) {
    const Specs& specs = Specs::get();
    if (key == "account")
        return LocalizableStrings::getTerm("manageAccount", language);
    if (key == "order")
        return LocalizableStrings::getTerm("sortOrderWithinGroups", language);
    if (key == "language")
        return specs.text("langType") == "nomenclature"
                   ? QStringLiteral("Set Nomenclature")
                   : LocalizableStrings::getTerm("setLanguage", language);
    if (key == "name")
        return LocalizableStrings::getTerm("setNameType", language);
    if (key == "tutorial")
        return LocalizableStrings::getTerm("quickTutorial", language);
    if (key == "contact")
        return LocalizableStrings::getTerm("contactSupport", language);
    if (key == "share")
        return LocalizableStrings::getTerm("shareWithYourFriends", language);
    if (key == "visit")
        return "Visit " + specs.text("visitUrl");
    if (key == "version")
        return versionText();
    return {}; // "update" follows updateAvailable at each show
}

QString SettingsView::visitAddress(const QString& visitUrl) {
    const QString trimmed = visitUrl.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The sheet gives a bare host ("quillfern.example"), which means its https page; any
    // other scheme than https is refused. "host:8443" is a port, not a scheme.
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(/|$))");
    const bool hasScheme = scheme.match(trimmed).hasMatch();
    const QUrl url(hasScheme ? trimmed : "https://" + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

void SettingsView::create(const platform::SceneParams&) {
    const Specs& specs = Specs::get();
    const QString language = languageTwoLetters();
    // Order matters: "account" comes first when present, and "version" must stay last because
    // render() counts back from the end to find the last settings row. With six keys, rows 1 to 4
    // show an arrow, row 5 does not, and row 6 is the version.
    if (specs.flag("hasAccount"))
        keys_ << "account";
    keys_ << specs.list("settings") << "version";
    for (const QString& key : keys_)
        labels_ << rowLabel(key, language);

    list_ = new platform::TableView(
        view(), {.left = S().LEFT,
                 .top = S().TOP + 40,
                 .width = S().W,
                 .height = S().H - 40,
                 .rowTouchDelay = 80,
                 .onRowRender = [this](platform::TableRow* r) { render(r); },
                 .onRowTouch = [this](const platform::TableRowTouchEvent& e) { onRowTouch(e); }});
    for (const QString& key : keys_) {
        // The version row has no action in act(), so it gets no press colour and a transparent
        // line.
        const bool version = key == "version";
        list_->insertRow({.rowHeight = kRowHeight,
                          .rowColor = platform::Color::white(),
                          .rowColorOver = version ? platform::Color::white() : kPressColor,
                          .lineColor = version ? platform::Color::rgb(1, 1, 1, 0) : kLineColor,
                          .params = {{"key", key}}});
    }
}

void SettingsView::render(platform::TableRow* row) {
    const QString key = row->params.value("key").toString();
    const double h = row->rowHeight;
    if (key == "version") {
        auto* t = DisplayFunctions::createDisplayText({.text = labels_.value(row->index - 1),
                                                       .font = "Helvetica",
                                                       .size = 16,
                                                       .anchorX = 0.5,
                                                       .anchorY = 0.5,
                                                       .x = S().W / 2,
                                                       .y = h / 2,
                                                       .parent = row});
        t->setFillColor(editionColor());
        return;
    }
    // The update row's text depends on the state at show, so it is chosen at each draw; the other
    // labels were fixed in create().
    const QString label = key == "update" ? (updateAvailableAtShow_ ? QStringLiteral("Update Content")
                                                                    : QStringLiteral("Content up-to-date"))
                                          : labels_.value(row->index - 1);
    DisplayFunctions::createDisplayText(
        {.text = label, .font = "Helvetica", .size = 14, .anchorY = 0.5, .x = 30, .y = h / 2, .parent = row});
    // Every row but the last settings row shows the arrow.
    if (row->index < keys_.size() - 1)
        DisplayFunctions::createDisplayImg("essentialImages/arrow.png", 8, 12, 1, 0.5, S().W - 30, h / 2,
                                           row);
}

void SettingsView::willShow(const platform::SceneParams&) {
    // Cleared at each show, so a past visit to the web page does not stop willHide() from
    // restoring the main banner later.
    leavingForWebPage_ = false;
    shell::changeBanner(keys::topBannerSettings);
    if (auto banner = shell::banner(keys::topBannerSettings)) {
        banner->setTitle(bannerTitle_);
        banner->hideBackButton();
    }
    shell::changeTabBar(keys::tabBar);
    // Both snapshots are taken before the reload, which draws the update row from one of them.
    signedInAtShow_ = Utils::fileExists(credentialsPath());
    updateAvailableAtShow_ = vars().get(keys::updateAvailable);
    if (list_)
        list_->reloadData();
}

void SettingsView::didShow(const platform::SceneParams&) {
    if (list_)
        list_->reloadData();
}

void SettingsView::willHide() {
    if (!leavingForWebPage_)
        shell::changeBanner(keys::topBanner);
}

void SettingsView::onRowTouch(const platform::TableRowTouchEvent& e) {
    // Presses and cancelled touches do nothing, so a drag that begins on a row does not open it.
    if (e.phase == "release")
        act(e.row->params.value("key").toString());
}

void SettingsView::act(const QString& key) {
    using platform::SceneEffect;
    auto& scenes = platform::composer();
    if (key == "account")
        openAccount();
    else if (key == "order")
        scenes.gotoScene(scenes::SetOrderView, SceneEffect::FromRight, 300);
    else if (key == "language")
        scenes.gotoScene(scenes::SetLanguageView, SceneEffect::FromRight, 300);
    else if (key == "name")
        scenes.gotoScene(scenes::SetNameTypeView, SceneEffect::FromRight, 300);
    else if (key == "tutorial")
        scenes.gotoScene(scenes::TutorialView, SceneEffect::FromBottom, 300);
    else if (key == "contact")
        globals::mailSupport(QString());
    else if (key == "share")
        social_->show();
    else if (key == "visit")
        openVisit();
    else if (key == "update")
        startUpdate();
}

void SettingsView::openAccount() {
    auto& scenes = platform::composer();
    // Uses the sign-in state found at the last show. The banner is set after gotoScene() in both
    // branches, as this scene's willHide() switches to the main banner.
    if (signedInAtShow_) {
        scenes.gotoScene(scenes::ManageAccountView, platform::SceneEffect::FromRight, 300);
        shell::changeBanner(keys::topBannerManageAccount);
    } else {
        // Stored before the log-in scene is entered, so the scene to return to is already known
        // there.
        vars().set(keys::sceneOnLogInExit, scenes::SettingsView);
        scenes.gotoScene(scenes::LogInView, platform::SceneEffect::FromRight, 300);
        shell::changeBanner(shell::noBanner);
    }
}

void SettingsView::openVisit() {
    const QString address = visitAddress(Specs::get().text("visitUrl"));
    if (address.isEmpty()) {
        qWarning("The edition's web page is not an https address; it is not opened");
        return;
    }
    // Must be set before gotoScene(), because willHide() reads it and would otherwise put the main
    // banner over the web page's.
    leavingForWebPage_ = true;
    if (auto banner = shell::banner<WebPageBannerFace>(keys::topBannerSWV)) {
        banner->setTitle(Specs::get().text("title"));
        shell::changeBanner(keys::topBannerSWV);
        banner->setPrevScene(scenes::SettingsView);
        banner->setPrevTopBanner(keys::topBannerSettings);
    }
    // The page starts 40 below the top and is 40 shorter than the screen, which leaves room for
    // the banner.
    platform::composer().gotoScene(
        scenes::SimpleWebView, platform::SceneEffect::FromRight, 200,
        {{"url", address}, {"x", 0.0}, {"y", 40.0}, {"width", S().W}, {"height", S().H - 40}});
}

void SettingsView::startUpdate() {
    // Reads the current variable, not the snapshot behind the label, so a row still saying "Update
    // Content" does nothing once the update is no longer available.
    if (!vars().get(keys::updateAvailable))
        return;
    auto updates = vars().get(keys::contentManager);
    // One run at a time: a press while one runs does nothing.
    if (!updates || updates->isUpdating())
        return;
    // The scene change is requested before the run starts, and a refused press changes no scene.
    platform::composer().gotoScene(scenes::UpdateContentView);
    updates->doUpdate();
}
