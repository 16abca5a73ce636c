#pragma once
// The pack table: every pack that content delivery fetches, its request, where it is kept
// on the device and its index; and the content stamp format.
#include "app/Specs.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

struct ContentPack {
    QString name;       // "illustrations", "photos", "sounds", "maps", "thumbnails", "text" + code
    QString type;       // "zip": an archive that is extracted; "txt": a text stored whole
    QString zipUrl;     // the pack's request address, without the stamp
    QString outputFile; // relative to the documents directory
    QString indexUrl;   // the index of a media pack other than thumbnails; empty otherwise
    QString resourceIndexFile;
    // Text packs send their own copy of the header table; the others the shared one.
    bool hasHeaders = false;
    HeaderTable headers;
    // The documents folder the pack fills: the kind's folder, for thumbnails thumbnailFolder,
    // for texts "descriptions". An archive's entries must all lie in it.
    QString folder;
    QString language; // text packs

    bool isZip() const { return type == "zip"; }
};

// What the table is built from; fromSpecs takes it from the edition specification.
struct ContentPackConfig {
    QString baseUrl;
    QString speciesTypeKey, nearbyURL, productId, thumbnailFolder;
    QStringList supportedLanguages;
    QSet<QString> content;
    HeaderTable sharedHeaders;
    std::function<HeaderTable(const QString&)> headersForLanguage;

    static ContentPackConfig fromSpecs(const Specs& specs, const QString& baseUrl);
};

class ContentPackTable {
public:
    explicit ContentPackTable(const ContentPackConfig& config);

    // Every pack of the table, media packs first, then one text pack per language.
    const QList<ContentPack>& all() const { return all_; }
    const ContentPack* find(const QString& name) const;
    // The packs of a check or a run: the edition's media kinds and thumbnails, then the texts.
    const QList<ContentPack>& packSet() const { return packSet_; }
    const HeaderTable& sharedHeaders() const { return shared_; }

private:
    QList<ContentPack> all_, packSet_;
    HeaderTable shared_;
};

// 14 digits of local date and time: year, month, day, hour, minute, second.
QString formatContentStamp(const QDateTime& localTime);
