/*
 * Passes banner and tab-bar requests on to whatever the platform's variable store holds under the
 * matching key. A function or bar that is not there is skipped, so the call does nothing.
 */
#include "core/Shell.h"

namespace shell {

void changeBanner(const BannerKey& key) {
    if (auto f = platform::vars().get(keys::changeBanner))
        f(key.name);
}

void changeTabBar(const TabBarKey& key) {
    if (auto f = platform::vars().get(keys::changeTabBar))
        f(key.name);
}

void hideTabBars() {
    for (const TabBarKey& key : keys::tabBarKeys)
        if (auto bar = platform::vars().get(key))
            bar->hide();
}

void showTabBars() {
    for (const TabBarKey& key : keys::tabBarKeys)
        if (auto bar = platform::vars().get(key))
            bar->show();
}

} // namespace shell
