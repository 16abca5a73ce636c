/*
 * Builds the banners and tab bars and switches between them so that at most one of each is
 * visible. create() fills the two lists; install() publishes them and the two switches in the
 * shared vars and starts with nothing shown. Each switch hides its whole list first and then looks
 * up the new key, so no caller has to know what was visible before.
 */
#include "shell/Banners.h"
#include "shell/TabBarSpecies.h"
#include "shell/banners/TopBannerFilter.h"
#include "shell/banners/TopBannerGlossary.h"
#include "shell/banners/TopBannerIllustrations.h"
#include "shell/banners/TopBannerIntroduction.h"
#include "shell/banners/TopBannerMain.h"
#include "shell/banners/TopBannerManageAccount.h"
#include "shell/banners/TopBannerRange.h"
#include "shell/banners/TopBannerSWV.h"
#include "shell/banners/TopBannerSelectSpecies.h"
#include "shell/banners/TopBannerSettings.h"
#include "shell/banners/TopBannerSightingMap.h"
#include "shell/banners/TopBannerSpecies.h"
#include "shell/banners/TopBannerSubmissionsHelp.h"
#include "shell/banners/TopBannerSubmit.h"

std::shared_ptr<Banners> Banners::create() {
    // The constructor is private and out of reach of std::make_shared. install() needs the object
    // to be owned by a shared_ptr, as it calls shared_from_this().
    auto b = std::shared_ptr<Banners>(new Banners());
    b->banners_ = {std::make_shared<TopBannerMain>(),          std::make_shared<TopBannerSpecies>(),
                   std::make_shared<TopBannerSettings>(),      std::make_shared<TopBannerIntroduction>(),
                   std::make_shared<TopBannerGlossary>(),      std::make_shared<TopBannerIllustrations>(),
                   std::make_shared<TopBannerRange>(),         std::make_shared<TopBannerFilter>(),
                   std::make_shared<TopBannerSubmit>(),        std::make_shared<TopBannerSubmissionsHelp>(),
                   std::make_shared<TopBannerSightingMap>(),   std::make_shared<TopBannerSWV>(),
                   std::make_shared<TopBannerManageAccount>(), std::make_shared<TopBannerSelectSpecies>()};
    b->tabBars_ = {std::make_shared<TabBar>(), std::make_shared<TabBarSpecies>()};
    return b;
}

void Banners::install() {
    using platform::vars;
    // Keys and banners are paired by position, so the list in create() and bannerKeys must keep
    // the same order, and bannerKeys must be at least as long.
    for (size_t i = 0; i < banners_.size(); ++i)
        vars().set(keys::bannerKeys[i], banners_[i]);
    // The switches keep this object alive as long as they are stored.
    std::shared_ptr<Banners> self = shared_from_this();
    vars().set(keys::changeBanner, [self](const QString& key) { self->changeBanner(key); });
    vars().set(keys::changeTabBar, [self](const QString& key) { self->changeTabBar(key); });
    changeBanner(shell::noBanner.name);
    for (size_t i = 0; i < tabBars_.size(); ++i)
        vars().set(keys::tabBarKeys[i], tabBars_[i]);
    changeTabBar(shell::noTabBar.name);
}

void Banners::changeBanner(const QString& key) {
    for (const TopBannerPtr& b : banners_)
        b->hide();
    // A key that matches no banner gives null and leaves them all hidden, which is how install()
    // clears the screen.
    if (TopBanner* b = banner(key)) {
        b->show();
        b->toFront();
    }
}

void Banners::changeTabBar(const QString& key) {
    for (const TabBarPtr& t : tabBars_)
        t->hide();
    if (TabBar* t = tabBar(key)) {
        t->show();
        t->toFront();
    }
}

// The returned pointer is borrowed: banners_ keeps the ownership, so it must not be deleted.
TopBanner* Banners::banner(const QString& key) const {
    for (const TopBannerPtr& b : banners_)
        if (b->key() == key)
            return b.get();
    return nullptr;
}

TabBar* Banners::tabBar(const QString& key) const {
    for (const TabBarPtr& t : tabBars_)
        if (t->key() == key)
            return t.get();
    return nullptr;
}
