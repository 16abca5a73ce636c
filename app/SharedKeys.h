#pragma once
// The shared scene variables that cross screens, and the C++ type each is stored as.
// Read and write them through platform::vars() with exactly these types:
//
//   data, dataen-US ............ DataPtr (std::shared_ptr<Data>)
//   contentManager ............. ContentManagerPtr
//   topBanner ... topBannerSelectSpecies   TopBannerPtr (std::shared_ptr<TopBanner>; cast
//                                         with std::dynamic_pointer_cast for a variant)
//   tabBar, tabBarSpecies ...... TabBarPtr
//   changeBanner, changeTabBar . std::function<void(const QString&)>
//   onBackButton ............... std::function<void()>
//   curLanguage, curLanguageDevice, nameType, sortType, curLocation, curTaxon,
//   curGlossaryTerm, sceneOnLogInExit, selectedTaxon ... QString
//   curSpeciesIndex ............ int (1-based)
//   curSpeciesList ............. QVariantList of QVariantMap entries with "taxonid"
//                                (QString) and, from the species list, "comname",
//                                "sciname", "thumbFile"
//   languageChanged ............ QVariantMap {contents, species, lifelist: bool}
//   updateAvailable, isFirstRun, nameTypeChanged, sortOrderChanged, lifeListChanged,
//   reloadSpeciesView, saveLocDetails ... bool
//   scrollLoc .................. double (the species list's content position at its last hide)
//   updateProgress ............. QVariant: a QVariantMap {downloaded, totalDownload: qint64
//                                bytes}, or the QString "complete"
#include "platform/Scene.h"

#include <QString>
#include <functional>

namespace shared {

inline void changeBanner(const QString& key) {
    if (auto f = platform::vars().get<std::function<void(const QString&)>>("changeBanner"))
        f(key);
}

inline void changeTabBar(const QString& key) {
    if (auto f = platform::vars().get<std::function<void(const QString&)>>("changeTabBar"))
        f(key);
}

} // namespace shared
