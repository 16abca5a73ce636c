#include "content/ContentScenes.h"
#include "content/UpdateContentView.h"

void registerContentScenes() {
    platform::composer().registerScene("UpdateContentView",
                                       [] { return std::make_unique<UpdateContentView>(); });
}
