#include "content/ResourceIndexes.h"
#include "core/TaxonId.h"
#include "core/Utils.h"
#include "data/JsonText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <optional>
#include <vector>

namespace ResourceIndexes {

namespace {

constexpr qsizetype kStopCheckEvery = 4096;

using JsonText::isBlank;

// Walks the text of a JSON array, finding where each element begins and ends. It checks
// only the array's own brackets and commas; each element is then read by Qt's reader
// inside brackets of its own, which gives it the same nesting as in the whole answer, so
// the answer decodes as a whole exactly when every element does.
class Elements {
public:
    explicit Elements(const QByteArray& body) : p_(body.constData()), end_(p_ + body.size()) {}

    // Past a byte order mark (Qt's reader takes one) and the opening bracket.
    bool open() {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        skipBlanks();
        if (p_ == end_ || *p_ != '[')
            return false;
        ++p_;
        skipBlanks();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            closed_ = true;
        }
        return true;
    }
    // The next element's text; false at the end of the array (see ended()) or at text that
    // is no array.
    bool next(const char** at, qsizetype* size) {
        if (closed_)
            return false;
        if (started_) {
            skipBlanks();
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                closed_ = true;
                return false;
            }
            if (p_ == end_ || *p_ != ',')
                return false;
            ++p_;
            skipBlanks();
        }
        started_ = true;
        const char* begin = p_;
        if (!skipValue() || p_ == begin)
            return false;
        *at = begin;
        *size = p_ - begin;
        return true;
    }
    // Whether the array was closed with nothing but blanks after it.
    bool ended() {
        if (!closed_)
            return false;
        skipBlanks();
        return p_ == end_;
    }

private:
    void skipBlanks() {
        while (p_ < end_ && isBlank(*p_))
            ++p_;
    }
    bool skipString() {
        const char* e = JsonText::stringEnd(p_, end_);
        p_ = e ? e : end_;
        return e != nullptr;
    }
    bool skipValue() {
        const char* e = JsonText::valueEnd(p_, end_);
        p_ = e ? e : end_;
        return e != nullptr;
    }

    const char* p_;
    const char* end_;
    bool started_ = false;
    bool closed_ = false;
};

// One element decoded by Qt's reader, as it stands in the whole answer.
class ElementReader {
public:
    std::optional<QJsonValue> read(const char* at, qsizetype size) {
        buffer_.resize(0);
        buffer_.reserve(size + 2);
        buffer_.append('[').append(at, size).append(']');
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(buffer_, &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            return std::nullopt;
        return doc.array().at(0);
    }

private:
    QByteArray buffer_;
};

struct Species {
    QString folder;
    std::vector<std::pair<qsizetype, qsizetype>> objects; // offset and size in the body
};

bool writeAll(QFile& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size();
}

} // namespace

QString taxonFolder(const QJsonValue& id) {
    if (id.isDouble()) {
        const double d = id.toDouble();
        if (d >= 0 && d < 1e15 && std::floor(d) == d)
            return TaxonId::fromNumber(qint64(d))->folder();
        return {};
    }
    static const QRegularExpression digits("^[0-9]{1,15}$");
    if (id.isString() && digits.match(id.toString()).hasMatch())
        return TaxonId::parse(id.toString())->folder();
    return {};
}

Outcome write(const QByteArray& body, const QStringList& folders, const QString& into,
              const platform::StopToken& stop, Stats* stats) {
    Stats counted;
    // The species folders, read once: a look-up on the disk for each species of the answer
    // costs more the more folders there are.
    QSet<QString> present;
    for (const QString& f : folders) {
        const QStringList names = QDir(f).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        present.unite(QSet<QString>(names.begin(), names.end()));
    }
    // Species in the order they first appear; a species without a folder keeps no place.
    std::vector<Species> species;
    QHash<QString, qsizetype> slotOf; // folder name -> place in species, -1 without a folder
    Elements elements(body);
    ElementReader reader;
    if (!elements.open())
        return Outcome::NotAList;
    const char* at = nullptr;
    qsizetype size = 0;
    while (elements.next(&at, &size)) {
        if (++counted.elements % kStopCheckEvery == 0 && stop.stopRequested())
            return Outcome::Stopped;
        const std::optional<QJsonValue> v = reader.read(at, size);
        if (!v)
            return Outcome::NotAList;
        if (!v->isObject() || !v->toObject().contains("taxon_id"))
            continue;
        const QString folder = taxonFolder(v->toObject().value("taxon_id"));
        if (folder.isEmpty())
            continue;
        auto slot = slotOf.find(folder);
        if (slot == slotOf.end()) {
            const bool hasFolder = present.contains(folder);
            slot = slotOf.insert(folder, hasFolder ? qsizetype(species.size()) : -1);
            if (hasFolder)
                species.push_back({folder, {}});
        }
        if (*slot >= 0) {
            species[size_t(*slot)].objects.emplace_back(at - body.constData(), size);
            ++counted.objectsHeld;
        }
    }
    if (!elements.ended())
        return Outcome::NotAList;
    counted.species = slotOf.size();
    slotOf.clear();

    for (const Species& s : species) {
        if (stop.stopRequested())
            return Outcome::Stopped;
        const QString dir = into + "/" + s.folder;
        QFile file(dir + "/resourceIndex.txt");
        if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Outcome::NotWritten;
        bool ok = writeAll(file, "[");
        for (size_t i = 0; ok && i < s.objects.size(); ++i) {
            const auto [offset, length] = s.objects[i];
            const QJsonObject object = reader.read(body.constData() + offset, length)->toObject();
            ok = (i == 0 || writeAll(file, ", ")) &&
                 writeAll(file, QJsonDocument(object).toJson(QJsonDocument::Compact));
        }
        ok = ok && writeAll(file, "]") && file.flush();
        file.close();
        if (!ok || file.error() != QFileDevice::NoError)
            return Outcome::NotWritten;
        ++counted.filesWritten;
    }
    if (stats)
        *stats = counted;
    return Outcome::Written;
}

} // namespace ResourceIndexes
