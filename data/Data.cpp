#include "data/Data.h"

#include "app/Globals.h"
#include "app/Utils.h"
#include "data/CreateDescription.h"
#include "data/DescriptionTexts.h"
#include "data/FastJson.h"
#include "data/JsonNumbers.h"
#include "data/SpeciesIndex.h"
#include "data/StripAccents.h"
#include "platform/Device.h"
#include "platform/Native.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace {

QString documentsPath(const QString& relative) {
    return platform::device().documentsDir() + "/" + relative;
}
QString resourcePath(const QString& relative) {
    return platform::device().resourceDir() + "/" + relative;
}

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
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains("..");
}

QString raiseToHttps(const QString& url) {
    if (url.startsWith("http:", Qt::CaseInsensitive))
        return "https:" + url.mid(5);
    return url;
}

// The image file name of an index URL: its last path segment up to ".jpg", plus ".jpg".
std::optional<QString> imageFileName(const QString& url) {
    const QString segment = url.mid(url.lastIndexOf('/') + 1);
    const qsizetype jpg = segment.indexOf(".jpg");
    if (jpg < 0)
        return std::nullopt;
    return segment.left(jpg) + ".jpg";
}

// The number right after the first dash that a digit follows.
std::optional<qint64> variantNumber(const QString& fileName) {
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
    return JsonNumbers::validTaxonId(taxonId);
}

QString Data::abundanceFileKey(const QString& fileName) {
    static const QRegularExpression firstDigit("-*\\d");
    const QRegularExpressionMatch m = firstDigit.match(fileName);
    if (m.hasMatch())
        return fileName.left(m.capturedStart());
    return fileName.endsWith(".json") ? fileName.chopped(5) : fileName;
}

QString Data::regionKey(const QString& regionName) {
    QString key = StripAccents::stripAccents(regionName);
    key.replace(' ', '-');
    key.remove('(');
    key.remove(')');
    return key;
}

std::shared_ptr<Data> Data::create(const QString& fileName, const QString& language) {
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

    d->readSpeciesList(fileName);
    d->openIndex();
    d->readTexts();
    d->readRegions();
    d->startLocationUpdates();
    d->readLifeList();
    d->readGlossary();
    return d;
}

Data::~Data() {
    detachLocationListener();
    platform::clock().cancel(rearmTimer_);
    if (globals::locationFetchTimer() == rearmTimer_)
        globals::locationFetchTimer().reset();
    for (auto& [id, pending] : sightings_)
        platform::clock().cancel(pending.timer);
}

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
        if (read && (path != copy || !read->taxonList().isEmpty())) {
            species_ = std::move(*read);
            return;
        }
    }
    throw DataError(("The species list " + fileName + " could not be read.").toStdString());
}

void Data::openIndex() {
    const QString path = documentsPath(indexFileName(language_));
    search_.reset();
    if (QFile::exists(path) && index_.open(path) && SpeciesIndex::hasSpeciesTable(index_)) {
        loadSearch();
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
    for (auto it = species_.groupNames().cbegin(); it != species_.groupNames().cend(); ++it)
        groupNames.insert(it.key(), it.value().toUtf8());
    for (const QString& id : getTaxonList()) {
        SpeciesRow r;
        r.comName = species_.text(id, Text::ComName)->toUtf8();
        r.lastName = SpeciesIndex::lastName(r.comName);
        r.comNameStripped = StripAccents::stripAccents(r.comName);
        r.groupId = *species_.number(id, Number::GroupId);
        r.groupName = groupNames.value(r.groupId);
        r.speciesOrder = *species_.number(id, Number::Order);
        r.sciName = species_.text(id, Text::SciName)->toUtf8();
        r.sciLastName = SpeciesIndex::lastName(r.sciName);
        r.codeNames = species_.text(id, Text::CodeNames)->toUtf8();
        r.taxonId = id.toLongLong();
        rows << std::move(r);
    }
    QString error;
    if (!SpeciesIndex::build(path, rows, &error)) {
        // A full or read-only documents folder, or something else in the file's place: this
        // run answers from an index in memory, and the next start tries the file again.
        qWarning() << "species index not built:" << error << "- kept in memory for this run";
        if (!SpeciesIndex::buildInMemory(index_, rows, &error)) {
            qWarning() << "species index not built in memory:" << error;
            return;
        }
        loadSearch();
        return;
    }
    if (!index_.open(path, &error)) {
        qWarning() << "species index not opened:" << error;
        return;
    }
    loadSearch();
}

void Data::loadSearch() {
    QString error;
    search_ = SpeciesSearch::load(index_, &error);
    if (!error.isEmpty())
        qWarning() << "species index not read:" << error;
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
        if (read && (path != copy || read->size() > 0)) {
            texts_ = std::move(*read);
            found = true;
            break;
        }
    }
    if (!found)
        throw DataError(("The description texts " + name + " could not be read.").toStdString());
    defaultPage_ = CreateDescription::generate(texts_.defaultText(), {}, Specs::get().text("colorSchemeHex"),
                                               glossaryLinkBase());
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
    if (const std::optional<QJsonDocument> doc = decodeFile(resourcePath(specs.text("locationsFile")))) {
        const QJsonArray all = doc->array();
        for (qsizetype i = 1; i < all.size(); ++i) {
            const QJsonObject loc = all.at(i).toObject();
            LocationRecord r;
            r.name = loc.value("name").toString();
            r.latitude = loc.value("latitude").toDouble();
            r.longitude = loc.value("longitude").toDouble();
            r.hasDescription = loc.contains("description");
            r.description = loc.value("description").toString();
            locationNames_ << r.name;
            locationData_ << r;
        }
    }

    // Only which files serve which region is settled here; a region's file is read when the
    // region is first asked for (start-up shows every species, in no region).
    const QString folder = specs.text("abundanceFolder");
    for (const QString& file : specs.list("locations")) {
        const QString fileKey = abundanceFileKey(file);
        for (const QString& region : std::as_const(locationNames_))
            if (regionKey(region) == fileKey)
                abundanceFiles_[region].prepend(resourcePath(folder + "/" + file));
    }
}

const Data::RegionAbundance& Data::regionAbundance(const QString& region) const {
    auto it = abundanceByRegion_.constFind(region);
    if (it != abundanceByRegion_.constEnd())
        return *it;
    RegionAbundance loaded;
    if (locationNames_.contains(region)) {
        // The file that comes later in the list wins; one that does not decode gives way.
        for (const QString& path : abundanceFiles_.value(region)) {
            const std::optional<QJsonDocument> doc = decodeFile(path);
            if (!doc)
                continue;
            for (const QJsonValue& v : doc->array()) {
                const QJsonObject rec = v.toObject();
                if (auto id = jsonTaxonId(rec.value(keyTaxonId_))) {
                    loaded.ids << *id;
                    loaded.byTaxon.insert(*id, rec.value(keyYearAbundance_).toArray());
                }
            }
            break;
        }
    }
    return *abundanceByRegion_.insert(region, loaded);
}

void Data::readLifeList() {
    const QString path = documentsPath("list.json");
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
        for (auto it = seen.begin(); it != seen.end(); ++it)
            lifeList_.insert(it.key(), it.value().toBool());
    }
}

void Data::readGlossary() {
    const Specs& specs = Specs::get();
    if (!specs.isSet("glossaryFile"))
        return;
    const std::optional<QJsonDocument> doc = decodeFile(resourcePath(specs.text("glossaryFile")));
    if (!doc)
        return;
    const QJsonObject terms = doc->object();
    for (auto it = terms.begin(); it != terms.end(); ++it) {
        const QString definition = it.value().toString();
        glossary_.insert(it.key(), definition);
        glossary_.insert(it.key().toLower(), definition);
    }
}

bool Data::writeLifeList() const {
    QJsonObject out;
    for (auto it = lifeList_.begin(); it != lifeList_.end(); ++it)
        out.insert(it.key(), it.value());
    return Utils::writeFileAtomic(documentsPath("list.json"),
                                  QJsonDocument(out).toJson(QJsonDocument::Compact));
}

std::optional<QString> Data::text(const QString& taxonId, SpeciesRecords::Text field) const {
    const std::optional<QString> id = validTaxonId(taxonId);
    return id ? species_.text(*id, field) : std::nullopt;
}

std::optional<QJsonObject> Data::record(const QString& taxonId) const {
    const std::optional<QString> id = validTaxonId(taxonId);
    return id ? species_.record(*id) : std::nullopt;
}

std::optional<QString> Data::getComName(const QString& taxonId) const {
    return text(taxonId, SpeciesRecords::Text::ComName);
}

std::optional<QString> Data::getSciName(const QString& taxonId) const {
    return text(taxonId, SpeciesRecords::Text::SciName);
}

std::optional<QString> Data::getGroup(const QString& taxonId) const {
    const std::optional<QString> id = validTaxonId(taxonId);
    if (const auto group = id ? species_.number(*id, SpeciesRecords::Number::GroupId) : std::nullopt)
        return species_.groupNames().value(*group);
    return std::nullopt;
}

std::optional<QString> Data::getThumbnail(const QString& taxonId) const {
    const std::optional<QString> thumbnail = text(taxonId, SpeciesRecords::Text::Thumbnail);
    if (!thumbnail)
        return std::nullopt;
    static const QRegularExpression fileName("\\d+-\\d+\\.jpg");
    const QRegularExpressionMatch m = fileName.match(*thumbnail);
    if (!m.hasMatch())
        return std::nullopt;
    return Specs::get().text("thumbnailFolder") + "/" + Utils::extendTaxon(*validTaxonId(taxonId)) + "/" +
           m.captured(0);
}

std::optional<QStringList> Data::getStatesData(const QString& taxonId) const {
    const std::optional<QJsonObject> rec = record(taxonId);
    if (!rec)
        return std::nullopt;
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
    const QJsonObject first = rec->value(keyVariants_).toArray().at(0).toObject();
    for (int n = 1; n <= 5; ++n) {
        const QString key = "pattern" + QString::number(n);
        if (first.contains(key))
            out.insert(key, first.value(key).toVariant());
    }
    return out;
}

static std::optional<QJsonDocument> readResourceIndex(const ContentFolder& folder, const QString& id6) {
    // A documents index hides the shipped one completely, even when it does not decode.
    const QString indexName = id6 + "/resourceIndex.txt";
    if (QFile::exists(documentsPath(folder.documents + "/" + indexName)))
        return decodeFile(documentsPath(folder.documents + "/" + indexName));
    return decodeFile(resourcePath(folder.resource + "/" + indexName));
}

QList<ImageItem> Data::getIllustrationsAndTitles(const QString& taxonId, const QString& kind) const {
    QList<ImageItem> items;
    const std::optional<QString> id = validTaxonId(taxonId);
    if (!id || (kind != "illustrations" && kind != "photos"))
        return items;
    const ContentFolder folder = Specs::get().contentFolders.value(kind, {kind, kind});
    const QString id6 = Utils::extendTaxon(*id);
    const std::optional<QJsonDocument> index = readResourceIndex(folder, id6);
    if (!index)
        return items;

    const QString urlKey = kind == "illustrations" ? "illustration" : "photo";
    for (const QJsonValue& v : index->array()) {
        const QJsonObject entry = v.toObject();
        const QString url = entry.value(urlKey).toString();
        const std::optional<QString> name = imageFileName(url);
        if (!name || !isSafeFileName(*name))
            continue;
        ImageItem item;
        if (kind == "illustrations") {
            item.path = id6 + "/" + *name;
        } else {
            // Updated photos lie in the documents folder that content updates write.
            const QString updated = folder.documents + "/" + id6 + "/" + *name;
            item.path =
                QFile::exists(documentsPath(updated)) ? updated : folder.resource + "/" + id6 + "/" + *name;
        }
        if (auto n = variantNumber(*name))
            item.variantLabel = species_.variantShorts().value(*n);
        item.title = entry.value("title").toString();
        item.url = raiseToHttps(url);
        items << item;
    }
    // By file name: a photo that an update placed in the documents folder keeps its place
    // among the shipped ones.
    auto fileName = [](const ImageItem& item) {
        return QStringView(item.path).mid(item.path.lastIndexOf('/') + 1).toUtf8();
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const ImageItem& a, const ImageItem& b) { return fileName(a) < fileName(b); });
    return items;
}

QString Data::getRangeMap(const QString& taxonId) const {
    const std::optional<QString> id = validTaxonId(taxonId);
    if (!id)
        return {};
    const ContentFolder folder = Specs::get().contentFolders.value("maps", {"maps", "maps"});
    const QString id6 = Utils::extendTaxon(*id);
    const QString name = id6 + "/" + id6 + "-1.jpg";
    if (QFile::exists(documentsPath(folder.documents + "/" + name)))
        return folder.documents + "/" + name;
    return folder.resource + "/" + name;
}

QList<SoundItem> Data::getSounds(const QString& taxonId) const {
    QList<SoundItem> items;
    const std::optional<QString> id = validTaxonId(taxonId);
    if (!id)
        return items;
    const Specs& specs = Specs::get();
    const ContentFolder folder = specs.contentFolders.value("sounds", {"sounds", "sounds"});
    const QString id6 = Utils::extendTaxon(*id);
    const std::optional<QJsonDocument> index = readResourceIndex(folder, id6);
    if (!index)
        return items;

    const QString prefix = specs.isSet("audioFilePrefix") ? specs.text("audioFilePrefix") : QString();
    static const QRegularExpression digit("\\d");
    for (const QJsonValue& v : index->array()) {
        const QJsonObject entry = v.toObject();
        const QString sound = entry.value("sound").toString();
        const qsizetype first = sound.indexOf(digit);
        const qsizetype mp3 = sound.lastIndexOf("mp3");
        if (first < 0 || mp3 < first)
            continue;
        const QString name = prefix + sound.mid(first, mp3 + 3 - first);
        if (!isSafeFileName(name))
            continue;
        SoundItem item;
        const QString title = entry.value("title").toString();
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
        return nearbyTaxa_;
    return regionAbundance(region).ids;
}

std::optional<QVariantList> Data::getAbundanceData(const QString& taxonId, const QString& region) const {
    const std::optional<QString> id = validTaxonId(taxonId);
    if (!id)
        return std::nullopt;
    if (region != "nearby" && !locationNames_.contains(region))
        return std::nullopt;
    const QHash<QString, QJsonArray>& byTaxon = regionAbundance(region).byTaxon;
    auto it = byTaxon.constFind(*id);
    if (it == byTaxon.constEnd())
        return std::nullopt;
    return it.value().toVariantList();
}

std::optional<bool> Data::inLifeList(const QString& comName) const {
    auto it = lifeList_.constFind(comName);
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
    const QStringList ids =
        request.location == "noloc" ? QStringList() : getTaxonsInLocation(request.location);
    if (search_ && SpeciesSearch::handles(request.searchText))
        return search_->query(request, ids);
    QList<SpeciesListRow> out;
    for (const platform::Database::Row& r : run(SpeciesQueries::speciesList(request, ids)))
        out.append({r.value(0).toString(), r.value(1).toLongLong()});
    return out;
}

QList<GroupCount> Data::queryGroups(const QString& location, const QString& sortType) const {
    const QStringList ids = location == "noloc" ? QStringList() : getTaxonsInLocation(location);
    QList<GroupCount> out;
    for (const platform::Database::Row& r : run(SpeciesQueries::groups(location, ids, sortType)))
        out.append({r.value(0).toString(), r.value(1).toInt()});
    return out;
}

DescriptionPageRef Data::getDescriptionPage(const QString& taxonId) const {
    const std::optional<QString> id = validTaxonId(taxonId);
    const std::optional<QString> text = id ? texts_.text(*id) : std::nullopt;
    if (!text)
        return {"description_default.html", defaultPageDir_};
    DescriptionPageRef page{"description-" + language_ + "-" + *id + ".html",
                            platform::device().temporaryDir()};
    if (!QFile::exists(page.path())) {
        const QString html = CreateDescription::generate(
            text.value(), glossary_, Specs::get().text("colorSchemeHex"), glossaryLinkBase());
        QDir().mkpath(page.baseDir);
        if (!Utils::writeFileAtomic(page.path(), html.toUtf8()))
            qWarning() << "description page not written:" << page.path();
    }
    return page;
}

QString Data::apiUrl(const QString& path) {
    QString base = platform::device().setting("apiServer");
    while (base.endsWith('/'))
        base.chop(1);
    QString rest = path;
    while (rest.startsWith('/'))
        rest.remove(0, 1);
    return base + "/" + rest;
}

QString Data::coordinateText(double degrees) {
    // QString::number always writes the C locale's "." whatever the device's language.
    return QString::number(degrees, 'g', QLocale::FloatingPointShortest);
}

void Data::startLocationUpdates() {
    attachLocationListener();
    platform::clock().cancel(rearmTimer_);
    rearmTimer_ = platform::clock().every(kLocationRearmMs, [this] { attachLocationListener(); });
    globals::locationFetchTimer() = rearmTimer_;
}

void Data::attachLocationListener() {
    if (locationListener_ && platform::location().hasListener(locationListener_))
        return;
    locationListener_ =
        platform::location().addListener([this](const platform::LocationEvent& e) { onLocationEvent(e); });
}

void Data::detachLocationListener() {
    if (locationListener_)
        platform::location().removeListener(locationListener_);
    locationListener_ = 0;
}

void Data::onLocationEvent(const platform::LocationEvent& e) {
    if (nearbyRequested_)
        return;
    nearbyRequested_ = true;
    if (!e.hasPosition) {
        // Without a position the flag is cleared again, so a later fix still sends the
        // request. On Android the permission request comes at most once per re-arm.
        nearbyRequested_ = false;
        if (platform::device().isAndroid()) {
            globals::checkLocationAccess();
            detachLocationListener();
        } else if (!e.errorCode.isEmpty()) {
            detachLocationListener();
            platform::native().showAlert(
                "Location Error",
                "Location permission missing. This field guide allows you to discover birds that are "
                "nearby your location. For this feature to function appropriately, please open the app "
                "page in your device settings menu and allow the app to access your location. Go to "
                "Settings > Privacy > Location Services",
                {"OK"});
        }
        return;
    }
    if (auto& slot = globals::locationFetchTimer()) {
        platform::clock().cancel(*slot);
        slot.reset();
    }
    platform::clock().cancel(rearmTimer_);
    rearmTimer_ = 0;
    sendNearbyRequest(e.latitude, e.longitude);
}

void Data::sendNearbyRequest(double latitude, double longitude) {
    platform::Http::Request r;
    r.url = QUrl(apiUrl(Specs::get().text("nearbyURL") + "/nearby?lat=" + coordinateText(latitude) +
                        "&lng=" + coordinateText(longitude) + "&dist=50&weeks=4"));
    r.headers = Specs::get().getHeaders;
    r.timeoutMs = kRequestTimeoutMs;
    nearbyRequest_ =
        platform::http().request(r, [this](const platform::Http::Response& resp) { onNearbyAnswer(resp); });
}

void Data::onNearbyAnswer(const platform::Http::Response& r) {
    if (r.isError || r.status == 204)
        return;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonValue nearby = doc.object().value("nearby");
    if (!nearby.isArray())
        return;
    setNearbyRecords(nearby.toArray().toVariantList());
}

void Data::setNearbyRecords(const QVariantList& records) {
    // Each answer's abundance replaces the last one's; its ids join nearbyTaxa.
    RegionAbundance& nearby = abundanceByRegion_["nearby"];
    nearby = RegionAbundance{};
    for (const QVariant& v : records) {
        const QVariantMap rec = v.toMap();
        // Only whole numbers >= 0 become ids: they reach the species queries.
        if (auto id = jsonTaxonId(QJsonValue::fromVariant(rec.value(keyTaxonId_)))) {
            nearbyTaxa_ << *id;
            nearby.byTaxon.insert(*id, QJsonArray::fromVariantList(rec.value(keyYearAbundance_).toList()));
        }
    }
}

void Data::getSightings(const SightingsQuery& query, std::function<void(const QVariantList&)> callback,
                        bool) {
    const int id = nextSightings_++;
    PendingSightings& pending = sightings_[id];
    pending.callback = std::move(callback);
    pending.timer = platform::clock().every(kSightingsPollMs, [this, id] {
        auto it = sightings_.find(id);
        if (it == sightings_.end() || !it->second.list)
            return;
        const QVariantList list = *it->second.list;
        auto cb = std::move(it->second.callback);
        finishSightings(id, false);
        if (cb)
            cb(list);
    });
    const std::optional<QString> taxon = validTaxonId(query.taxonid);
    if (!taxon) {
        finishSightings(id, true); // an id that is no whole number never reaches an address
        return;
    }
    const Specs& specs = Specs::get();
    platform::Http::Request r;
    r.url = QUrl(apiUrl(specs.text("speciesTypeKey") + "/sightings?" + specs.text("termTaxonId") + "=" +
                        *taxon + "&lat=" + coordinateText(query.latitude) +
                        "&lng=" + coordinateText(query.longitude) + "&dist=50&weeks=4"));
    r.headers = specs.getHeaders;
    r.timeoutMs = kRequestTimeoutMs;
    pending.request = platform::http().request(r, [this, id](const platform::Http::Response& resp) {
        auto it = sightings_.find(id);
        if (it == sightings_.end())
            return;
        if (resp.isError || (resp.status != 200 && resp.status != 400)) {
            finishSightings(id, true);
            return;
        }
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(resp.body, &err);
        // Only a list is a sightings answer, whatever the status.
        if (err.error != QJsonParseError::NoError || !doc.isArray()) {
            finishSightings(id, true);
            return;
        }
        it->second.list = doc.array().toVariantList();
    });
}

void Data::finishSightings(int id, bool failed) {
    auto it = sightings_.find(id);
    if (it == sightings_.end())
        return;
    platform::clock().cancel(it->second.timer);
    sightings_.erase(it);
    if (failed)
        platform::native().showAlert("Network Error", "Could not gather sightings.", {"OK"});
}
