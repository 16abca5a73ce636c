/*
 * Translates between the Utils unzip types and the platform's zip extractor. The short overload
 * passes default options to the full one, which hands over the limits and turns the extractor's
 * result into an UnzipEvent for the listener.
 */
#include "app/Utils.h"
#include "platform/Zip.h"

namespace Utils {

void unzip(const QString& archive, const QString& directory, const QString& destination,
           std::function<void(const UnzipEvent&)> listener) {
    unzip(archive, directory, destination, UnzipOptions{}, std::move(listener));
}

void unzip(const QString& archive, const QString& directory, const QString& destination,
           const UnzipOptions& options, std::function<void(const UnzipEvent&)> listener) {
    platform::zip::Options o;
    o.allowedFolders = options.allowedFolders;
    // Zero or a negative value leaves the cap that platform::zip::Options starts with.
    if (options.maxBytes > 0)
        o.maxTotalBytes = options.maxBytes;
    // The listener moves into the callback, which thus owns it for as long as the extractor keeps
    // the callback.
    platform::zip::extract(directory + "/" + archive, destination, o,
                           [listener = std::move(listener)](const platform::zip::Result& r) {
                               UnzipEvent e;
                               e.isError = !r.ok;
                               e.errorMessage = r.error;
                               e.files = r.files;
                               e.bytes = r.bytes;
                               // An empty listener is allowed; calling it untested would throw
                               // std::bad_function_call.
                               if (listener)
                                   listener(e);
                           });
}

} // namespace Utils
