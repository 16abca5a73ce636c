/*
 * Builds a temporary resource folder, starts the app on it and offers the touch and lookup helpers
 * that tests drive it with. The folder mixes links to the shipped resources with a rewritten sheet
 * row and generated species, region and abundance files. Start-up then runs in a fixed order:
 * resources, platform, setting overrides, document files, the app's own start-up, an optional
 * settling time. The helpers work on the one global stage and clock, so they act on whichever
 * platform was started last. Broken set-up ends the run through qFatal instead of failing a single
 * test.
 */
#include "BrowseFixture.h"
#include "app/Utils.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Stage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace fixture {

namespace {

// Makes the parent folders first, since opening a file for writing does not create them. The QFile
// closes as it leaves scope, so the bytes are flushed before anything reads the path.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A QJsonDocument holds an array or an object at its top, so a value of another kind ends up as an
// empty object.
void writeJson(const QString& path, const QJsonValue& v) {
    writeFile(path, v.isArray() ? QJsonDocument(v.toArray()).toJson() : QJsonDocument(v.toObject()).toJson());
}

// Splits at commas outside quotes and keeps the quotes in the cell, so joining the cells with
// commas gives the same line back. For example a,"b,c",d gives the three cells a and "b,c" and d.
QStringList splitCsvLine(const QString& line) {
    QStringList cells;
    QString cur;
    bool quoted = false;
    for (QChar c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            cells << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    cells << cur;
    return cells;
}

// Rewrites the named cells in each row that starts with the edition's key and leaves the other
// lines alone. The first line gives the column of each field; a field it lacks stops the run, so a
// misspelt override cannot pass unnoticed.
QString sheetWith(const QString& csv, const QMap<QString, QString>& replace) {
    QStringList lines = csv.split('\n');
    const QStringList keys = splitCsvLine(lines.value(0));
    for (QString& line : lines) {
        if (!line.startsWith("quiquistart"))
            continue;
        QStringList cells = splitCsvLine(line);
        for (auto it = replace.begin(); it != replace.end(); ++it) {
            const int i = int(keys.indexOf(it.key()));
            if (i < 0 || i >= cells.size())
                qFatal("no sheet field %s", qPrintable(it.key()));
            // A raw comma would shift every later column, so {a,b} goes in as "{a,b}"; text that
            // already begins with a quote is taken as it is.
            QString v = it.value();
            if (v.contains(',') && !v.startsWith('"'))
                v = '"' + v + '"';
            cells[i] = v;
        }
        line = cells.join(',');
    }
    return lines.join('\n');
}

QJsonObject species(const QString& id, const QString& com, const QString& sci, const QStringList& codes,
                    int group, int order, const QString& thumbnail = "none") {
    return QJsonObject{{"taxon_id", id.toInt()},
                       {"common_name", com},
                       {"scientific_name", sci},
                       {"codes", QJsonArray::fromStringList(codes)},
                       {"group_id", group},
                       {"order", order},
                       {"thumbnails", QJsonArray{QJsonObject{{"thumbnail", thumbnail}}}},
                       {"variants", QJsonArray()}};
}

// Gives every listed taxon the same 48 values, running 0 to 10 and starting again, so the year
// holds both absent and abundant quarter-months.
QJsonArray abundance(const QStringList& ids) {
    QJsonArray out;
    QJsonArray year;
    for (int i = 0; i < 48; ++i)
        year.append(i % 11);
    for (const QString& id : ids)
        out.append(QJsonObject{{"taxon_id", id.toInt()}, {"year_abundance", year}});
    return out;
}

// Entries of the shipped resources that the fixture writes itself.
const QStringList kOwnEntries = {"specsSheet.csv",  "species_qf.json",  "locations_qf.json", "abundance_qf",
                                 "descriptions_qf", "glossary_qf.json", "thumbnails_qf"};

} // namespace

std::unique_ptr<QTemporaryDir> makeResources(const QMap<QString, QString>& sheet,
                                             const QList<QPair<QString, double>>& northRidge) {
    auto dir = std::make_unique<QTemporaryDir>();
    const QString src = testsupport::sourceDir() + "/resources";
    const QString dst = dir->path();
    // Whole entries are linked, folders included. Those in kOwnEntries must stay out: writing to a
    // linked path would change the shipped file itself.
    for (const QFileInfo& fi : QDir(src).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!kOwnEntries.contains(fi.fileName()))
            QFile::link(fi.absoluteFilePath(), dst + "/" + fi.fileName());

    // A locations cell from the caller wins. The default names the two files written under
    // abundance_qf below.
    QMap<QString, QString> cells = sheet;
    if (!cells.contains("locations"))
        cells["locations"] = "{North-Ridge.json,Saltmarsh-Coast.json}";
    QFile csv(src + "/specsSheet.csv");
    if (!csv.open(QIODevice::ReadOnly))
        qFatal("no shipped sheet");
    writeFile(dst + "/specsSheet.csv", sheetWith(QString::fromUtf8(csv.readAll()), cells).toUtf8());

    QJsonArray list{
        species(kBracken, "Bracken", "Pteridium aquilinum", {"BRAK"}, 1, 2,
                "https://img.example/t/101-1.jpg"),
        species(kHayScented, "Hay-scented Fern", "Dennstaedtia punctilobula", {"HAYS"}, 1, 1),
        species(kLadyFern, "Lady's Fern", "Athyrium filix-femina", {"LADY"}, 1, 3),
        species(kHartsTongue, QString::fromUtf8("Hart\u2019s-tongue Fern"), "Asplenium scolopendrium",
                {"HART"}, 2, 2),
        species(kNorthernMaidenhair, "Northern Maidenhair", "Adiantum pedatum", {"NOMA"}, 2, 1),
        species(kSouthernMaidenhair, "Southern Maidenhair", "Adiantum capillus-veneris", {"SOMA"}, 3, 2),
        species(kHelecho, QString::fromUtf8("Helecho Com\u00fan"), "Polypodium vulgare", {"HECO"}, 3, 1),
        species(kAdders, "Adder's-tongue", "Ophioglossum vulgatum", {"ADTO"}, 0, 1),
    };
    // For i = 1 this gives taxon 201, "Wood Fern 01" and code WF1. The two-digit padding makes the
    // order by text agree with the order by number.
    for (int i = 1; i <= kWoodFerns; ++i)
        list.append(species(QString::number(200 + i), QString("Wood Fern %1").arg(i, 2, 10, QChar('0')),
                            QString("Dryopteris species%1").arg(i), {QString("WF%1").arg(i)}, 4, i));
    QJsonArray northRidgeFile;
    // The array keeps the order of the caller's pairs. toObject returns a copy, so the changed
    // species has to be assigned back through the reference to reach the list, and this must
    // happen before species_qf.json is written.
    for (const auto& [id, value] : northRidge) {
        for (QJsonValueRef entry : list) {
            QJsonObject sp = entry.toObject();
            if (sp["taxon_id"].toInt() == id.toInt()) {
                sp["variants"] = QJsonArray{QJsonObject{{"month_start", 0}, {"month_end", 0}}};
                entry = sp;
            }
        }
        QJsonArray year;
        for (int i = 0; i < 48; ++i)
            year.append(value);
        northRidgeFile.append(QJsonObject{{"taxon_id", id.toInt()}, {"year_abundance", year}});
    }
    const QJsonArray groups{
        QJsonObject{{"id", 0}, {"name", "Adder's-tongues"}},
        QJsonObject{{"id", 1}, {"name", "Bracken Ferns"}}, QJsonObject{{"id", 2}, {"name", "Maidenhairs"}},
        QJsonObject{{"id", 3}, {"name", "Maidenhairs"}}, QJsonObject{{"id", 4}, {"name", "Wood Ferns"}}};
    writeJson(
        dst + "/species_qf.json",
        QJsonObject{{"quills", list}, {"groups", groups}, {"variant_labels", QJsonArray()}, {"version", 1}});
    writeJson(dst + "/locations_qf.json",
              QJsonArray{QJsonObject{{"name", "all"}},
                         QJsonObject{{"name", "North Ridge"},
                                     {"latitude", 44.5},
                                     {"longitude", -72.7},
                                     {"description", "Upland woods."}},
                         QJsonObject{{"name", "Saltmarsh Coast"}, {"latitude", 44.1}, {"longitude", -72.3}}});
    writeJson(dst + "/abundance_qf/North-Ridge.json",
              northRidge.isEmpty() ? abundance({kNorthernMaidenhair, kBracken, "201"}) : northRidgeFile);
    writeJson(dst + "/abundance_qf/Saltmarsh-Coast.json", QJsonArray());
    writeJson(dst + "/descriptions_qf/text-en-US.txt", QJsonObject{{"taxa", QJsonArray()}, {"default", ""}});
    writeJson(dst + "/glossary_qf.json", QJsonObject());
    // The file name matches the end of Bracken's thumbnail address, and the folder is its taxon id
    // padded to six digits.
    QImage thumb(120, 90, QImage::Format_RGB32);
    thumb.fill(QColor(90, 140, 80));
    QDir().mkpath(dst + "/thumbnails_qf/000101");
    thumb.save(dst + "/thumbnails_qf/000101/101-1.jpg", "JPG");
    return dir;
}

// The returned App owns both temporary folders, so the caller must keep it for as long as the
// platform is in use.
App start(const Options& options) {
    App app;
    app.resources = makeResources(options.sheet, options.northRidge);
    testsupport::PlatformOptions platformOptions;
    platformOptions.device = options.device;
    platformOptions.resourceDir = app.resources->path();
    platformOptions.language = options.language;
    platformOptions.services = options.services;
    app.scratch = testsupport::startPlatform(platformOptions);
    for (auto it = options.settings.begin(); it != options.settings.end(); ++it)
        platform::device().overrideSetting(it.key(), it.value());
    // The document files have to be in place before runStartup, which is what they are meant to
    // influence.
    QDir().mkpath(app.documents());
    if (options.skipTutorial) {
        // The release check wipes the documents of another version: say this is the same one.
        Utils::writeFile(app.documents() + "/storedAppVersion.txt",
                         platform::device().appVersion());
        Utils::writeFile(app.documents() + "/checkFirst.txt", "first");
    }
    if (options.signedIn)
        Utils::writeFile(app.documents() + "/credquillfern.txt", "walker");
    testsupport::runStartup();
    if (options.settle)
        settle(200);
    return app;
}

namespace {

// Depth first, from the last child to the first, so among equal names the one later in its group
// wins. A child's own name is tested before its descendants; the group passed in is not tested
// itself.
platform::DisplayObject* findIn(platform::Group* g, const QString& name) {
    for (int i = g->numChildren() - 1; i >= 0; --i) {
        platform::DisplayObject* c = g->child(i);
        if (c->name == name)
            return c;
        if (c->isGroup())
            if (auto* hit = findIn(static_cast<platform::Group*>(c), name))
                return hit;
    }
    return nullptr;
}

} // namespace

platform::DisplayObject* find(const QString& name) {
    return findIn(&platform::stage().root(), name);
}

QPointF centreOf(const platform::DisplayObject* obj) {
    const platform::Bounds b = obj->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

void tapOn(const platform::DisplayObject* obj) {
    const QPointF c = centreOf(obj);
    testsupport::tap(c.x(), c.y());
}

// Both phases use the same id and point, so the touch counts as one finger that did not move.
void press(double x, double y, int ms, int id) {
    auto& st = platform::stage();
    st.touch(platform::TouchEvent::Began, id, x, y);
    testsupport::advance(ms);
    st.touch(platform::TouchEvent::Ended, id, x, y);
    platform::clock().step();
}

void settle(int ms) {
    testsupport::advance(ms);
}

// Rows outside the drawn part have no cell to measure, so scroll the row into view before asking.
QPointF rowCentre(widgetX::TableView* list, int index) {
    widgetX::RowView* row = list->getRowAtIndex(index);
    if (!row)
        qFatal("row %d is not drawn", index);
    return centreOf(row->cell());
}

} // namespace fixture
