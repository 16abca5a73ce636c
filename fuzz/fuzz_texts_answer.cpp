// The content server's texts answer: stored only when it is a texts file, which the data
// store then reads.
#include "FuzzSupport.h"

#include "content/ContentUpdater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const QByteArray body = fuzz::bytes(data, size);
    if (!ContentUpdater::isTextsAnswer(body))
        return 0;
    fuzz::writeDocument("descriptions/text-en-US.txt", body);
    if (DataPtr d = fuzz::makeData())
        for (const QString& id : d->getTaxonList().mid(0, 3))
            d->getDescriptionPage(id);
    fuzz::forget();
    return 0;
}
