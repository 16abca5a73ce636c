#pragma once
// The species list file in memory: the records' taxon ids in file order and the fields the
// list rows and the index read, taken in one pass; a whole record is decoded from the file's
// bytes on first use. Decoding every record into a JSON object up front was most of a large
// edition's start-up time and memory.
//
// Values are what Qt's JSON reader gives for the same file: the bytes are read by a faster
// validating parser, and a file it refuses or cannot answer for without doubt (repeated
// keys, surrogate escapes, a byte order mark, deep nesting) is read by Qt's own parser.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

class SpeciesRecords {
public:
    // The key names the store reads, from the edition sheet.
    struct Keys {
        QString list;
        QString taxonId, comName, sciName, codes, groupId, order, thumbnails;
        QString variantLabels;
    };
    // The fields the list rows and the index read: texts as QJsonValue::toString gives them,
    // numbers by JsonNumbers::numberOr (0 when absent).
    enum class Text {
        ComName,
        SciName,
        Thumbnail, // the "thumbnail" text of the first thumbnails entry
        CodeNames, // the codes, each as a text, joined by blanks
    };
    enum class Number { GroupId, Order };

    // A JSON object holding an array under keys.list; nullopt when the bytes do not decode or
    // hold no such array. A record whose taxon id is no whole number is left out; of two
    // records with one id the later one stands (both stay in taxonList).
    static std::optional<SpeciesRecords> read(const QByteArray& bytes, const Keys& keys);

    const QStringList& taxonList() const { return taxonList_; }
    // Each nullopt for an id (canonical decimal text) the list does not hold.
    std::optional<QString> text(const QString& id, Text field) const;
    std::optional<qint64> number(const QString& id, Number field) const;
    std::optional<QJsonObject> record(const QString& id) const;
    // The "groups" list (id -> name) and the variant labels (id -> short).
    const QMap<qint64, QString>& groupNames() const { return groupNames_; }
    const QMap<qint64, QString>& variantShorts() const { return variantShorts_; }

    // Whether the records are decoded lazily from the bytes (the fast reader took the file).
    bool readLazily() const { return !bytes_.isEmpty(); }

private:
    static std::optional<SpeciesRecords> readFast(const QByteArray& bytes, const Keys& keys, bool* refused);
    static std::optional<SpeciesRecords> readWithQt(const QByteArray& bytes, const Keys& keys);

    // A text of pool_, where every record's texts lie end to end (one allocation for all).
    struct Span {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    struct Entry {
        Span texts[4];
        qint64 numbers[2] = {0, 0};
        qsizetype offset = 0; // the record's JSON text in bytes_
        qsizetype size = 0;
    };
    Span add(QStringView text);
    Span addUtf8(std::string_view text);

    QByteArray bytes_; // empty when Qt's parser read the file: decoded_ then holds every record
    QString pool_;
    QStringList taxonList_;
    QHash<QString, Entry> byTaxon_;
    mutable QHash<QString, QJsonObject> decoded_;
    QMap<qint64, QString> groupNames_;
    QMap<qint64, QString> variantShorts_;
};
