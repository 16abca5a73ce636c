#pragma once
// The account prompt: a native alert with three buttons whose actions the caller supplies.
#include "platform/services/Native.h"

#include <QStringList>
#include <array>
#include <functional>

namespace AccountPopup {

// A click on button i runs action i; closing the alert without a click runs nothing.
platform::Native::AlertHandle create(const QString& title, const QString& message, const QStringList& labels,
                                     const std::array<std::function<void()>, 3>& actions);

// "Account Required": "Log In" and "Create an Account" open the login screen from the right;
// "Maybe Later" runs maybeLater (when given).
platform::Native::AlertHandle accountRequired(std::function<void()> maybeLater);

} // namespace AccountPopup
