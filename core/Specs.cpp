/*
 * Turns one edition's row of specsSheet.csv into a record of typed fields and derives the other
 * members from it and the device. get() builds the record on first use through build(), which
 * parses the sheet, checks the fields it needs, adds the image suffix and fills the content,
 * project and header tables. The order matters: the suffix goes on before the project list is
 * opened, as that file's name can carry it too. The last step seeds the content stamp in the
 * documents directory.
 */
#include "core/Specs.h"
#include "core/Utils.h"
#include "platform/runtime/Device.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

namespace {

const QStringList kSuffixFields = {"speciesCache",   "locationsFile",   "primaryImageFolder", "abundanceFolder",
                                   "rangeFolder",    "soundsFolder",    "thumbnailFolder",    "introFolder",
                                   "tutorialPath",   "glossaryFile",    "secondaryImageFolder", "textFolder",
                                   "projectIDsFile"};

std::unique_ptr<Specs>& instance() {
    static std::unique_ptr<Specs> s;
    return s;
}

// The text from the first `start` up to and including the first character of `end`.
QString markedRow(const QString& text, const QString& start, const QString& end) {
    const int from = text.indexOf(start);
    if (from < 0)
        throw SpecsError(QString("specsSheet.csv has no \"%1\" marker").arg(start).toStdString());
    // Searched from the start marker on, so an end marker that stands earlier in the sheet is not
    // taken.
    const int to = text.indexOf(end, from);
    if (to < 0)
        throw SpecsError(QString("specsSheet.csv has no \"%1\" marker").arg(end).toStdString());
    return text.mid(from, to - from + 1);
}

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// Maximal runs of non-commas that a comma follows; white space after a comma skipped.
QStringList commaRuns(const QString& text) {
    QStringList parts = text.split(',');
    // split gives at least one part even for empty text, so there is a part to remove.
    parts.removeLast(); // the text after the last comma is no run
    QStringList out;
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts[i];
        if (i > 0) {
            int k = 0;
            while (k < p.size() && p[k].isSpace())
                ++k;
            p = p.mid(k);
        }
        out << p;
    }
    return out;
}

QString readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

QStringList Specs::parseListCell(const QString& cell) {
    // Braces off and a comma on, because commaRuns counts only runs that a comma follows:
    // "{birds,frogs}" becomes "birds,frogs," and gives two items.
    QString rest = cell.mid(1, cell.size() - 2) + ",";
    // A list inside a list is not parsed; the whole cell then reads as an empty list.
    if (rest.contains('{'))
        return {};
    QStringList items;
    for (const QString& item : commaRuns(rest))
        if (!item.isEmpty())
            items << item;
    return items;
}

QVariant Specs::parseCell(const QString& cell) {
    if (cell == "TRUE")
        return true;
    if (cell == "FALSE")
        return false;
    if (!cell.contains('{'))
        return cell;
    return parseListCell(cell);
}

QVariantMap Specs::parseSheet(const QString& csvIn, const QString& blockKey) {
    QString csv = csvIn;
    // With the quotes gone, braces alone mark which commas belong inside a cell.
    csv.remove('"');
    const QString keyRow = markedRow(csv, "lookupKeyStart", "lookupKeyEnd");
    const QString editionRow = markedRow(csv, blockKey + "start", blockKey + "end");

    QStringList keys;
    for (const QString& k : commaRuns(keyRow))
        if (!isBlank(k))
            keys << k;

    // The row "quiquistart,TRUE,{a,b},q" gives three cells: the text "quiquistart", true, and the
    // list of a and b. The closing "q" is the first character of the end marker; no comma follows
    // it, so it stays in current and is dropped.
    QVariantList cells;
    int depth = 0;
    QString current;
    for (QChar c : editionRow) {
        if (c == '{')
            depth++;
        else if (c == '}')
            depth--;
        if (c == ',' && depth == 0) {
            cells << parseCell(current);
            current.clear();
        } else {
            current.append(c);
        }
    }

    // Pairing is by position. Both rows begin with their start marker, so the markers pair with
    // each other and the fields follow; the shorter row ends the pairing.
    QVariantMap fields;
    for (int i = 0; i < keys.size() && i < cells.size(); ++i)
        fields.insert(keys[i], cells[i]);
    return fields;
}

QString Specs::applySuffix(const QString& value, const QString& suffix) {
    if (value == "none")
        return value;
    const int slash = value.indexOf('/');
    if (slash >= 0)
        return value.left(slash) + suffix + value.mid(slash);
    const int dot = value.indexOf('.');
    if (dot < 0)
        return value + suffix;
    return value.left(dot) + suffix + value.mid(dot);
}

QString Specs::text(const QString& field) const {
    const QVariant v = fields_.value(field);
    // No conversion takes place: a boolean cell gives empty text here, not "true".
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool Specs::flag(const QString& field) const {
    const QVariant v = fields_.value(field);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QStringList Specs::list(const QString& field) const {
    const QVariant v = fields_.value(field);
    return v.typeId() == QMetaType::QStringList ? v.toStringList() : QStringList();
}

bool Specs::isSet(const QString& field) const {
    return fields_.value(field).typeId() == QMetaType::QString && text(field) != "none";
}

HeaderTable Specs::headersForLanguage(const QString& code) const {
    HeaderTable h = getHeaders;
    h["Accept-Language"] = code + ";q=0.8";
    // Without this test operator[] would insert an empty User-Agent where the table has none, as
    // for a platform name that build() does not know. For the code "de", "(iOS; en-US)" becomes
    // "(iOS; de)".
    if (h.contains("User-Agent"))
        h["User-Agent"] = h["User-Agent"].replace("en-US", code);
    return h;
}

// Each SpecsError is thrown before the first write to documentsDir.
Specs Specs::build(const QString& resourceDir, const QString& documentsDir, const QString& platformName,
                   int pixelWidth, int pixelHeight) {
    bool ok = false;
    const QString csv = readAll(resourceDir + "/specsSheet.csv", &ok);
    if (!ok)
        throw SpecsError("specsSheet.csv is missing from the resource directory");
    Specs s;
    s.fields_ = parseSheet(csv, kBlockKey);

    if (s.fields_.value("imageSuffix").typeId() != QMetaType::QString)
        throw SpecsError("specsSheet.csv: the field imageSuffix is missing");
    if (s.fields_.value("contentList").typeId() != QMetaType::QStringList)
        throw SpecsError("specsSheet.csv: the field contentList is missing or not a list");
    const QString suffix = s.text("imageSuffix");
    // A missing imageSuffixes field reads as empty text, so the suffix is applied then too.
    if (s.text("imageSuffixes") != "none") {
        for (const QString& f : kSuffixFields) {
            // Without this check a missing field would read as empty and turn into the bare
            // suffix.
            if (s.fields_.value(f).typeId() != QMetaType::QString)
                throw SpecsError(QString("specsSheet.csv: the field %1 is missing").arg(f).toStdString());
            s.fields_[f] = applySuffix(s.text(f), suffix);
        }
    }

    for (const QString& kind : s.list("contentList")) {
        s.content.insert(kind);
        s.contentFolders[kind] = {kind, kind + suffix};
    }

    const QString projects = s.text("projectIDsFile");
    if (!projects.isEmpty() && projects != "none") {
        const QString text = readAll(resourceDir + "/" + projects + ".txt", &ok);
        if (!ok)
            throw SpecsError(QString("the project list %1.txt is missing").arg(projects).toStdString());
        const QStringList lines = text.split('\n');
        static const QRegularExpression digits("[0-9]+");
        // The first two lines are skipped. In "17 | Fern moth" the first run of digits gives 17,
        // and the trimmed text after the bar gives the name; trimming also removes a carriage
        // return. A name listed twice keeps its last id.
        for (int i = 2; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (isBlank(line))
                continue;
            const auto m = digits.match(line);
            const int bar = line.indexOf('|');
            if (!m.hasMatch() || bar < 0)
                throw SpecsError(QString("the project list %1.txt: line %2 has no id and \"|\"")
                                     .arg(projects)
                                     .arg(i + 1)
                                     .toStdString());
            s.projectIDs[line.mid(bar + 1).trimmed()] = m.captured(0).toInt();
        }
        s.hasProjectIDs = true;
    }

    s.app = kEditionKey;
    s.usesRemoteDownload = false;

    const QString size = QString("%1x%2").arg(pixelWidth).arg(pixelHeight);
    // Any other platform name leaves the header table empty.
    if (platformName == "ios") {
        s.getHeaders = {{"Accept", "application/json"},
                        {"Accept-Encoding", "gzip"},
                        {"Accept-Language", "en, en-us;q=0.8"},
                        {"QARN-Device-Display-Size", size},
                        {"QARN-Device-Type", "iOS-x86_64"},
                        {"User-Agent", "Quillfern/1.0-1 (iOS; en-US) ROruzeru"}};
    } else if (platformName == "android") {
        s.getHeaders = {{"Accept", "application/json"},
                        {"Accept-Language", "en, en-us;q=0.8"},
                        {"QARN-Device-Display-Size", size},
                        {"QARN-Device-Type", "Android"},
                        {"User-Agent", "Quillfern/1.0-1 (Android; en-US) ROruzeru"}};
    }

    // Seed the content stamp from the shipped one; a file that holds no stamp counts as missing.
    const QString stamp = documentsDir + "/lastUpdateDatetime.txt";
    if (!Utils::readContentStamp(stamp)) {
        QFile src(resourceDir + "/preloadedDatetime.txt");
        if (!src.open(QIODevice::ReadOnly))
            throw SpecsError("preloadedDatetime.txt is missing from the resource directory");
        const QByteArray shipped = src.readAll();
        // Opening a file for writing does not create its folder, so the folder comes first.
        QDir().mkpath(documentsDir);
        QFile dst(stamp);
        if (dst.open(QIODevice::WriteOnly | QIODevice::Truncate))
            dst.write(shipped);
    }
    return s;
}

const Specs& Specs::get() {
    auto& s = instance();
    if (!s) {
        const auto& dev = platform::device();
        // If build() throws, the pointer stays null and the next get() tries again.
        s = std::make_unique<Specs>(build(dev.resourceDir(), dev.documentsDir(), dev.platformName(),
                                          dev.profile().pixelWidth, dev.profile().pixelHeight));
    }
    return *s;
}

// Destroys the record, so a reference taken from get() earlier must not be used after this call.
void Specs::resetForTest() { instance().reset(); }
