#pragma once
// The shared scene variables that cross screens: each key's name and the type stored under it.
// Read and write them only through these keys: platform::vars().get(keys::curTaxon),
// platform::vars().set(keys::curTaxon, id). An absent key reads as a default-constructed value
// (empty text, false, 0, null pointer) unless the caller passes its own default; a key read
// as another type than the one stored throws platform::WrongKeyType.
#include "platform/runtime/Scene.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>

class Data;
class ContentUpdates;
class BannerFace;
class TabBarFace;

using DataPtr = std::shared_ptr<Data>;
// What screens outside content delivery may ask of it (app/ContentUpdates.h).
using ContentUpdatesPtr = std::shared_ptr<ContentUpdates>;
using BannerPtr = std::shared_ptr<BannerFace>;
using TabBarFacePtr = std::shared_ptr<TabBarFace>;
using BannerKey = platform::Key<BannerPtr>;
using TabBarKey = platform::Key<TabBarFacePtr>;
// A banner or tab-bar switch, called with the key of the one to show, or "none".
using SwitchFunction = std::function<void(const QString&)>;

namespace keys {

using platform::Key;

// The data store of the content language, and the one for "en-US".
inline constexpr Key<DataPtr> data{"data"};
inline constexpr Key<DataPtr> dataenUS{"dataen-US"};
inline constexpr Key<ContentUpdatesPtr> contentManager{"contentManager"};

// The fourteen top banners, in the order changeBanner hides them.
inline constexpr BannerKey topBanner{"topBanner"};
inline constexpr BannerKey topBannerSpecies{"topBannerSpecies"};
inline constexpr BannerKey topBannerSettings{"topBannerSettings"};
inline constexpr BannerKey topBannerIntroduction{"topBannerIntroduction"};
inline constexpr BannerKey topBannerGlossary{"topBannerGlossary"};
inline constexpr BannerKey topBannerIllustrations{"topBannerIllustrations"};
inline constexpr BannerKey topBannerRange{"topBannerRange"};
inline constexpr BannerKey topBannerFilter{"topBannerFilter"};
inline constexpr BannerKey topBannerSubmit{"topBannerSubmit"};
inline constexpr BannerKey topBannerSubmissionsHelp{"topBannerSubmissionsHelp"};
inline constexpr BannerKey topBannerSightingMap{"topBannerSightingMap"};
inline constexpr BannerKey topBannerSWV{"topBannerSWV"};
inline constexpr BannerKey topBannerManageAccount{"topBannerManageAccount"};
inline constexpr BannerKey topBannerSelectSpecies{"topBannerSelectSpecies"};
inline constexpr std::array<BannerKey, 14> bannerKeys = {topBanner,
                                                         topBannerSpecies,
                                                         topBannerSettings,
                                                         topBannerIntroduction,
                                                         topBannerGlossary,
                                                         topBannerIllustrations,
                                                         topBannerRange,
                                                         topBannerFilter,
                                                         topBannerSubmit,
                                                         topBannerSubmissionsHelp,
                                                         topBannerSightingMap,
                                                         topBannerSWV,
                                                         topBannerManageAccount,
                                                         topBannerSelectSpecies};

// The two tab bars, in the order changeTabBar hides them.
inline constexpr TabBarKey tabBar{"tabBar"};
inline constexpr TabBarKey tabBarSpecies{"tabBarSpecies"};
inline constexpr std::array<TabBarKey, 2> tabBarKeys = {tabBar, tabBarSpecies};

// The shell's switches (see app/Shell.h for the calls screens make).
inline constexpr Key<SwitchFunction> changeBanner{"changeBanner"};
inline constexpr Key<SwitchFunction> changeTabBar{"changeTabBar"};
// What the back key runs: the last shown banner's back action, or the login's close.
inline constexpr Key<std::function<void()>> onBackButton{"onBackButton"};

// Interface language ("en-us", "es-mx", ... or "en-US"); the device's, never changed.
inline constexpr Key<QString> curLanguage{"curLanguage"};
inline constexpr Key<QString> curLanguageDevice{"curLanguageDevice"};
// "commonName" or "scientificName".
inline constexpr Key<QString> nameType{"nameType"};
// "TAXONID", "COMNAME" or "LASTNAME".
inline constexpr Key<QString> sortType{"sortType"};
// The chosen region's name, or "noloc".
inline constexpr Key<QString> curLocation{"curLocation"};
inline constexpr Key<QString> curTaxon{"curTaxon"};
inline constexpr Key<QString> curGlossaryTerm{"curGlossaryTerm"};
inline constexpr Key<QString> sceneOnLogInExit{"sceneOnLogInExit"};
inline constexpr Key<QString> selectedTaxon{"selectedTaxon"};
// The 1-based position of curTaxon in curSpeciesList.
inline constexpr Key<int> curSpeciesIndex{"curSpeciesIndex"};
// QVariantMap entries with "taxonid" (QString), the one field the pager reads.
inline constexpr Key<QVariantList> curSpeciesList{"curSpeciesList"};
// {contents, species, lifelist: bool}
inline constexpr Key<QVariantMap> languageChanged{"languageChanged"};

inline constexpr Key<bool> updateAvailable{"updateAvailable"};
inline constexpr Key<bool> isFirstRun{"isFirstRun"};
inline constexpr Key<bool> nameTypeChanged{"nameTypeChanged"};
inline constexpr Key<bool> sortOrderChanged{"sortOrderChanged"};
inline constexpr Key<bool> lifeListChanged{"lifeListChanged"};
inline constexpr Key<bool> reloadSpeciesView{"reloadSpeciesView"};
inline constexpr Key<bool> saveLocDetails{"saveLocDetails"};
// The sighting place: {latitude, longitude: double}; absent until a fix or a tap.
inline constexpr Key<QVariantMap> userLoc{"userLoc"};
// The place's address: countryCode, region, regionDetail, city, street, streetDetail (texts,
// each may be absent); absent until an address arrived.
inline constexpr Key<QVariantMap> userLocDetails{"userLocDetails"};
inline constexpr Key<bool> shouldResetLocation{"shouldResetLocation"};
// False while a picker or the photo sheet of the sighting form is open.
inline constexpr Key<bool> canTapSubmit{"canTapSubmit"};
// The species list's content position at its last hide.
inline constexpr Key<double> scrollLoc{"scrollLoc"};
// A QVariantMap {downloaded, totalDownload: qint64 bytes}, or the QString "complete".
inline constexpr Key<QVariant> updateProgress{"updateProgress"};

} // namespace keys
