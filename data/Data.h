#pragma once
// The species data store of one content language: it answers queries on the species list
// in memory, the SQLite index SPECIES, regions and seasonal abundance, media look-ups
// (documents before resources), the life list, the glossary and the description pages.
// The nearby species (NearbySpecies) and the sightings requests (SightingsRequests) are its
// parts, reached through the methods below.
//
// Taxon ids cross this interface as QString holding a decimal integer; an id that is not
// a valid integer is treated like one the list does not hold. Lists and maps returned by
// const reference are the store's own: read them, never change them.
#include "app/Specs.h"
#include "data/ApiRequests.h"
#include "data/DescriptionTexts.h"
#include "data/NearbySpecies.h"
#include "data/SightingsRequests.h"
#include "data/SpeciesQueries.h"
#include "data/SpeciesRecords.h"
#include "data/SpeciesSearch.h"
#include "platform/Database.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// One region of the locations file.
struct LocationRecord {
    QString name;
    double latitude = 0;
    double longitude = 0;
    QString description;         // shown by the region chooser
    bool hasDescription = false; // the file gave one
};

// One image of a species' gallery.
struct ImageItem {
    QString path;         // illustrations: id6/file.jpg; photos: photos_qf/id6/file.jpg
    QString variantLabel; // short label of the variant named in the file name, or empty
    QString title;        // caption, empty when the index has none
    QString url;          // download address, always https
};

// One recording of a species.
struct SoundItem {
    QString title;
    std::optional<QString> subssp; // the subspecies named in the title, if any
    QString soundFile;             // relative path: sounds/id6/name or sounds_qf/id6/name
    QString author;                // the recordist
};

// A generated page: the file name and the directory it lies in.
struct DescriptionPageRef {
    QString fileName;
    QString baseDir;
    QString path() const { return baseDir + "/" + fileName; }
};

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Data {
public:
    // --- Construction
    // Builds the store. fileName is the species list; it is looked up in the documents
    // directory first, then in the resource directory. Throws DataError when neither the
    // species list nor the description texts decode. Location listening starts here.
    static std::shared_ptr<Data> create(const QString& fileName, const QString& language);
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    QString language() const { return language_; }

    // --- Names and groups. Absent (nullopt) for an id the list does not hold.
    const QStringList& getTaxonList() const { return species_.taxonList(); }
    int getNumSpecies() const { return int(species_.taxonList().size()); }
    std::optional<QString> getComName(const QString& taxonId) const;
    std::optional<QString> getSciName(const QString& taxonId) const;
    std::optional<QString> getGroup(const QString& taxonId) const;
    // thumbnailFolder/id6/file ("thumbnails_qf/000042/42-1.jpg"), the same in both
    // directories; absent when the record's thumbnail text holds no such file name.
    std::optional<QString> getThumbnail(const QString& taxonId) const;
    std::optional<QStringList> getStatesData(const QString& taxonId) const;

    // --- Smart search: the record's variant list (each a QVariantMap), absent for an unknown
    // id; the first variant's "pattern1".."pattern5" values (empty map without variants).
    std::optional<QVariantList> getPlumages(const QString& taxonId) const;
    QVariantMap getPatterns(const QString& taxonId) const;

    // --- Media. Each call reads the directories again, so files added during a run are found.
    // kind is "illustrations" or "photos"; the list is sorted by path, bytewise.
    QList<ImageItem> getIllustrationsAndTitles(const QString& taxonId, const QString& kind) const;
    // maps/id6/id6-1.jpg when the documents directory has it, else maps_qf/id6/id6-1.jpg.
    QString getRangeMap(const QString& taxonId) const;
    QList<SoundItem> getSounds(const QString& taxonId) const;
    // tutorial_qf/slide1.png ... from the resource directory.
    QStringList getTutorialImages() const;
    QString getStoreLink() const;

    // --- Regions. region is a name of the locations file or "nearby".
    const QStringList& getLocations() const { return locationNames_; }
    const QList<LocationRecord>& getLocationsData() const { return locationData_; }
    const QList<LocationRecord>& getMapData() const { return locationData_; }
    // The region's taxon ids in its abundance file's order; empty for an unknown region.
    // "nearby" is empty until the nearby answer has been read (ask again after it), and then
    // holds each id of the answer once, in the order of its first record.
    QStringList getTaxonsInLocation(const QString& region) const;
    // The 48 quarter-month values (0..10) as stored in the file; absent when the region does
    // not list the species or is unknown.
    std::optional<QVariantList> getAbundanceData(const QString& taxonId, const QString& region) const;
    // One of those values as its readers take it: a number from 0 to 10 (beyond them the
    // nearer end; what is not a number counts 0). The values are stored as they came.
    static double abundanceValue(const QVariant& value);

    // --- Nearby species (NearbySpecies): the location listener, its re-arm timer and the one
    // nearby request, whose answer fills the region "nearby".
    void startLocationUpdates() { nearby_->startLocationUpdates(); }
    void setNearbyRecords(const QVariantList& records) { nearby_->setRecords(records); }
    bool nearbyRequested() const { return nearby_->requested(); }
    bool isListeningForLocation() const { return nearby_->isListening(); }

    // --- Sightings requests (SightingsRequests): sends the request and returns at once; a
    // 100 ms timer hands the decoded list to the callback once it is in. An answer that fails,
    // has a status other than 200 or 400, or is not a JSON list shows "Network Error" and
    // never calls back. The range tab's third argument changes nothing.
    void getSightings(const SightingsQuery& query, SightingsRequests::Callback callback, bool = false) {
        sightings_.get(query, std::move(callback));
    }
    int pendingSightings() const { return sightings_.pending(); }

    // --- The life list: common name -> seen. Changes only through changeWhetherSpeciesSeen.
    const QMap<QString, bool>& getLifeList() const { return lifeList_; }
    std::optional<bool> inLifeList(const QString& comName) const;
    // Flips the name's flag (an unknown name becomes true) and writes list.json whole; a
    // failed write keeps the flag and the old file, and alerts the user. The tag is ignored.
    void changeWhetherSpeciesSeen(const QString& comName, const QVariant& tag = {});

    // --- Queries of the species index (table SPECIES); empty when the index is unusable.
    // The species list: taxon and group ids in display order.
    QList<SpeciesListRow> querySpeciesList(const SpeciesListRequest& request) const;
    // The groups of a region ("noloc" for all) with their species counts.
    QList<GroupCount> queryGroups(const QString& location, const QString& sortType) const;

    // --- Glossary and pages. Term -> definition HTML, each term as written and lower-cased.
    const QMap<QString, QString>& getGlossaryTerms() const { return glossary_; }
    // The page of one species: description-<lang>-<id>.html in the app's temporary folder,
    // built on first request; description_default.html in the documents directory (in the
    // temporary one when the documents folder took no file) for a species without a text.
    DescriptionPageRef getDescriptionPage(const QString& taxonId) const;

    // --- Constants and helpers
    static constexpr int kLocationRearmMs = NearbySpecies::kRearmMs;
    static constexpr int kSightingsPollMs = SightingsRequests::kPollMs;
    static constexpr int kRequestTimeoutMs = ApiRequests::kTimeoutMs;
    static QString apiUrl(const QString& path) { return ApiRequests::url(path); }
    static QString coordinateText(double degrees) { return ApiRequests::coordinateText(degrees); }
    // The index file in the documents directory: "species" + language + ".sql".
    static QString indexFileName(const QString& language) { return "species" + language + ".sql"; }
    // The canonical decimal text of a taxon id, or nullopt when it is not a whole number >= 0.
    static std::optional<QString> validTaxonId(const QString& taxonId);
    // Abundance files serve regions whose keys are equal: the file name cut before its first
    // digit (and the dashes just before it), or without ".json" when it has no digit; the
    // region name folded, blanks as "-", brackets removed.
    static QString abundanceFileKey(const QString& fileName);
    static QString regionKey(const QString& regionName);

private:
    Data() = default;
    void readSpeciesList(const QString& fileName);
    void openIndex();
    void loadSearch();
    void readTexts();
    void readRegions();
    void readLifeList();
    void readGlossary();
    std::optional<QString> text(const QString& taxonId, SpeciesRecords::Text field) const;
    std::optional<QJsonObject> record(const QString& taxonId) const;
    bool writeLifeList() const;

    // Runs a statement on the index; no rows when it cannot run.
    platform::Database::Rows run(const BoundStatement& statement) const;

    QString language_;
    platform::Database index_;
    // The species list's search in memory, read from the index whenever it is opened or
    // built; null when the index holds values it cannot answer for (SQL answers then).
    std::unique_ptr<SpeciesSearch> search_;
    // Key names of the species list, from the edition sheet.
    QString keyTaxonId_, keyComName_, keySciName_, keyCodes_, keyGroupId_, keyOrder_, keyThumbnails_,
        keyVariants_, keyYearAbundance_;
    SpeciesRecords species_;
    DescriptionTexts texts_;
    QString defaultPage_;
    QString defaultPageDir_; // the documents folder, or the temporary one when it took no file
    QStringList locationNames_;
    QList<LocationRecord> locationData_;
    // A region's abundance file, read on the region's first use and kept as decoded (a
    // variant tree of every file would cost several times the memory and most of the
    // start-up time of a large edition): the valid ids in file order, and each one's
    // YearAbundance.
    struct RegionAbundance {
        QStringList ids;
        QHash<QString, QJsonArray> byTaxon;
    };
    const RegionAbundance& regionAbundance(const QString& region) const;
    QMap<QString, QStringList> abundanceFiles_; // region -> its files, the winning one first
    mutable QMap<QString, RegionAbundance> abundanceByRegion_;
    QMap<QString, bool> lifeList_;
    bool lifeListUnsaved_ = false; // the last write of list.json failed
    QMap<QString, QString> glossary_;

    std::unique_ptr<NearbySpecies> nearby_;
    SightingsRequests sightings_;
};

using DataPtr = std::shared_ptr<Data>;
