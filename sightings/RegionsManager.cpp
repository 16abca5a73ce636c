/*
 * Answers name lookups from a table kept for the whole run and filled by the first lookup or by
 * reload(). Files and raw text both end in fromDocument(), which flattens the nested JSON into
 * lower-cased names and two-letter codes.
 */
#include "sightings/RegionsManager.h"
#include "platform/runtime/Device.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace RegionsManager {

namespace {

// Lowers A to Z only, so accented capitals stay as they are.
QString lowerAscii(const QString& s) {
    // Table keys and looked-up names both pass through here; folding one side differently would
    // make lookups miss.
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

std::optional<QJsonDocument> decode(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc;
}

// Walks the "Countries" group, then its countries, then their regions. Absent keys read as empty
// arrays, so an unexpected layout yields an empty table, and a repeated name keeps the last code.
QMap<QString, QString> fromDocument(const QJsonDocument& doc) {
    QMap<QString, QString> table;
    for (const QJsonValue& group : doc.object().value("regions").toArray()) {
        if (group.toObject().value("name").toString() != QLatin1String("Countries"))
            continue;
        for (const QJsonValue& country : group.toObject().value("regions").toArray()) {
            for (const QJsonValue& region : country.toObject().value("regions").toArray()) {
                const QJsonObject r = region.toObject();
                const QString code = r.value("code").toString();
                // The last two characters are the code: "US-NY" gives "NY".
                table.insert(lowerAscii(r.value("name").toString()), code.right(2));
            }
        }
    }
    return table;
}

// Unset means not loaded yet, which differs from loaded but empty: a failed load is not repeated
// at each lookup.
std::optional<QMap<QString, QString>>& table() {
    static std::optional<QMap<QString, QString>> t;
    return t;
}

} // namespace

QMap<QString, QString> parseRegions(const QByteArray& json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return fromDocument(doc);
}

void reload() {
    auto& dev = platform::device();
    table() = QMap<QString, QString>();
    // A documents copy that does not decode, or names no region, gives way to the shipped one.
    for (const QString& dir : {dev.documentsDir(), dev.resourceDir()})
        if (auto doc = decode(dir + "/regions.json")) {
            // An empty result does not return, so the loop goes on to the next directory.
            table() = fromDocument(*doc);
            if (!table()->isEmpty())
                return;
        }
}

QString getRegionCode(const QString& name) {
    if (!table())
        reload();
    if (name.isEmpty())
        return QStringLiteral("none");
    return table()->value(lowerAscii(name), QStringLiteral("none"));
}

} // namespace RegionsManager
