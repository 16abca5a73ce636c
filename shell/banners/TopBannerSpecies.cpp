/*
 * Drives the banner of a species account: the way back to the list or smart search, the add or
 * seen button, and an optional button for the outside sightings app. The current species is read
 * from the shared curTaxon at each use, so updateSeenImage has to run when it changes or the
 * buttons keep showing the earlier species. What the add button does depends on the edition's
 * addType: it marks the species in the life list or opens the sighting form.
 */
#include "shell/banners/TopBannerSpecies.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "shell/TabBar.h"
#include "core/Utils.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "sightings/AccountPopup.h"

#include <QUrl>

using platform::vars;

namespace {

} // namespace

// data_ is read from the shared variables once, here. While it is null, updateSeenImage shows the
// add button and presses in a lifelist edition do nothing.
TopBannerSpecies::TopBannerSpecies()
    : TopBanner(keys::topBannerSpecies, 40, TitleSpec::common(QString()), BackSpec{[this] { goBack(); }, true}),
      data_(vars().get(keys::data)) {
    addButton_ = makeIconButton("Brantis-Images.xcassets/plus.png", "Brantis-Images.xcassets/plus.png", 16,
                                S().W - 20, [this] { onAddOrSeen(false); });
    addButton_->name = "topBannerSpecies.add";
    seenButton_ = makeIconButton("Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png",
                                 "Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png", 16,
                                 S().W - 20, [this] { onAddOrSeen(true); });
    seenButton_->name = "topBannerSpecies.seen";
    // Both buttons sit at the same spot, so one has to be hidden whenever the other shows.
    seenButton_->setVisible(false);

    // Without this flag sightingsAppButton_ stays null, and so does what sightingsAppButton()
    // returns.
    if (Specs::get().flag("hasSightingsAppButton")) {
        platform::ButtonOptions o;
        o.width = 24;
        o.height = 20;
        o.label = platform::device().setting("sightingsAppName");
        o.fontSize = 14;
        o.labelDefault = platform::Color::black();
        o.labelOver = platform::Color::rgb(0.5, 0.5, 0.5);
        o.onRelease = [this](const platform::ButtonEvent&) { openSightingsApp(); };
        sightingsAppButton_ = new platform::Button(group_, o);
        sightingsAppButton_->name = "topBannerSpecies.sightingsApp";
        sightingsAppButton_->setPosition(S().W - 53, 20);
    }
}

void TopBannerSpecies::updateSeenImage() {
    bool seen = false;
    if (data_) {
        const auto name = data_->getComName(vars().get(keys::curTaxon));
        // A taxon without a common name, or a name absent from the life list, counts as not seen.
        seen = name && data_->getLifeList().value(*name, false);
    }
    seenButton_->setVisible(seen);
    addButton_->setVisible(!seen);
}

void TopBannerSpecies::goBack() {
    // A copy, so the tests below match the scene actually requested even if backDestination_
    // changes during the move.
    const QString dest = backDestination_;
    platform::composer().gotoScene(dest, platform::SceneEffect::FromLeft, 300, platform::backParams());
    if (dest == scenes::SpeciesView || dest == scenes::SmartSearchView) {
        if (auto bar = vars().get(keys::tabBarSpecies))
            bar->hide();
    }
    // The species list needs its own tab bar and the main banner back; for another destination the
    // filter banner is shown instead. This banner hides last, in both cases.
    if (dest == scenes::SpeciesView) {
        if (auto bar = vars().get(keys::tabBar)) {
            bar->show();
            bar->toFront();
        }
        if (auto main = vars().get(keys::topBanner))
            main->show();
    } else if (auto filter = vars().get(keys::topBannerFilter)) {
        filter->show();
    }
    hide();
}

void TopBannerSpecies::onAddOrSeen(bool pressedSeen) {
    const QString addType = Specs::get().text("addType");
    if (addType == "lifelist") {
        if (!data_)
            return;
        const auto name = data_->getComName(vars().get(keys::curTaxon));
        if (!name)
            return;
        data_->changeWhetherSpeciesSeen(*name);
        vars().set(keys::lifeListChanged, true);
        // The new state follows from the button pressed, without reading the life list again: add
        // passes false, so seen appears and add disappears.
        seenButton_->setVisible(!pressedSeen);
        addButton_->setVisible(pressedSeen);
    } else if (addType == "submit") {
        // The credentials file stands for an account: with it the form opens for curTaxon, without
        // it the account prompt appears and Maybe Later does nothing.
        if (Utils::fileExists(Utils::credentialsFile())) {
            platform::composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::FromRight, 300,
                {{"taxon", vars().get(keys::curTaxon)}, {"update", true}, {"updateSpecies", true}});
            shell::changeBanner(keys::topBannerSubmit);
        } else {
            AccountPopup::accountRequired({});
        }
    }
}

// The outside sightings app: its own scheme, lower case, then mixed case, then the package
// name as a scheme (Android), else its store page. Android asks first whether the app is
// installed through its launcher icon; a desktop has no such question, so an app counts as
// there when one of its addresses opens.
void TopBannerSpecies::openSightingsApp() {
    auto& dev = platform::device();
    const QString scheme = dev.setting("sightingsAppURL").section("://", 0, 0);
    const QString package = dev.setting("sightingsAppPackage");
    QStringList addresses{scheme.toLower() + "://"};
    if (dev.isAndroid())
        addresses << dev.setting("sightingsAppMixedCaseScheme") + "://" << package + "://";
    // The first address that can be opened wins and ends the method, so the order of the list is
    // the order of preference. The store page is reached when none can.
    for (const QString& address : std::as_const(addresses)) {
        if (platform::native().canOpenAddress(address)) {
            platform::native().openURL(QUrl(address));
            return;
        }
    }
    platform::native().showStorePage({dev.setting("sightingsAppIOSId"), package, {"google", "amazon"},
                                     QUrl(dev.setting("sightingsAppStoreURL"))});
}
