#pragma once
// The settings choosers' family: a one-column list under the settings banner with a check
// mark on the chosen row. A choice writes a shared variable and a change flag at once, so
// the species list rebuilds when it next shows. The terms follow the device's language,
// not the content language. Each member says its rows, its banner title and what a row does.
#include "platform/runtime/Scene.h"
#include "platform/controls/TableView.h"

#include <QPointer>
#include <QStringList>

class SettingsChooser : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;

    platform::TableView* list() const { return list_; }
    // The 1-based marked row.
    int markedRow() const { return marked_; }

protected:
    // The device's interface language, two letters.
    static QString deviceLanguage();
    virtual QStringList rowLabels() const = 0;
    virtual QString bannerTitle() const = 0;
    virtual int initialMark() const { return 1; }
    // A touch phase on a row ("press", "release", "cancelled").
    virtual void onRow(int row, const QString& phase) = 0;
    void mark(int row);

private:
    void render(platform::TableRow* row);
    QStringList labels_;
    QPointer<platform::TableView> list_;
    int marked_ = 1;
};
