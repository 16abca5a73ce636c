#pragma once
// Recommending the guide: the platform's share sheet with the edition's title, its store
// page and its share picture. On iOS and Android the sheet opens; elsewhere nothing happens.
#include "platform/controls/ShareSheet.h"

#include <QPointer>

class SocialManager {
public:
    // Opens a new sheet at every call; its outcome is not used.
    void show();
    // The three items, in order: title, store page, picture.
    static platform::ShareItems items();
    // The sheet opened last, while it is open.
    platform::ShareSheet* sheet() const { return sheet_; }

private:
    QPointer<platform::ShareSheet> sheet_;
};
