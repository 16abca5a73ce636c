/*
 * Shows native alerts and maps the index of the clicked button to one of three actions, which the
 * alert's callback holds as its own copy.
 */
#include "sightings/AccountPopup.h"
#include "core/SceneNames.h"
#include "platform/runtime/Scene.h"

namespace AccountPopup {

platform::Native::AlertHandle create(const QString& title, const QString& message, const QStringList& labels,
                                     const std::array<std::function<void()>, 3>& actions) {
    return platform::native().showAlert(title, message, labels, [actions](int index) {
        // Indexes 0 to 2 have a slot; a negative or larger index, or an empty action, runs
        // nothing.
        if (index >= 0 && index < int(actions.size()) && actions[size_t(index)])
            actions[size_t(index)]();
    });
}

platform::Native::AlertHandle accountRequired(std::function<void()> maybeLater) {
    auto logIn = [] {
        platform::composer().gotoScene(scenes::LogInView, platform::SceneEffect::FromRight, 300);
    };
    // Both account buttons lead to the login scene, so they share one action.
    return create("Account Required", "A free acount is required to record your sighting.",
                  {"Log In", "Create an Account", "Maybe Later"}, {logIn, logIn, std::move(maybeLater)});
}

} // namespace AccountPopup
