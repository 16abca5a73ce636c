/*
 * Runs the species account's banner: a back button, an add or seen button and an optional button
 * for a separate sightings app. updateSeenImage picks the add or seen button from the life list,
 * and a press then either toggles that list or opens the sighting form, depending on the edition's
 * addType. goBack opens the stored destination and restores the bars that belong to it. Call
 * updateSeenImage whenever curTaxon changes, since the buttons do not follow it by themselves.
 */
#include "app/TopBannerSpecies.h"
#include "app/Globals.h"
#include "app/SharedKeys.h"
#include "app/Specs.h"
#include "app/TabBar.h"
#include "app/Utils.h"
#include "platform/Device.h"
#include "platform/Native.h"
#include "sightings/AccountPopup.h"

#include <QUrl>

using platform::vars;

namespace {

QString credentialsFile() {
    // Only the presence of this file is tested here, as the sign that an account has been set up.
    return platform::Device::instance().documentsDir() + "/cred" + Specs::get().app + ".txt";
}

} // namespace

TopBannerSpecies::TopBannerSpecies()
    : TopBanner("topBannerSpecies", 40, TitleSpec::common(QString()), BackSpec{[this] { goBack(); }, true}),
      data_(vars().get<DataPtr>("data")) {
    // Shares its position with seenButton_, so one of the two must be hidden at a time. The flag
    // passed to onAddOrSeen tells which was pressed.
    addButton_ = makeIconButton("Brantis-Images.xcassets/plus.png", "Brantis-Images.xcassets/plus.png", 16,
                                S().W - 20, [this] { onAddOrSeen(false); });
    addButton_->name = "topBannerSpecies.add";
    seenButton_ = makeIconButton("Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png",
                                 "Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png", 16,
                                 S().W - 20, [this] { onAddOrSeen(true); });
    seenButton_->name = "topBannerSpecies.seen";
    seenButton_->setVisible(false);

    if (Specs::get().flag("hasSightingsAppButton")) {
        platform::ButtonOptions o;
        o.width = 24;
        o.height = 20;
        o.label = platform::Device::instance().setting("sightingsAppName");
        o.fontSize = 14;
        o.labelDefault = platform::Color::black();
        o.labelOver = platform::Color::rgb(0.5, 0.5, 0.5);
        o.onRelease = [this](const platform::ButtonEvent&) { openSightingsApp(); };
        sightingsAppButton_ = new platform::Button(group_, o);
        sightingsAppButton_->name = "topBannerSpecies.sightingsApp";
        sightingsAppButton_->setPosition(S().W - 53, 20);
    }
}

// Goes from curTaxon to the common name and from there to the life list, which is keyed by name.
// Missing data, an unknown taxon or a name not in the list all count as not seen and show the add
// button.
void TopBannerSpecies::updateSeenImage() {
    bool seen = false;
    if (data_) {
        const auto name = data_->getComName(vars().text("curTaxon"));
        seen = name && data_->getLifeList().value(*name, false);
    }
    seenButton_->setVisible(seen);
    addButton_->setVisible(!seen);
}

void TopBannerSpecies::goBack() {
    // The copy keeps the tests below on the scene that was opened, even if the destination changes
    // during gotoScene.
    const QString dest = backDestination_;
    platform::composer().gotoScene(dest, platform::SceneEffect::FromLeft, 300, platform::backParams());
    // "SpeciesView" hides the species tabs and brings back the main tabs and main banner.
    // "SmartSearchView" hides the species tabs too but gets the filter banner. Other destinations
    // keep the species tabs and get the filter banner.
    if (dest == "SpeciesView" || dest == "SmartSearchView") {
        if (auto bar = vars().get<TabBarPtr>("tabBarSpecies"))
            bar->hide();
    }
    if (dest == "SpeciesView") {
        if (auto bar = vars().get<TabBarPtr>("tabBar")) {
            bar->show();
            bar->toFront();
        }
        if (auto main = vars().get<TopBannerPtr>("topBanner"))
            main->show();
    } else if (auto filter = vars().get<TopBannerPtr>("topBannerFilter")) {
        filter->show();
    }
    hide();
}

void TopBannerSpecies::onAddOrSeen(bool pressedSeen) {
    const QString addType = Specs::get().text("addType");
    if (addType == "lifelist") {
        if (!data_)
            return;
        const auto name = data_->getComName(vars().text("curTaxon"));
        if (!name)
            return;
        data_->changeWhetherSpeciesSeen(*name);
        vars().set<bool>("lifeListChanged", true);
        // The press itself tells the old state: pressing seen removes the mark, so add appears,
        // and the reverse. This relies on the buttons having matched the list before the press.
        seenButton_->setVisible(!pressedSeen);
        addButton_->setVisible(pressedSeen);
    } else if (addType == "submit") {
        // Without the credentials file the form is not opened and the account popup appears
        // instead.
        if (Utils::fileExists(credentialsFile())) {
            platform::composer().gotoScene(
                "SubmitSightingView", platform::SceneEffect::FromRight, 300,
                {{"taxon", vars().text("curTaxon")}, {"update", true}, {"updateSpecies", true}});
            shared::changeBanner("topBannerSubmit");
        } else {
            AccountPopup::accountRequired({});
        }
    }
}

void TopBannerSpecies::openSightingsApp() {
    auto& dev = platform::Device::instance();
    const QString scheme = dev.setting("sightingsAppURL").section("://", 0, 0);
    const QUrl appUrl(scheme.toLower() + "://");
    if (platform::native::canOpenURL(appUrl))
        platform::native::openURL(appUrl);
    else
        platform::native::openURL(QUrl(dev.setting("sightingsAppStoreURL")));
}
