#pragma once
// The partner account screen: the partner's password-reset and profile pages, and Log Out.
#include "platform/services/CredentialStore.h"
#include "platform/runtime/Scene.h"

class ManageAccountView : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;
    void willHide() override;

    void logOut();

private:
    platform::CredentialHandle signOut_;
};
