#pragma once
// The species-account tab bar: one tab per entry of the edition field tabBarTabs,
// identified by position; it starts with its first tab marked.
#include "shell/TabBar.h"

class TabBarSpecies : public TabBar {
public:
    TabBarSpecies();
    // Marks the last tab with this id.
    void setSelected(const QString& tabId) override;
    QString selected() const override;

protected:
    void onTabPress(int index) override;
};
