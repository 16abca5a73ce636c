// The description texts in the documents folder, and the pages made from them.
#include "FuzzSupport.h"

#include "platform/runtime/Device.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    fuzz::writeDocument("descriptions/text-en-US.txt", fuzz::bytes(data, size));
    DataPtr d = fuzz::makeData();
    if (!d)
        return 0;
    // Pages are kept once made; each input gets its own.
    QDir(platform::device().temporaryDir()).removeRecursively();
    // A few pages: the page generator has a target of its own.
    for (const QString& id : d->getTaxonList().mid(0, 5))
        d->getDescriptionPage(id);
    fuzz::forget();
    return 0;
}
