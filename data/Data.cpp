/*
 * Builds the store in one fixed sequence, since later steps read what earlier ones set: the key
 * names, the species list, the search index made from it, the texts, the regions, the nearby
 * species, the life list and the glossary. Look-ups by species first pass the id through
 * TaxonId::parse, so that a malformed id ends like an unknown one. List queries turn a region into
 * its taxon ids and then ask the in-memory search if it handles the text, or the SQL index if not.
 * A region's ids may come early from a background job; its seasonal values are read at first need
 * and cached, even from const methods.
 */
#include "data/Data.h"

#include "core/TaxonId.h"
#include "core/Utils.h"
#include "data/CreateDescription.h"
#include "data/DescriptionTexts.h"
#include "data/FastJson.h"
#include "data/JsonNumbers.h"
#include "data/SpeciesIndex.h"
#include "data/StripAccents.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "platform/services/Worker.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Media look-ups return relative paths, and this join is used to test whether such a path exists
// among the documents. One slash is put in between, so relative starts without one.
QString documentsPath(const QString& relative) {
    return platform::device().documentsDir() + "/" + relative;
}
QString resourcePath(const QString& relative) {
    return platform::device().resourceDir() + "/" + relative;
}

// A file that cannot be opened and one that does not parse both give nullopt, so callers cannot
// tell them apart. Valid JSON of the wrong shape does pass: an object read through array() then
// acts as an empty list.
std::optional<QJsonDocument> decodeFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

using JsonNumbers::numberOr;
using JsonNumbers::wholeNumber;
const auto jsonTaxonId = JsonNumbers::taxonId;

// A file name taken from an index entry names a file inside the species folder only.
bool isSafeFileName(const QString& name) {
    // The test for ".." looks at the whole name, so "a..jpg" is refused as well, while "42-1.jpg"
    // passes.
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains("..");
}

QString raiseToHttps(const QString& url) {
    // Exactly the five characters of "http:" are replaced, in whatever case they stand. A URL that
    // already begins with "https:" does not match, because its fifth character is "s", and comes
    // back unchanged.
    if (url.startsWith("http:", Qt::CaseInsensitive))
        return "https:" + url.mid(5);
    return url;
}

// The image file name of an index URL: its last path segment up to ".jpg", plus ".jpg".
std::optional<QString> imageFileName(const QString& url) {
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole text. Cutting at the first
    // ".jpg" drops whatever follows it: "a/b/42-1.jpg?x=2" gives "42-1.jpg". The match is
    // case-sensitive, so a ".JPG" name yields nullopt.
    const QString segment = url.mid(url.lastIndexOf('/') + 1);
    const qsizetype jpg = segment.indexOf(".jpg");
    if (jpg < 0)
        return std::nullopt;
    return segment.left(jpg) + ".jpg";
}

// The number right after the first dash that a digit follows.
std::optional<qint64> variantNumber(const QString& fileName) {
    // "42-1.jpg" gives 1 and "a-b-12.jpg" gives 12, since the dash before "b" has no digit after
    // it. Digits too long for 64 bits clear ok and count as no number.
    static const QRegularExpression re("-(\\d+)");
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString glossaryLinkBase() {
    return platform::device().setting("glossaryBaseURL");
}

} // namespace

std::optional<QString> Data::validTaxonId(const QString& taxonId) {
    // The id's own text() is returned instead of the input, so callers compare and store one
    // spelling per id.
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    return id ? std::optional(id->text()) : std::nullopt;
}

QString Data::abundanceFileKey(const QString& fileName) {
    // The match starts at the run of dashes directly before the first digit, so "a-b--12.json" is
    // cut to "a-b" and the inner dash stays. A name that begins with a digit gives an empty key.
    static const QRegularExpression firstDigit("-*\\d");
    const QRegularExpressionMatch m = firstDigit.match(fileName);
    if (m.hasMatch())
        return fileName.left(m.capturedStart());
    return fileName.endsWith(".json") ? fileName.chopped(5) : fileName;
}

QString Data::regionKey(const QString& regionName) {
    // The result must equal abundanceFileKey of a file for the region to be served by it, so a
    // change to either function has to be made in both. After the accent step, "x y (z)" becomes
    // "x-y-z".
    QString key = StripAccents::stripAccents(regionName);
    key.replace(' ', '-');
    key.remove('(');
    key.remove(')');
    return key;
}

std::shared_ptr<Data> Data::create(const QString& fileName, const QString& language) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<Data> d(new Data());
    d->language_ = language;
    const Specs& specs = Specs::get();
    d->keyTaxonId_ = specs.text("termTaxonId");
    d->keyComName_ = specs.text("termComName");
    d->keySciName_ = specs.text("termSciName");
    d->keyCodes_ = specs.text("termCodes");
    d->keyGroupId_ = specs.text("termGroupId");
    d->keyOrder_ = specs.text("termOrder");
    d->keyThumbnails_ = specs.text("thumbnailRoot");
    d->keyVariants_ = specs.text("termVariants");
    d->keyYearAbundance_ = specs.text("termYearAbundance");

    // The species list comes first because openIndex builds its rows from it and readLifeList
    // seeds the names from it. If this step or readTexts throws, the half-built store is released
    // with d and the caller gets only the DataError.
    d->readSpeciesList(fileName);
    d->openIndex();
    d->readTexts();
    d->readRegions();
    // nearby_ has to exist before startLocationUpdates, which calls straight through the pointer.
    // prepareRegionIds follows readRegions because it copies the region-to-files map filled there.
    d->nearby_ = std::make_unique<NearbySpecies>(NearbySpecies::Keys{d->keyTaxonId_, d->keyYearAbundance_});
    d->prepareRegionIds();
    d->startLocationUpdates();
    d->readLifeList();
    d->readGlossary();
    return d;
}

Data::~Data() = default;

void Data::readSpeciesList(const QString& fileName) {
    const Specs& specs = Specs::get();
    SpeciesRecords::Keys keys;
    keys.list = specs.text("speciesTypeKey");
    keys.taxonId = keyTaxonId_;
    keys.comName = keyComName_;
    keys.sciName = keySciName_;
    keys.codes = keyCodes_;
    keys.groupId = keyGroupId_;
    keys.order = keyOrder_;
    keys.thumbnails = keyThumbnails_;
    keys.variantLabels = specs.text("variantsJsonName");
    // A copy in the documents directory wins; one that does not decode, or holds no species
    // with a usable id, gives way to the shipped one (a cached list has no shipped copy of
    // its own name: the edition's list stands in for it).
    const QString copy = documentsPath(fileName);
    for (const QString& path : {copy, resourcePath(fileName), resourcePath(specs.text("speciesCache"))}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        std::optional<SpeciesRecords> read = SpeciesRecords::read(FastJson::readFile(f), keys);
        // The test for an empty list applies to the documents copy alone: a shipped list that
        // reads is accepted even with no species in it. DataError is thrown only after all three
        // candidates have failed.
        if (read && (path != copy || !read->taxonList().isEmpty())) {
            species_ = std::move(*read);
            return;
        }
    }
    throw DataError(("The species list " + fileName + " could not be read.").toStdString());
}

void Data::openIndex() {
    const QString path = documentsPath(indexFileName(language_));
    // The search was loaded from the index, so it goes before the index changes. If every attempt
    // below fails, search_ stays null and the query methods turn to run().
    search_.reset();
    // Opening is not enough to accept a file; the species table must be there too. An accepted
    // file is used as it stands, and the rows below are gathered only when a new index is needed.
    if (QFile::exists(path) && index_.open(path) && SpeciesIndex::hasSpeciesTable(index_)) {
        loadSearch(path);
        return;
    }
    // Missing, or a file that is no index (a damaged file, a build that never finished).
    index_.close();
    QList<SpeciesRow> rows;
    rows.reserve(getTaxonList().size());
    using Text = SpeciesRecords::Text;
    using Number = SpeciesRecords::Number;
    // Each text is encoded once; the derived columns are made from its UTF-8.
    QHash<qint64, QByteArray> groupNames;
    // Group names are encoded once per group instead of once per species. A group id without a
    // name later yields an empty byte array.
    for (auto it = species_.groupNames().cbegin(); it != species_.groupNames().cend(); ++it)
        groupNames.insert(it.key(), it.value().toUtf8());
    for (const QString& id : getTaxonList()) {
        SpeciesRow r;
        // The optionals here are dereferenced unchecked. That relies on the ids coming from
        // species_ itself, so each listed id must have these texts and numbers, even if a text is
        // empty.
        r.comName = species_.text(id, Text::ComName)->toUtf8();
        r.lastName = SpeciesIndex::lastName(r.comName);
        r.comNameStripped = StripAccents::stripAccents(r.comName);
        r.groupId = *species_.number(id, Number::GroupId);
        r.groupName = groupNames.value(r.groupId);
        r.speciesOrder = *species_.number(id, Number::Order);
        r.sciName = species_.text(id, Text::SciName)->toUtf8();
        r.sciLastName = SpeciesIndex::lastName(r.sciName);
        r.codeNames = species_.text(id, Text::CodeNames)->toUtf8();
        // The list's ids are decimal text, so this conversion is exact; the index holds the id as
        // a number while the store's look-ups use the text.
        r.taxonId = id.toLongLong();
        rows << std::move(r);
    }
    QString error;
    // build only writes the file at path; index_ is still closed after it and is opened in a
    // separate step below.
    if (!SpeciesIndex::build(path, rows, &error)) {
        // A full or read-only documents folder, or something else in the file's place: this
        // run answers from an index in memory, and the next start tries the file again.
        qWarning() << "species index not built:" << error << "- kept in memory for this run";
        // This fills index_ directly, so no open follows. If it fails too, start-up still goes on
        // and only the warning tells of it.
        if (!SpeciesIndex::buildInMemory(index_, rows, &error)) {
            qWarning() << "species index not built in memory:" << error;
            return;
        }
        // The empty path tells loadSearch that there is no file behind the index.
        loadSearch(QString());
        return;
    }
    if (!index_.open(path, &error)) {
        qWarning() << "species index not opened:" << error;
        return;
    }
    loadSearch(path);
}

void Data::loadSearch(const QString& indexFile) {
    QString error;
    // A null search and an error are separate results: load may return null without an error when
    // the index holds values the search cannot answer for, and SQL then answers quietly.
    search_ = SpeciesSearch::load(index_, &error);
    if (!error.isEmpty())
        qWarning() << "species index not read:" << error;
    // prepareOrders is given the index file's path, so it is skipped for an index held in memory.
    if (search_ && !indexFile.isEmpty())
        search_->prepareOrders(indexFile);
}

void Data::readTexts() {
    const ContentFolder folder =
        Specs::get().contentFolders.value("descriptions", {"descriptions", "descriptions"});
    const QString name = "text-" + language_ + ".txt";
    // As for the species list: a documents copy without one species' text gives way.
    const QString copy = documentsPath(folder.documents + "/" + name);
    bool found = false;
    for (const QString& path : {copy, resourcePath(folder.resource + "/" + name)}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        std::optional<DescriptionTexts> read = DescriptionTexts::read(FastJson::readFile(f), keyTaxonId_);
        // As with the species list, only the documents copy has to hold at least one entry. A
        // shipped file that reads is taken even when it has none, and the default text then serves
        // every species.
        if (read && (path != copy || read->size() > 0)) {
            texts_ = std::move(*read);
            found = true;
            break;
        }
    }
    if (!found)
        throw DataError(("The description texts " + name + " could not be read.").toStdString());
    // The glossary argument is empty, so the default page carries no term links. It is also
    // generated before readGlossary has run.
    defaultPage_ = CreateDescription::generate(texts_.defaultText(), {}, Specs::get().text("colorSchemeHex"),
                                               glossaryLinkBase());
    // This folder stands unless the documents write fails and the temporary write succeeds.
    // getDescriptionPage hands it out with the default page's name.
    defaultPageDir_ = platform::device().documentsDir();
    if (!Utils::writeFileAtomic(documentsPath("description_default.html"), defaultPage_.toUtf8())) {
        // A full or read-only documents folder: the page goes with the generated ones.
        const QString temporary = platform::device().temporaryDir();
        QDir().mkpath(temporary);
        if (Utils::writeFileAtomic(temporary + "/description_default.html", defaultPage_.toUtf8()))
            defaultPageDir_ = temporary;
        qWarning() << "description_default.html not written in the documents folder";
    }
}

void Data::readRegions() {
    const Specs& specs = Specs::get();
    // If the locations file is missing or does not parse, both location lists stay empty, and the
    // loop over the abundance files then finds no region to serve.
    if (const std::optional<QJsonDocument> doc = decodeFile(resourcePath(specs.text("locationsFile")))) {
        const QJsonArray all = doc->array();
        // Reading starts at the second element; element 0 is never taken as a region.
        for (qsizetype i = 1; i < all.size(); ++i) {
            const QJsonObject loc = all.at(i).toObject();
            LocationRecord r;
            r.name = loc.value("name").toString();
            r.latitude = loc.value("latitude").toDouble();
            r.longitude = loc.value("longitude").toDouble();
            r.hasDescription = loc.contains("description");
            r.description = loc.value("description").toString();
            // Name and record are appended together, so position i in locationNames_ and in
            // locationData_ is the same region.
            locationNames_ << r.name;
            locationData_ << r;
        }
    }

    // Only which files serve which region is settled here; the regions' species are read
    // ahead on a worker, the seasonal values when the region is first asked for them.
    const QString folder = specs.text("abundanceFolder");
    // Each file is put in front of those found before it. With "x-1.json" listed before
    // "x-2.json", region "x" gets x-2 first and x-1 as its fallback. Two regions with equal keys
    // both receive the file.
    for (const QString& file : specs.list("locations")) {
        const QString fileKey = abundanceFileKey(file);
        for (const QString& region : std::as_const(locationNames_))
            if (regionKey(region) == fileKey)
                abundanceFiles_[region].prepend(resourcePath(folder + "/" + file));
    }
}

// It takes all it needs as arguments and touches no member, so the background job and
// regionAbundance can share it. With withValues false only the ids are filled and byTaxon stays
// empty.
Data::RegionAbundance Data::readRegionAbundance(const QStringList& files, const QString& keyTaxonId,
                                                const QString& keyYearAbundance, bool withValues) {
    RegionAbundance loaded;
    // The file that comes later in the list wins; one that does not decode gives way.
    for (const QString& path : files) {
        const std::optional<QJsonDocument> doc = decodeFile(path);
        if (!doc)
            continue;
        for (const QJsonValue& v : doc->array()) {
            const QJsonObject rec = v.toObject();
            // A record without a usable id is skipped. An id that occurs in two records stands
            // twice in ids, in file order, while byTaxon keeps the values of the last one.
            if (auto id = jsonTaxonId(rec.value(keyTaxonId))) {
                loaded.ids << *id;
                if (withValues)
                    loaded.byTaxon.insert(*id, rec.value(keyYearAbundance).toArray());
            }
        }
        // The first file that decodes settles the region, even if it yields no ids; the remaining
        // ones are only for files that fail to decode.
        break;
    }
    return loaded;
}

// Loads a region once, values included, and answers from the cache afterwards. An unknown region
// is cached too, as an empty entry, so getAbundanceData checks the name before it calls here.
const Data::RegionAbundance& Data::regionAbundance(const QString& region) const {
    auto it = abundanceByRegion_.constFind(region);
    if (it != abundanceByRegion_.constEnd())
        return *it;
    RegionAbundance loaded;
    if (locationNames_.contains(region))
        loaded = readRegionAbundance(abundanceFiles_.value(region), keyTaxonId_, keyYearAbundance_, true);
    // The list read ahead stays the region's list (the search knows it by that).
    if (auto prepared = preparedRegionIds_.find(region); prepared != preparedRegionIds_.end()) {
        // The list moves over from the prepared map, and the job's delivery skips regions already
        // cached. Together these keep a region in just one of the two maps.
        loaded.ids = *prepared;
        preparedRegionIds_.erase(prepared);
    }
    return *abundanceByRegion_.insert(region, loaded);
}

void Data::prepareRegionIds() {
    // The regions' species lists, read ahead on a worker so that a change of region finds
    // its list ready; the seasonal values wait for their first use.
    using Lists = QMap<QString, QStringList>;
    // The work function captures copies of the file map and the key names, so it does not read the
    // store while the store is in use. Only the second function, which receives the finished
    // lists, touches members.
    regionIdsJob_ = platform::runInBackground<Lists>(
        "region species",
        [files = abundanceFiles_, keyTaxonId = keyTaxonId_,
         keyYear = keyYearAbundance_](const platform::StopToken& stop) {
            Lists out;
            // A stop request is looked at between regions, not within one; the lists finished by
            // then are still returned.
            for (auto it = files.cbegin(); it != files.cend() && !stop.stopRequested(); ++it)
                out.insert(it.key(), readRegionAbundance(it.value(), keyTaxonId, keyYear, false).ids);
            return out;
        },
        [this](Lists lists) {
            // A region asked for while the job ran already has its full entry, ids and values, and
            // its prepared list would be redundant.
            for (auto it = lists.cbegin(); it != lists.cend(); ++it)
                if (!abundanceByRegion_.contains(it.key()))
                    preparedRegionIds_.insert(it.key(), it.value());
        });
}

void Data::readLifeList() {
    const QString path = documentsPath("list.json");
    // Only a missing file is seeded, with every named species as not seen. Species that share a
    // common name share one entry, since the list is keyed by name.
    if (!QFile::exists(path)) {
        for (const QString& id : getTaxonList()) {
            const QString name = *species_.text(id, SpeciesRecords::Text::ComName);
            if (!name.isEmpty())
                lifeList_.insert(name, false);
        }
        if (!writeLifeList())
            qWarning() << "list.json not written";
        return;
    }
    if (const std::optional<QJsonDocument> doc = decodeFile(path)) {
        const QJsonObject seen = doc->object();
        // toBool gives false for a value that is not a JSON boolean, so such an entry counts as
        // not seen.
        for (auto it = seen.begin(); it != seen.end(); ++it)
            lifeList_.insert(it.key(), it.value().toBool());
    }
}

void Data::readGlossary() {
    const Specs& specs = Specs::get();
    // The glossary is optional for an edition. Without the setting, or when its file does not
    // decode, glossary_ stays empty and description pages get no term links.
    if (!specs.isSet("glossaryFile"))
        return;
    const std::optional<QJsonDocument> doc = decodeFile(resourcePath(specs.text("glossaryFile")));
    if (!doc)
        return;
    const QJsonObject terms = doc->object();
    for (auto it = terms.begin(); it != terms.end(); ++it) {
        const QString definition = it.value().toString();
        // A term "Axis" is stored as "Axis" and "axis". If the file also holds "axis", the entry
        // met later replaces the definition under that key.
        glossary_.insert(it.key(), definition);
        glossary_.insert(it.key().toLower(), definition);
    }
}

// Writes the complete list each time and only reports the outcome. The callers choose what a
// failure means: a log line at start-up, an alert after a toggle.
bool Data::writeLifeList() const {
    QJsonObject out;
    for (auto it = lifeList_.begin(); it != lifeList_.end(); ++it)
        out.insert(it.key(), it.value());
    return Utils::writeFileAtomic(documentsPath("list.json"),
                                  QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// Shared by the name and thumbnail look-ups. The records are keyed by the canonical id text, so
// the caller's spelling is never used as a key directly.
std::optional<QString> Data::text(const QString& taxonId, SpeciesRecords::Text field) const {
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    return id ? species_.text(id->text(), field) : std::nullopt;
}

std::optional<QJsonObject> Data::record(const QString& taxonId) const {
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    return id ? species_.record(id->text()) : std::nullopt;
}

std::optional<QString> Data::getComName(const QString& taxonId) const {
    return text(taxonId, SpeciesRecords::Text::ComName);
}

std::optional<QString> Data::getSciName(const QString& taxonId) const {
    return text(taxonId, SpeciesRecords::Text::SciName);
}

std::optional<QString> Data::getGroup(const QString& taxonId) const {
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    // nullopt means that the id is malformed or not in the list. A species whose group has no name
    // gives an empty string instead.
    if (const auto group = id ? species_.number(id->text(), SpeciesRecords::Number::GroupId) : std::nullopt)
        return species_.groupNames().value(*group);
    return std::nullopt;
}

std::optional<QString> Data::getThumbnail(const QString& taxonId) const {
    const std::optional<QString> thumbnail = text(taxonId, SpeciesRecords::Text::Thumbnail);
    if (!thumbnail)
        return std::nullopt;
    // The pattern is not anchored, so it finds the file name inside a longer text:
    // "a/b/42-1.jpg?x" yields "42-1.jpg".
    static const QRegularExpression fileName("\\d+-\\d+\\.jpg");
    const QRegularExpressionMatch m = fileName.match(*thumbnail);
    if (!m.hasMatch())
        return std::nullopt;
    // parse can be dereferenced here because text() above has returned a value, which it does only
    // for an id that parses. The folder comes from the id, not from the thumbnail text.
    return Specs::get().text("thumbnailFolder") + "/" + TaxonId::parse(taxonId)->folder() + "/" +
           m.captured(0);
}

std::optional<QStringList> Data::getStatesData(const QString& taxonId) const {
    const std::optional<QJsonObject> rec = record(taxonId);
    if (!rec)
        return std::nullopt;
    // A known species whose record has no "states" array gives an empty list; nullopt is kept for
    // an unknown id.
    QStringList states;
    for (const QJsonValue& s : rec->value("states").toArray())
        states << s.toString();
    return states;
}

std::optional<QVariantList> Data::getPlumages(const QString& taxonId) const {
    if (const std::optional<QJsonObject> rec = record(taxonId))
        return rec->value(keyVariants_).toArray().toVariantList();
    return std::nullopt;
}

QVariantMap Data::getPatterns(const QString& taxonId) const {
    QVariantMap out;
    const std::optional<QJsonObject> rec = record(taxonId);
    if (!rec)
        return out;
    // at(0) on an empty array gives an undefined value, and toObject turns that into an empty
    // object. A species without variants therefore needs no test of its own.
    const QJsonObject first = rec->value(keyVariants_).toArray().at(0).toObject();
    for (int n = 1; n <= 5; ++n) {
        const QString key = "pattern" + QString::number(n);
        // Absent patterns are left out instead of stored as nulls, so the map may have gaps, such
        // as pattern1 and pattern3 without pattern2.
        if (first.contains(key))
            out.insert(key, first.value(key).toVariant());
    }
    return out;
}

// Shared by the image and sound look-ups. id6 is the folder name that TaxonId gives, "000042" for
// 42. On nullopt both callers return an empty list.
static std::optional<QJsonDocument> readResourceIndex(const ContentFolder& folder, const QString& id6) {
    // A documents index hides the shipped one completely, even when it does not decode.
    const QString indexName = id6 + "/resourceIndex.txt";
    if (QFile::exists(documentsPath(folder.documents + "/" + indexName)))
        return decodeFile(documentsPath(folder.documents + "/" + indexName));
    return decodeFile(resourcePath(folder.resource + "/" + indexName));
}

QList<ImageItem> Data::getIllustrationsAndTitles(const QString& taxonId, const QString& kind) const {
    QList<ImageItem> items;
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    // kind must match one of the two words exactly, because it also picks the content folder and
    // the entry's key below.
    if (!id || (kind != "illustrations" && kind != "photos"))
        return items;
    const ContentFolder folder = Specs::get().contentFolders.value(kind, {kind, kind});
    const QString id6 = id->folder();
    const std::optional<QJsonDocument> index = readResourceIndex(folder, id6);
    if (!index)
        return items;

    const QString urlKey = kind == "illustrations" ? "illustration" : "photo";
    for (const QJsonValue& v : index->array()) {
        const QJsonObject entry = v.toObject();
        const QString url = entry.value(urlKey).toString();
        const std::optional<QString> name = imageFileName(url);
        // An entry without a ".jpg" name, or with one that would lead out of the species folder,
        // is dropped and the others still show.
        if (!name || !isSafeFileName(*name))
            continue;
        ImageItem item;
        if (kind == "illustrations") {
            // Illustration paths carry no content folder, and the file's presence is not checked
            // here. Photo paths below do include the folder.
            item.path = id6 + "/" + *name;
        } else {
            // Updated photos lie in the documents folder that content updates write.
            const QString updated = folder.documents + "/" + id6 + "/" + *name;
            item.path =
                QFile::exists(documentsPath(updated)) ? updated : folder.resource + "/" + id6 + "/" + *name;
        }
        // "42-1.jpg" looks up the short label of variant 1. A number without a label leaves the
        // text empty, just as a name without a number does.
        if (auto n = variantNumber(*name))
            item.variantLabel = species_.variantShorts().value(*n);
        item.title = entry.value("title").toString();
        item.url = raiseToHttps(url);
        items << item;
    }
    // By file name: a photo that an update placed in the documents folder keeps its place
    // among the shipped ones.
    auto fileName = [](const ImageItem& item) {
        // Comparing whole paths would sort by folder first and part the updated photos from the
        // shipped ones. The order is by bytes, not by number: "42-10.jpg" comes before "42-2.jpg".
        return QStringView(item.path).mid(item.path.lastIndexOf('/') + 1).toUtf8();
    };
    // The stable sort keeps entries with the same file name in the order of the index.
    std::stable_sort(items.begin(), items.end(),
                     [&](const ImageItem& a, const ImageItem& b) { return fileName(a) < fileName(b); });
    return items;
}

QString Data::getRangeMap(const QString& taxonId) const {
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    if (!id)
        return {};
    const ContentFolder folder = Specs::get().contentFolders.value("maps", {"maps", "maps"});
    const QString id6 = id->folder();
    const QString name = id6 + "/" + id6 + "-1.jpg";
    // Only the documents copy is tested. Otherwise the resource path is returned whether or not a
    // map lies there, so a caller must be ready for a missing file; an empty string means a
    // malformed id.
    if (QFile::exists(documentsPath(folder.documents + "/" + name)))
        return folder.documents + "/" + name;
    return folder.resource + "/" + name;
}

QList<SoundItem> Data::getSounds(const QString& taxonId) const {
    QList<SoundItem> items;
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    if (!id)
        return items;
    const Specs& specs = Specs::get();
    const ContentFolder folder = specs.contentFolders.value("sounds", {"sounds", "sounds"});
    const QString id6 = id->folder();
    const std::optional<QJsonDocument> index = readResourceIndex(folder, id6);
    if (!index)
        return items;

    const QString prefix = specs.isSet("audioFilePrefix") ? specs.text("audioFilePrefix") : QString();
    static const QRegularExpression digit("\\d");
    for (const QJsonValue& v : index->array()) {
        const QJsonObject entry = v.toObject();
        const QString sound = entry.value("sound").toString();
        // The name runs from the first digit through the last "mp3". In "rec/123-a.mp3" the digit
        // is at 4 and "mp3" at 10, so nine characters are taken: "123-a.mp3". In "song.mp3" the
        // first digit is the 3 of "mp3" itself, at 7 and so after the "mp3" at 5, and the entry is
        // skipped.
        const qsizetype first = sound.indexOf(digit);
        const qsizetype mp3 = sound.lastIndexOf("mp3");
        if (first < 0 || mp3 < first)
            continue;
        const QString name = prefix + sound.mid(first, mp3 + 3 - first);
        if (!isSafeFileName(name))
            continue;
        SoundItem item;
        const QString title = entry.value("title").toString();
        // "Song; subssp: alba" has the mark at 4 and the colon at 12, which gives the title "Song"
        // and the subspecies "alba". Without a ": " after the mark the title stays whole and
        // subssp unset; a colon before the mark is not considered.
        const qsizetype mark = title.indexOf("; subssp");
        const qsizetype colon = mark < 0 ? -1 : title.indexOf(": ", mark);
        if (colon >= 0) {
            item.title = title.left(mark);
            item.subssp = title.mid(colon + 2);
        } else {
            item.title = title;
        }
        const QString updated = folder.documents + "/" + id6 + "/" + name;
        item.soundFile =
            QFile::exists(documentsPath(updated)) ? updated : folder.resource + "/" + id6 + "/" + name;
        item.author = entry.value("recordist").toString();
        items << item;
    }
    return items;
}

QStringList Data::getTutorialImages() const {
    const Specs& specs = Specs::get();
    QStringList out;
    // toInt gives 0 for text that is no number, and the list is then empty. Slides are numbered
    // from 1, and tutorialPath must already include the start of the file name.
    const int n = specs.text("numTutorialSlides").toInt();
    for (int i = 1; i <= n; ++i)
        out << specs.text("tutorialPath") + QString::number(i) + ".png";
    return out;
}

QString Data::getStoreLink() const {
    return Specs::get().text("storeLink");
}

QStringList Data::getTaxonsInLocation(const QString& region) const {
    if (region == "nearby")
        return nearby_->taxa();
    // A prepared list answers without loading the seasonal values. If the job has not delivered
    // the region yet, the call falls through to regionAbundance, which reads the file at once and
    // caches it.
    if (!abundanceByRegion_.contains(region))
        if (auto prepared = preparedRegionIds_.constFind(region); prepared != preparedRegionIds_.constEnd())
            return *prepared;
    return regionAbundance(region).ids;
}

std::optional<QVariantList> Data::getAbundanceData(const QString& taxonId, const QString& region) const {
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    if (!id)
        return std::nullopt;
    if (region != "nearby" && !locationNames_.contains(region))
        return std::nullopt;
    // This is the step that makes a named region load its values; listing its species alone does
    // not need them once the job has delivered.
    const QHash<QString, QJsonArray>& byTaxon =
        region == "nearby" ? nearby_->abundanceByTaxon() : regionAbundance(region).byTaxon;
    auto it = byTaxon.constFind(id->text());
    if (it == byTaxon.constEnd())
        return std::nullopt;
    return it.value().toVariantList();
}

double Data::abundanceValue(const QVariant& value) {
    const double a = value.toDouble();
    return std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 10.0);
}

std::optional<bool> Data::inLifeList(const QString& comName) const {
    auto it = lifeList_.constFind(comName);
    // nullopt says that the list has no such name, which differs from false, a known species not
    // yet seen.
    if (it == lifeList_.constEnd())
        return std::nullopt;
    return it.value();
}

void Data::changeWhetherSpeciesSeen(const QString& comName, const QVariant&) {
    lifeList_[comName] = !lifeList_.value(comName, false);
    // The flag stays changed in memory and the file keeps its last whole version; the next
    // toggle writes the whole list again. The user hears of it once until a write works.
    if (writeLifeList()) {
        lifeListUnsaved_ = false;
        return;
    }
    qWarning() << "list.json not written";
    if (!lifeListUnsaved_)
        platform::native().showAlert("Life List Not Saved",
                                     "Your life list could not be saved on this device. Your changes are "
                                     "kept while the app stays open.",
                                     {"OK"});
    lifeListUnsaved_ = true;
}

platform::Database::Rows Data::run(const BoundStatement& statement) const {
    // A statement marked matchesNothing is answered with no rows and without asking the database.
    if (statement.matchesNothing || !index_.isOpen())
        return {};
    QString error;
    std::optional<platform::Database::Rows> rows = index_.query(statement.sql, statement.values, &error);
    if (!rows) {
        qWarning() << "species index query:" << error;
        return {};
    }
    return *rows;
}

QList<SpeciesListRow> Data::querySpeciesList(const SpeciesListRequest& request) const {
    // "noloc" is passed on with an empty id list and without a region look-up. A region with no
    // species also gives an empty list, so the ids alone do not show which case it is;
    // request.location does.
    const QStringList ids =
        request.location == "noloc" ? QStringList() : getTaxonsInLocation(request.location);
    if (search_ && SpeciesSearch::handles(request.searchText))
        return search_->query(request, ids);
    QList<SpeciesListRow> out;
    for (const platform::Database::Row& r : run(SpeciesQueries::speciesList(request, ids)))
        out.append({r.value(0).toString(), r.value(1).toLongLong()});
    return out;
}

// Takes the same route as querySpeciesList and differs in its result, which holds ids as numbers.
// A change to how the region or the search is chosen belongs in both.
std::vector<SpeciesListEntry> Data::querySpeciesEntries(const SpeciesListRequest& request) const {
    const QStringList ids =
        request.location == "noloc" ? QStringList() : getTaxonsInLocation(request.location);
    if (search_ && SpeciesSearch::handles(request.searchText))
        return search_->queryEntries(request, ids);
    std::vector<SpeciesListEntry> out;
    for (const platform::Database::Row& r : run(SpeciesQueries::speciesList(request, ids))) {
        // An id that is no whole number (or none that fits) names no species, like -1.
        const std::optional<TaxonId> id = TaxonId::parse(r.value(0).toString());
        out.push_back({id ? id->number() : -1, r.value(1).toLongLong()});
    }
    return out;
}

QList<GroupCount> Data::queryGroups(const QString& location, const QString& sortType) const {
    const QStringList ids = location == "noloc" ? QStringList() : getTaxonsInLocation(location);
    QList<GroupCount> out;
    // Group counts always come from SQL; the in-memory search is not consulted, even when it is
    // loaded.
    for (const platform::Database::Row& r : run(SpeciesQueries::groups(location, ids, sortType)))
        out.append({r.value(0).toString(), r.value(1).toInt()});
    return out;
}

DescriptionPageRef Data::getDescriptionPage(const QString& taxonId) const {
    const std::optional<TaxonId> id = TaxonId::parse(taxonId);
    const std::optional<QString> text = id ? texts_.text(id->text()) : std::nullopt;
    // A malformed id, an unknown one and a species without a text all end at the default page.
    if (!text)
        return {"description_default.html", defaultPageDir_};
    // Language and id are both in the name, so pages of different languages can lie side by side
    // in the temporary folder.
    DescriptionPageRef page{"description-" + language_ + "-" + id->text() + ".html",
                            platform::device().temporaryDir()};
    // A page that already exists is returned as it is. After a failed write the file is still
    // absent, so the next request for the species generates it again.
    if (!QFile::exists(page.path())) {
        const QString html = CreateDescription::generate(
            text.value(), glossary_, Specs::get().text("colorSchemeHex"), glossaryLinkBase());
        QDir().mkpath(page.baseDir);
        if (!Utils::writeFileAtomic(page.path(), html.toUtf8()))
            qWarning() << "description page not written:" << page.path();
    }
    return page;
}
