#pragma once
// The bottom tab bars: `tabBar` with the main tabs and `tabBarSpecies` with the
// species-account tabs. Both live for the whole run on the overlay layer.
#include "platform/Display.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class TabBar {
public:
    TabBar(const QString& key, const QStringList& tabs);
    virtual ~TabBar();
    QString key() const { return key_; }
    virtual void show();
    virtual void hide();
    void toFront();
    bool isShown() const;
    // A tab id that is not among the bar's tabs changes nothing.
    virtual void setSelected(const QString& tabId);
    QString selected() const { return selected_; }
    QStringList tabs() const { return tabs_; }
    platform::Group* group() const { return group_; }

protected:
    QString key_;
    QStringList tabs_;
    QString selected_;
    QPointer<platform::Group> group_;
};

using TabBarPtr = std::shared_ptr<TabBar>;
