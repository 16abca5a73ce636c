#include "app/TopBannerFilter.h"
#include "app/LocalizableStrings.h"
#include "app/SharedKeys.h"
#include "app/TabBar.h"

TopBannerFilter::TopBannerFilter()
    : TopBanner("topBannerFilter", 40,
                TitleSpec::common(
                    LocalizableStrings::getTerm("smartSearch", platform::vars().text("curLanguage").left(2))),
                BackSpec{[] {
                             for (const char* key : {"tabBar", "tabBarSpecies"})
                                 if (auto bar = platform::vars().get<TabBarPtr>(key))
                                     bar->show();
                             shared::changeBanner("topBanner");
                             platform::composer().gotoScene("SpeciesView", platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
