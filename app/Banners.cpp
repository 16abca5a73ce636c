#include "app/Banners.h"
#include "app/Specs.h"

const QStringList& bannerKeys() {
    static const QStringList keys = {"topBanner",
                                     "topBannerSpecies",
                                     "topBannerSettings",
                                     "topBannerIntroduction",
                                     "topBannerGlossary",
                                     "topBannerIllustrations",
                                     "topBannerRange",
                                     "topBannerFilter",
                                     "topBannerSubmit",
                                     "topBannerSubmissionsHelp",
                                     "topBannerSightingMap",
                                     "topBannerSWV",
                                     "topBannerManageAccount",
                                     "topBannerSelectSpecies"};
    return keys;
}

std::vector<TopBannerPtr> createTopBanners() {
    std::vector<TopBannerPtr> out;
    for (const QString& key : bannerKeys())
        out.push_back(std::make_shared<TopBanner>(key, key == "topBanner" ? Specs::get().text("title") : QString()));
    return out;
}

TabBarPtr createMainTabBar() { return std::make_shared<TabBar>("tabBar", Specs::get().list("mainTabs")); }

TabBarPtr createSpeciesTabBar() {
    return std::make_shared<TabBar>("tabBarSpecies", Specs::get().list("tabBarTabs"));
}
