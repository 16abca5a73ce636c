#pragma once
// The shell's banners and tab bars: one object builds the fourteen top banners and the two tab
// bars, stores each under its key and implements the switches that screens call through
// app/Shell.h.
#include "shell/TabBar.h"
#include "shell/banners/TopBanner.h"

#include <memory>
#include <vector>

class Banners : public std::enable_shared_from_this<Banners> {
public:
    // Builds the banners in start-up order (main, species, settings, introduction, glossary,
    // illustrations, range, filter, submit, submissions help, sighting map, simple web view,
    // manage account, select species), then the main and the species tab bar. They read
    // curLanguage, curLanguageDevice and data while they are built.
    static std::shared_ptr<Banners> create();
    // Stores the banners, the changeBanner and changeTabBar switches, hides every banner,
    // stores the tab bars and hides them.
    void install();

    // Hides the fourteen banners in key order, then shows and raises the one under key
    // unless it is "none".
    void changeBanner(const QString& key);
    // Hides both tab bars, then shows and raises the one under key unless it is "none".
    void changeTabBar(const QString& key);

    TopBanner* banner(const QString& key) const;
    TabBar* tabBar(const QString& key) const;

private:
    Banners() = default;
    std::vector<TopBannerPtr> banners_;
    std::vector<TabBarPtr> tabBars_;
};
