// The glossary file, and the description pages that link its terms.
#include "FuzzSupport.h"

#include "platform/runtime/Device.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    fuzz::writeResource("glossary_qf.json", fuzz::bytes(data, size));
    DataPtr d = fuzz::makeData();
    if (!d)
        return 0;
    d->getGlossaryTerms();
    QDir(platform::device().temporaryDir()).removeRecursively();
    for (const QString& id : d->getTaxonList().mid(0, 3))
        d->getDescriptionPage(id);
    fuzz::forget();
    return 0;
}
