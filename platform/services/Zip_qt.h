#pragma once
// Zip extraction with QuaZip on a worker thread.
#include "platform/services/Zip.h"

#include <atomic>

namespace platform {

class QtZip final : public Zip {
public:
    Handle extract(const QString& archivePath, const QString& destination, const Options& options,
                   std::function<void(const Result&)> done) override;

    // The same on the calling thread; `stop`, when given, is polled between entries.
    static Result extractNow(const QString& archivePath, const QString& destination, const Options& options,
                             const std::atomic<bool>* stop = nullptr);
};

} // namespace platform
