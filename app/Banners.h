#pragma once
// Creates the fourteen top banners, in start-up order, and the two tab bars.
#include "app/TabBar.h"
#include "app/TopBanner.h"

#include <QStringList>
#include <vector>

// The banner keys in the order changeBanner hides them.
const QStringList& bannerKeys();
// Main, species, settings, introduction, glossary, illustrations, range, filter, submit,
// submissions help, sighting map, simple web view, manage account, select species.
std::vector<TopBannerPtr> createTopBanners();
TabBarPtr createMainTabBar();
TabBarPtr createSpeciesTabBar();
