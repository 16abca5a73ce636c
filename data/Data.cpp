#include "data/Data.h"

std::shared_ptr<Data> Data::create(const QString&, const QString&, bool, const QString& language,
                                   const HeaderTable&) {
    auto d = std::make_shared<Data>();
    d->language_ = language;
    return d;
}
