#pragma once
// The table from a state, province or territory name to its two-letter code, read once
// from regions.json (the documents copy when it decodes, else the shipped one).
#include <QMap>
#include <QString>

namespace RegionsManager {

// The code of the name (letters A to Z compared in lower case), or "none".
QString getRegionCode(const QString& name);

// The table built from one file's text (empty when it does not decode).
QMap<QString, QString> parseRegions(const QByteArray& json);
// Reads the table again from the platform's directories (tests; start-up reads it once).
void reload();

} // namespace RegionsManager
