/*
 * Builds, in temporary folders, a small edition that the species tests can run on, and puts the
 * app into an account tab. The shipped resources are copied first; their own edition sheet then
 * supplies the file names and JSON keys under which the test content is written over the copy. The
 * list in species() feeds everything else: a species' number is its position counted from 1, and
 * texts, abundance and list entries follow from it. The region's name is known only once the
 * folder is built, so region() triggers the build. Folders are kept in static objects and last
 * until the program ends.
 */
#include "SpeciesFixture.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/Specs.h"
#include "platform/Clock.h"
#include "platform/Scene.h"
#include "data/Data.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace speciesfixture {

namespace {

// Walks files only and creates their folders on the way, so empty folders are not copied.
// QFile::copy does not overwrite, so the target should start out empty.
void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The path below from is kept: with from /a, the file /a/b/c.txt goes to b/c.txt under to.
        const QString dst = to + "/" + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(src, dst);
    }
}

// Opening with WriteOnly truncates, so a shipped file of the same name is replaced as a whole.
void writeJson(const QString& path, const QJsonDocument& doc) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(doc.toJson());
}

QJsonArray values(const QVariantList& v) {
    return QJsonArray::fromVariantList(v);
}

} // namespace

// Order matters: the entry at index i is species number i + 1 in abundance() and openTab(). The
// ids must be numeric, because resources() writes them as integers.
const QList<Species>& species() {
    static const QList<Species> all = {{"101", "Ridge Quillwort", "Isoetes montana"},
                                       {"102", "Marsh Spleenwort", "Asplenium palustre"},
                                       {"103", "Valley Shield Fern", "Polystichum vallis"},
                                       {"104", "Crested Brake", "Pteris cristata"},
                                       {"105", "Plain Polypody", "Polypodium simplex"}};
    return all;
}

namespace {
// Empty until resources() fills it; region() hands out a copy, so callers cannot change it.
QString& regionName() {
    static QString name;
    return name;
}
} // namespace

QString region() {
    resources();
    return regionName();
}

// Each species gets 48 values of a shape that is easy to recognise: flat at 10, flat at 0, a
// repeating ramp, or a step.
QVariantList abundance(int speciesNumber) {
    QVariantList v;
    for (int i = 0; i < 48; ++i) {
        switch (speciesNumber) {
        case 1:
            v << 10;
            break;
        case 2:
            v << 0;
            break;
        case 3:
            // Runs 0 to 10 and starts again: index 10 gives 10, index 11 gives 0, and the last,
            // index 47, gives 3.
            v << i % 11;
            break;
        case 4:
            // The first 24 values are 5 and the other 24 are 10.
            v << (i < 24 ? 5 : 10);
            break;
        // Number 5, like any number outside 1 to 4, leaves on the first pass with an empty list.
        default:
            return {};
        }
    }
    return v;
}

// An n above five gives all five, and zero or less gives an empty list. Ids stay strings here,
// unlike in the JSON files.
QVariantList speciesList(int n) {
    QVariantList out;
    for (int i = 0; i < n && i < species().size(); ++i)
        out << QVariantMap{{"taxonid", species()[i].id},
                           {"comname", species()[i].comName},
                           {"sciname", species()[i].sciName}};
    return out;
}

QString resourcesWithSheetEdit(const QString& from, const QString& to) {
    // The map holds pointers because a QTemporaryDir cannot be copied. Looking up a new pair
    // inserts a null pointer, which is how the test below knows that the copy is still to be made.
    static std::map<std::pair<QString, QString>, std::unique_ptr<QTemporaryDir>> copies;
    auto& dir = copies[{from, to}];
    if (dir)
        return dir->path();
    dir = std::make_unique<QTemporaryDir>();
    copyTree(resources(), dir->path());
    QFile sheet(dir->path() + "/specsSheet.csv");
    if (!sheet.open(QIODevice::ReadOnly))
        qFatal("no edition sheet in the test resources");
    QString text = QString::fromUtf8(sheet.readAll());
    sheet.close();
    // Stops the run when the text is absent; otherwise the replacement would do nothing and the
    // test would run on an unedited edition.
    if (!text.contains(from))
        qFatal("the edition sheet has no %s", qPrintable(from));
    text.replace(from, to);
    // Truncate matters when the new text is shorter than the old: without it the end of the old
    // sheet would remain.
    if (!sheet.open(QIODevice::WriteOnly | QIODevice::Truncate) || sheet.write(text.toUtf8()) < 0)
        qFatal("cannot write the edited edition sheet");
    return dir->path();
}

QString resources() {
    static QTemporaryDir dir;
    static bool built = false;
    if (built)
        return dir.path();
    built = true;
    const QString root = dir.path();
    // The copy must come first, since Specs reads the edition sheet from root.
    copyTree(testsupport::sourceDir() + "/resources", root);

    // Gives Specs a documents folder apart from the resources; it is deleted when this function
    // returns.
    QTemporaryDir scratchDocs;
    const Specs specs = Specs::build(root, scratchDocs.path(), "android", 1080, 1920);
    // The region of the sheet's first abundance file, named so that the file matches it.
    const QString abundanceFile = specs.list("locations").value(0);
    // Dashes become spaces, so a key such as upper-valley would name the region "upper valley".
    // This has to be set before the locations file is written below.
    regionName() = Data::abundanceFileKey(abundanceFile).replace('-', ' ');

    QJsonArray list, texts, abundanceRecords;
    // Counts from 1 to match the numbers that abundance() takes.
    int number = 0;
    for (const Species& s : species()) {
        ++number;
        list.append(QJsonObject{{specs.text("termTaxonId"), s.id.toInt()},
                                {specs.text("termComName"), s.comName},
                                {specs.text("termSciName"), s.sciName},
                                {specs.text("termGroupId"), 1},
                                {specs.text("termOrder"), number},
                                {specs.text("termCodes"), QJsonArray()}});
        // The fifth species gets no text and so falls to the file's default. The sentence holds
        // terms that overlap or differ in case: "hind wing" contains the glossary's "wing", and
        // Costa appears in both spellings.
        if (number < 5)
            texts.append(QJsonObject{
                {specs.text("termTaxonId"), s.id.toInt()},
                {"text", QJsonArray{QString("<p>%1 bears a sorus under each hind wing, with a cleft margin "
                                            "along the Costa and the costa.</p>")
                                        .arg(s.comName)}}});
        // The fifth species has no record at all, rather than a record with an empty list.
        if (number < 5)
            abundanceRecords.append(
                QJsonObject{{specs.text("termTaxonId"), s.id.toInt()},
                            {specs.text("termYearAbundance"), values(abundance(number))}});
    }
    writeJson(root + "/" + specs.text("speciesCache"),
              QJsonDocument(QJsonObject{{specs.text("speciesTypeKey"), list},
                                        {"groups", QJsonArray{QJsonObject{{"id", 1}, {"name", "Ferns"}}}}}));
    writeJson(root + "/" + specs.contentFolders.value("descriptions").resource + "/text-en-US.txt",
              QJsonDocument(QJsonObject{{"taxa", texts}, {"default", "<p>No description yet.</p>"}}));
    writeJson(root + "/" + specs.text("locationsFile"),
              QJsonDocument(
                  QJsonArray{QJsonObject{{"name", "header"}},
                             QJsonObject{{"name", regionName()}, {"latitude", 44.3}, {"longitude", -72.6}}}));
    // Written under the shipped file's name, so it replaces that one file; other abundance files
    // in the copy stay as shipped.
    writeJson(root + "/" + specs.text("abundanceFolder") + "/" + abundanceFile,
              QJsonDocument(abundanceRecords));
    // Terms as the glossary file writes them; the store adds each lower-cased.
    writeJson(root + "/" + specs.text("glossaryFile"),
              QJsonDocument(QJsonObject{{"hind wing", "The rear wing of a frond, beside the costa."},
                                        {"wing", "A thin flange along a stalk."},
                                        {"Costa", "The Costa, or costa, of a pinna near each sorus."},
                                        {"sorus", "A cluster of spore cases under a hind wing"},
                                        {"cleft", "Split partway, like a lobe (of frond)."},
                                        {"lobe (of frond)", "A rounded part of a pinna, often cleft."},
                                        {"épine", "A spine \u2013 sharp and short."}}));
    return root;
}

// index counts from 1 and must be 1 to 5, as it is used unchecked to pick from species().
void openTab(const QString& scene, int index) {
    auto& composer = platform::composer();
    // Leaves the scene first when it is already current, so that the gotoScene below is a real
    // change of scene.
    if (composer.currentName() == scene)
        composer.gotoScene("SpeciesView");
    // The shared variables, tab bar and banner are set before the change of scene, so the scene
    // finds the new species when it opens.
    platform::vars().set(keys::curSpeciesList, speciesList(5));
    platform::vars().set(keys::curSpeciesIndex, index);
    platform::vars().set(keys::curTaxon, species()[index - 1].id);
    shell::changeTabBar(keys::tabBarSpecies);
    shell::changeBanner(keys::topBannerSpecies);
    composer.gotoScene(scene);
    platform::clock().step();
}

} // namespace speciesfixture
