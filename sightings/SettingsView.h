#pragma once
// The Settings tab: the account row (editions with a partner account), one row per key of
// the edition's `settings` list, and the version line. Labels are looked up once, when the
// screen is built; the account row's road and the update label are refreshed at each show.
#include "platform/runtime/Scene.h"
#include "platform/controls/TableView.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class SocialManager;

class SettingsView : public platform::Scene {
public:
    SettingsView();
    ~SettingsView() override;
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;
    void didShow(const platform::SceneParams&) override;
    void willHide() override;

    // The label of a settings key, in the language given (two letters).
    static QString rowLabel(const QString& key, const QString& language);
    // The visit row's address: the edition's address with https:// when it names no scheme;
    // empty unless the result is an https address with a host.
    static QString visitAddress(const QString& visitUrl);

    platform::TableView* list() const { return list_; }
    // The row keys, top to bottom: "account", the settings keys, "version".
    const QStringList& rowKeys() const { return keys_; }
    SocialManager* socialManager() const { return social_.get(); }

private:
    void render(platform::TableRow* row);
    void onRowTouch(const platform::TableRowTouchEvent& e);
    void act(const QString& key);
    void openAccount();
    void openVisit();
    void startUpdate();

    QString bannerTitle_;
    QStringList keys_;
    QStringList labels_;
    QPointer<platform::TableView> list_;
    std::unique_ptr<SocialManager> social_;
    bool signedInAtShow_ = false;
    bool updateAvailableAtShow_ = false;
    bool leavingForWebPage_ = false;
};
