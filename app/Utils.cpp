/*
 * Collects file access, deep copying, taxon id padding, credential locations and URL joining as
 * functions without shared state. Failures come back as false or nullopt, so callers must check
 * the result. Reads and deletes treat a file that cannot be opened for reading like a missing one.
 */
#include "app/Utils.h"
#include "app/Specs.h"
#include "platform/Device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace Utils {

bool fileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    QFile f(path);
    // Tests by opening, so a file that exists but cannot be read gives false.
    return f.open(QIODevice::ReadOnly);
}

std::optional<QString> readFile(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

std::optional<QString> readContentStamp(const QString& path) {
    constexpr int kDigits = 14;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than a stamp holds, so longer content shows up: 14 digits and a
    // newline read as 15 bytes and are refused.
    const QByteArray head = f.read(kDigits + 1);
    if (head.size() != kDigits || !std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return QString::fromLatin1(head);
}

bool writeFile(const QString& path, const QString& content) {
    QFile f(path);
    // Truncation drops the old content as soon as the open succeeds; writeFileAtomic keeps it
    // until the commit.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content.toUtf8()) >= 0;
}

bool writeFileAtomic(const QString& path, const QByteArray& content) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Qt's commit renames the file into place even when its buffered bytes never reached the
    // disk (a full disk): only bytes that were flushed are committed.
    if (f.write(content) != content.size() || !f.flush()) {
        // Discards the temporary file, so an existing file at path stays as it was.
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool deleteFile(const QString& path) {
    if (!fileExists(path))
        return false;
    return QFile::remove(path);
}

bool removeFolder(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone is recognised only by isSymLink.
    // Plain files are removed here as well.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    // Qt removes links inside the folder as links; only the folder itself needs the check.
    return QDir(path).removeRecursively();
}

// Rebuilds maps and lists level by level; other values end the recursion and are returned as they
// are.
QVariant duplicateTable(const QVariant& v) {
    // Qt's containers are values: a copy shares nothing that a later change could reach.
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), duplicateTable(it.value()));
        return out;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& e : v.toList())
            out << duplicateTable(e);
        return out;
    }
    return v;
}

QString extendTaxon(const QString& taxonId) {
    // "1234" gets two zeros and becomes "001234"; an id of six or more characters is returned
    // unchanged, never cut.
    return taxonId.size() >= 6 ? taxonId : QString(6 - taxonId.size(), '0') + taxonId;
}

QString extendTaxon(qint64 taxonId) {
    return extendTaxon(QString::number(taxonId));
}

} // namespace Utils

namespace Utils {

QString credentialsFile() {
    return platform::device().documentsDir() + "/cred" + QLatin1String(Specs::kEditionKey) + ".txt";
}

QString credentialAccount() {
    return QLatin1String(Specs::kEditionKey) + QStringLiteral(".partnerPassword");
}

} // namespace Utils

namespace Utils {

QString joinUrl(const QString& base, const QString& path) {
    // Trims slashes from the end of base and the start of path, then puts one between them: "a//"
    // and "/x" give "a/x". An empty path, or one made only of slashes, leaves base with a single
    // closing slash.
    qsizetype end = base.size();
    while (end > 0 && base[end - 1] == '/')
        --end;
    qsizetype start = 0;
    while (start < path.size() && path[start] == '/')
        ++start;
    return base.left(end) + '/' + path.mid(start);
}

} // namespace Utils
