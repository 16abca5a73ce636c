/*
 * Opens the share sheet on phones and keeps a guarded pointer to the latest one.
 */
#include "sightings/SocialManager.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"

platform::ShareItems SocialManager::items() {
    const Specs& specs = Specs::get();
    const auto data = platform::vars().get(keys::data);
    // The store page comes from the loaded data, or from the edition's specs while there is none.
    return {specs.text("title"), data ? data->getStoreLink() : specs.text("storeLink"),
            specs.text("shareImage")};
}

void SocialManager::show() {
    const auto& dev = platform::device();
    if (!dev.isIOS() && !dev.isAndroid())
        return;
    sheet_ = platform::ShareSheet::show(items());
}
