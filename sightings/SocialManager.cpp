/*
 * Collects the share items from the edition's specs and the shared data object, then opens the
 * sheet; without a data object the store link comes from the specs.
 */
#include "sightings/SocialManager.h"
#include "app/SharedKeys.h"
#include "app/Specs.h"
#include "data/Data.h"
#include "platform/Device.h"
#include "platform/Scene.h"

platform::ShareItems SocialManager::items() {
    const Specs& specs = Specs::get();
    const auto data = platform::vars().get(keys::data);
    return {specs.text("title"), data ? data->getStoreLink() : specs.text("storeLink"),
            specs.text("shareImage")};
}

void SocialManager::show() {
    const auto& dev = platform::device();
    if (!dev.isIOS() && !dev.isAndroid())
        return;
    sheet_ = platform::ShareSheet::show(items());
}
