#pragma once
// The species data store of one content language.
#include "app/Specs.h"

#include <QString>
#include <memory>

class Data {
public:
    // fileName in directory is the species list JSON; isCached marks a documents copy.
    static std::shared_ptr<Data> create(const QString& fileName, const QString& directory, bool isCached,
                                        const QString& language, const HeaderTable& headers);
    QString language() const { return language_; }

private:
    QString language_;
};

using DataPtr = std::shared_ptr<Data>;
