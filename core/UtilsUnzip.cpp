/*
 * Extracts an archive through the platform's zip service and reports the result to a listener as
 * an UnzipEvent. The short form calls the long one with default options, and the long one
 * translates the options and the service's result.
 */
#include "core/Utils.h"
#include "platform/services/Zip.h"

namespace Utils {

platform::Handle unzip(const QString& archive, const QString& directory, const QString& destination,
                       std::function<void(const UnzipEvent&)> listener) {
    return unzip(archive, directory, destination, UnzipOptions{}, std::move(listener));
}

platform::Handle unzip(const QString& archive, const QString& directory, const QString& destination,
                       const UnzipOptions& options, std::function<void(const UnzipEvent&)> listener) {
    platform::Zip::Options o;
    o.allowedFolders = options.allowedFolders;
    // Zero or a negative maxBytes leaves the limit that Options starts with in force.
    if (options.maxBytes > 0)
        o.maxTotalBytes = options.maxBytes;
    return platform::zip().extract(directory + "/" + archive, destination, o,
                                   [listener = std::move(listener)](const platform::Zip::Result& r) {
                                       UnzipEvent e;
                                       e.isError = !r.ok;
                                       e.errorMessage = r.error;
                                       e.files = r.files;
                                       e.bytes = r.bytes;
                                       // The listener may be empty; the archive is extracted all
                                       // the same.
                                       if (listener)
                                           listener(e);
                                   });
}

} // namespace Utils
