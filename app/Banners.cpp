/*
 * Builds the banners and tab bars and fixes the order of the banner keys. createTopBanners lists
 * its objects in the same order as bannerKeys, so the two can be paired by index; a new banner
 * needs its entry at the same place in both. Some banner constructors read shared scene variables,
 * so those must be stored before the banners are created.
 */
#include "app/Banners.h"
#include "app/TabBarSpecies.h"
#include "app/TopBannerFilter.h"
#include "app/TopBannerGlossary.h"
#include "app/TopBannerIllustrations.h"
#include "app/TopBannerIntroduction.h"
#include "app/TopBannerMain.h"
#include "app/TopBannerManageAccount.h"
#include "app/TopBannerRange.h"
#include "app/TopBannerSWV.h"
#include "app/TopBannerSelectSpecies.h"
#include "app/TopBannerSettings.h"
#include "app/TopBannerSightingMap.h"
#include "app/TopBannerSpecies.h"
#include "app/TopBannerSubmissionsHelp.h"
#include "app/TopBannerSubmit.h"

const QStringList& bannerKeys() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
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
    // Braced elements are constructed left to right. The species banner fetches "data" and the
    // settings banner reads curLanguage at this moment, so values stored later do not reach their
    // constructors.
    return {std::make_shared<TopBannerMain>(),          std::make_shared<TopBannerSpecies>(),
            std::make_shared<TopBannerSettings>(),      std::make_shared<TopBannerIntroduction>(),
            std::make_shared<TopBannerGlossary>(),      std::make_shared<TopBannerIllustrations>(),
            std::make_shared<TopBannerRange>(),         std::make_shared<TopBannerFilter>(),
            std::make_shared<TopBannerSubmit>(),        std::make_shared<TopBannerSubmissionsHelp>(),
            std::make_shared<TopBannerSightingMap>(),   std::make_shared<TopBannerSWV>(),
            std::make_shared<TopBannerManageAccount>(), std::make_shared<TopBannerSelectSpecies>()};
}

// The caller must keep the pointer: releasing the last one runs ~TabBar, which takes the bar's
// group off the overlay.
TabBarPtr createMainTabBar() {
    return std::make_shared<TabBar>();
}

TabBarPtr createSpeciesTabBar() {
    return std::make_shared<TabBarSpecies>();
}
