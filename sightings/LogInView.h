#pragma once
// The partner login screen: user name and password fields over the stage, LOG IN, the
// partner's forgotten-password and sign-up pages, and a close button.
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/TextField.h"
#include "sightings/PartnerAccount.h"
#include "sightings/RemoteLoadingPopup.h"

#include <QPointer>
#include <functional>
#include <memory>

class LogInView : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;
    void didHide() override;

    platform::TextField* userField() const { return user_.get(); }
    platform::TextField* passwordField() const { return password_.get(); }
    RemoteLoadingPopup* popup() const { return popup_.get(); }

    // The close action (the close button and the Android back key).
    void close();

private:
    void logIn();
    void setFieldsShown(bool shown);
    std::unique_ptr<platform::TextField> user_;
    std::unique_ptr<platform::TextField> password_;
    std::unique_ptr<RemoteLoadingPopup> popup_;
    PartnerAccount::Login login_;
    std::function<void()> onSignedIn_;
};
