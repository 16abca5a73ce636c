#pragma once
// The edition specification: this edition's row of specsSheet.csv plus the fields
// computed in code. Built once, right after the release check; read-only afterwards.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

// A request header table: header name -> value.
using HeaderTable = QMap<QString, QString>;

struct ContentFolder {
    QString documents; // folder in the documents directory (the kind's name)
    QString resource;  // folder in the resource directory (the name followed by imageSuffix)
};

class SpecsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Specs {
public:
    // The one record. The first call builds it from the resource and documents directories
    // of the platform; a missing marker or field throws SpecsError naming it.
    static const Specs& get();
    // Builds a record from explicit inputs (tests, tools). Seeds lastUpdateDatetime.txt in
    // documentsDir when it is missing.
    static Specs build(const QString& resourceDir, const QString& documentsDir, const QString& platformName,
                       int pixelWidth, int pixelHeight);
    // Drops the built record so the next get() builds again (tests).
    static void resetForTest();

    // Sheet fields. A field is a text, a boolean or a list of texts; "none" stays "none".
    bool has(const QString& field) const { return fields_.contains(field); }
    QVariant value(const QString& field) const { return fields_.value(field); }
    QString text(const QString& field) const;      // empty when absent or not a text
    bool flag(const QString& field) const;         // false when absent or not a boolean
    QStringList list(const QString& field) const;  // empty when absent or not a list
    // A text field that is present and not "none".
    bool isSet(const QString& field) const;

    // Computed fields.
    QString app;                        // "quillfern"
    HeaderTable getHeaders;             // the shared header table
    QSet<QString> content;              // the content kinds
    QMap<QString, ContentFolder> contentFolders;
    QMap<QString, int> projectIDs;      // empty when projectIDsFile is "none"
    bool hasProjectIDs = false;
    bool usesRemoteDownload = false;

    // A copy of the shared table with Accept-Language and User-Agent for one language.
    HeaderTable headersForLanguage(const QString& code) const;

    // The parse, exposed for tests: key row and edition row pairing.
    static QVariantMap parseSheet(const QString& csv, const QString& blockKey);
    static QVariant parseCell(const QString& cell);
    static QStringList parseListCell(const QString& cell);
    static QString applySuffix(const QString& value, const QString& suffix);

    static constexpr const char* kEditionKey = "quillfern";
    static constexpr const char* kBlockKey = "quiqui";

    const QVariantMap& fields() const { return fields_; }

private:
    QVariantMap fields_;
};
