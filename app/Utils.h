#pragma once
// File helpers, the zip extraction start and the six-digit padding of taxon ids.
#include "platform/Handle.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace Utils {

bool fileExists(const QString& path);
// The whole file as text; nullopt when no path is given or the file does not open.
std::optional<QString> readFile(const QString& path);
// Creates or replaces the whole file. Returns false when it could not be written.
bool writeFile(const QString& path, const QString& content);
// Writes through a temporary file and a rename, so readers never see half a file.
bool writeFileAtomic(const QString& path, const QByteArray& content);
bool deleteFile(const QString& path);
// Removes a folder with everything in it. A link is removed as a link and never followed,
// at the top as below it, so nothing outside the folder is touched.
bool removeFolder(const QString& path);
// The content stamp in a file: exactly 14 digits. Anything else, or a missing file, gives
// nullopt; only the first bytes are read, so a huge file costs nothing.
std::optional<QString> readContentStamp(const QString& path);
// Deep copy of a JSON-like value (QVariantMap / QVariantList nest by value in Qt).
QVariant duplicateTable(const QVariant& v);
// The id's decimal text left-padded with "0" to six characters.
QString extendTaxon(const QString& taxonId);
QString extendTaxon(qint64 taxonId);
// A server address and a path joined with exactly one "/", whatever slashes either side
// brings: ("https://a.example/", "/x/y") and ("https://a.example", "x/y") both give
// "https://a.example/x/y".
QString joinUrl(const QString& base, const QString& path);

struct UnzipEvent {
    bool isError = false;
    QString errorMessage;
    QStringList files; // paths written, relative to the destination
    qint64 bytes = 0;  // unpacked bytes written
};
struct UnzipOptions {
    // Top-level folders every entry must lie in; empty allows any safe name.
    QStringList allowedFolders;
    // The most the archive may unpack to; 0 keeps the platform's cap.
    qint64 maxBytes = 0;
};
// Starts the extraction of directory/archive into destination in the background; the
// listener gets one completion event on the event loop, whether or not it succeeded.
// Unsafe entries (links, "..", absolute names, backslashes) refuse the whole archive.
// Destroying or cancelling the handle stops the extraction; the listener is not called then.
[[nodiscard]] platform::Handle unzip(const QString& archive, const QString& directory,
                                     const QString& destination,
                                     std::function<void(const UnzipEvent&)> listener);
[[nodiscard]] platform::Handle unzip(const QString& archive, const QString& directory,
                                     const QString& destination, const UnzipOptions& options,
                                     std::function<void(const UnzipEvent&)> listener);

} // namespace Utils

namespace Utils {
// The partner sign-in: the credentials file ("cred" + edition key + ".txt" in the documents
// directory, holding the user name) and the account name of the password in the device's
// secure credential store.
QString credentialsFile();
QString credentialAccount();
} // namespace Utils
