#include "core/ReleaseManager.h"
#include "core/Utils.h"
#include "platform/services/CredentialStore.h"
#include "platform/runtime/Device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ReleaseManager {

namespace {

const char* const kWipeWords[] = {"descriptions", "illustrations", "maps", "sounds", "thumbnails"};
const char* const kKeptNamePart = "list.json";

bool holdsWipeWord(const QString& text) {
    for (const char* w : kWipeWords)
        if (text.contains(QLatin1String(w)))
            return true;
    return false;
}

// `tested` is the path of the folder being wiped as the test text sees it (empty at the top).
void wipe(const QString& folder, const QString& tested) {
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink()) {
            const QString joined = tested + e.fileName();
            if (holdsWipeWord(joined)) {
                wipe(e.absoluteFilePath(), joined);
                dir.rmdir(e.fileName()); // fails silently when something stayed
            }
        } else if (!e.fileName().contains(QLatin1String(kKeptNamePart))) {
            QFile::remove(e.absoluteFilePath());
        }
    }
}

} // namespace

bool manage(const QString& documentsDir, const QString& appVersion) {
    QFile stored(documentsDir + "/storedAppVersion.txt");
    bool changed = true;
    if (stored.open(QIODevice::ReadOnly)) {
        changed = QString::fromUtf8(stored.readAll()) != appVersion;
        stored.close();
    }
    if (!changed)
        return false;
    wipe(documentsDir, QString());
    // The wipe signs the partner out: the password goes with the credentials file.
    static platform::CredentialHandle removal;
    removal = platform::credentialStore().remove(Utils::credentialAccount(), {});
    QFile out(documentsDir + "/storedAppVersion.txt");
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(appVersion.toUtf8());
    return true;
}

bool manage() {
    return manage(platform::device().documentsDir(), platform::device().appVersion());
}

} // namespace ReleaseManager
