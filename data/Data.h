#pragma once
// The species data store of one content language: the species list in memory, the SQLite
// index SPECIES, regions and seasonal abundance, media look-ups (documents before
// resources), the life list, the glossary and the description pages.
//
// Taxon ids cross this interface as QString holding a decimal integer; an id that is not
// a valid integer is treated like one the list does not hold. Lists and maps returned by
// const reference are the store's own: read them, never change them.
#include "app/Specs.h"
#include "data/DescriptionTexts.h"
#include "data/SpeciesQueries.h"
#include "data/SpeciesRecords.h"
#include "data/SpeciesSearch.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Http.h"
#include "platform/Location.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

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

struct SightingsQuery {
    QString taxonid;
    double latitude = 0;
    double longitude = 0;
};

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Data {
public:
    // Builds the store. fileName is the species list; it is looked up in the documents
    // directory first, then in the resource directory. Throws DataError when neither the
    // species list nor the description texts decode.
    static std::shared_ptr<Data> create(const QString& fileName, const QString& language);
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    QString language() const { return language_; }

    // Names and groups. Absent (nullopt) for an id the list does not hold.
    const QStringList& getTaxonList() const { return species_.taxonList(); }
    int getNumSpecies() const { return int(species_.taxonList().size()); }
    std::optional<QString> getComName(const QString& taxonId) const;
    std::optional<QString> getSciName(const QString& taxonId) const;
    std::optional<QString> getGroup(const QString& taxonId) const;
    // thumbnailFolder/id6/file ("thumbnails_qf/000042/42-1.jpg"), the same in both
    // directories; absent when the record's thumbnail text holds no such file name.
    std::optional<QString> getThumbnail(const QString& taxonId) const;
    std::optional<QStringList> getStatesData(const QString& taxonId) const;

    // Smart search: the record's variant list (each a QVariantMap), absent for an unknown
    // id; the first variant's "pattern1".."pattern5" values (empty map without variants).
    std::optional<QVariantList> getPlumages(const QString& taxonId) const;
    QVariantMap getPatterns(const QString& taxonId) const;

    // Media. Each call reads the directories again, so files added during a run are found.
    // kind is "illustrations" or "photos"; the list is sorted by path, bytewise.
    QList<ImageItem> getIllustrationsAndTitles(const QString& taxonId, const QString& kind) const;
    // maps/id6/id6-1.jpg when the documents directory has it, else maps_qf/id6/id6-1.jpg.
    QString getRangeMap(const QString& taxonId) const;
    QList<SoundItem> getSounds(const QString& taxonId) const;
    // tutorial_qf/slide1.png ... from the resource directory.
    QStringList getTutorialImages() const;
    QString getStoreLink() const;

    // Regions. region is a name of the locations file or "nearby".
    const QStringList& getLocations() const { return locationNames_; }
    const QList<LocationRecord>& getLocationsData() const { return locationData_; }
    const QList<LocationRecord>& getMapData() const { return locationData_; }
    // The region's taxon ids in its abundance file's order; empty for an unknown region.
    // "nearby" is empty until the nearby answer arrives (ask again after it).
    QStringList getTaxonsInLocation(const QString& region) const;
    // The 48 quarter-month values (0..10) as stored in the file; absent when the region does
    // not list the species or is unknown.
    std::optional<QVariantList> getAbundanceData(const QString& taxonId, const QString& region) const;

    // The life list: common name -> seen. Changes only through changeWhetherSpeciesSeen.
    const QMap<QString, bool>& getLifeList() const { return lifeList_; }
    std::optional<bool> inLifeList(const QString& comName) const;
    // Flips the name's flag (an unknown name becomes true) and writes list.json whole; a
    // failed write keeps the flag and the old file, and alerts the user. The tag is ignored.
    void changeWhetherSpeciesSeen(const QString& comName, const QVariant& tag = {});

    // Queries of the species index (table SPECIES); empty when the index is unusable.
    // The species list: taxon and group ids in display order.
    QList<SpeciesListRow> querySpeciesList(const SpeciesListRequest& request) const;
    // The same list as numbers, without a string per species.
    std::vector<SpeciesListEntry> querySpeciesEntries(const SpeciesListRequest& request) const;
    // The groups of a region ("noloc" for all) with their species counts.
    QList<GroupCount> queryGroups(const QString& location, const QString& sortType) const;

    // Term -> definition HTML, each term as written and lower-cased.
    const QMap<QString, QString>& getGlossaryTerms() const { return glossary_; }

    // The page of one species: description-<lang>-<id>.html in the app's temporary folder,
    // built on first request; description_default.html in the documents directory (in the
    // temporary one when the documents folder took no file) for a species without a text.
    DescriptionPageRef getDescriptionPage(const QString& taxonId) const;

    // Device location and server requests. Construction attaches a location listener and a
    // 60 s timer that attaches it again (its handle in globals::locationFetchTimer). The first
    // event with a position stops that timer and sends the one nearby request of the object;
    // its answer's `nearby` list goes into setNearbyRecords(), which fills the region "nearby"
    // (records whose taxon id is not a whole number >= 0 are dropped).
    void startLocationUpdates();
    void setNearbyRecords(const QVariantList& records);
    bool nearbyRequested() const { return nearbyRequested_; }
    bool isListeningForLocation() const { return locationListener_ != 0; }
    // Sends the sightings request and returns at once; a 100 ms timer hands the decoded list
    // to the callback once it is in. An answer that fails, has a status other than 200 or
    // 400, or is not a JSON list shows "Network Error" and never calls back.
    void getSightings(const SightingsQuery& query, std::function<void(const QVariantList&)> callback,
                      bool unused = false);
    int pendingSightings() const { return int(sightings_.size()); }

    static constexpr int kLocationRearmMs = 60000;
    static constexpr int kSightingsPollMs = 100;
    static constexpr int kRequestTimeoutMs = 30000;
    // The address of a request to the API server: the base, one "/", then the path.
    static QString apiUrl(const QString& path);
    // A coordinate as it goes into an address: shortest exact form, "." as decimal mark.
    static QString coordinateText(double degrees);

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
    // indexFile: the index's file, or empty for an index in memory.
    void loadSearch(const QString& indexFile);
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
    // YearAbundance. "nearby" is filled by the nearby answer.
    struct RegionAbundance {
        QStringList ids;
        QHash<QString, QJsonArray> byTaxon;
    };
    const RegionAbundance& regionAbundance(const QString& region) const;
    // Thread-safe: reads files only. Without values, only the ids.
    static RegionAbundance readRegionAbundance(const QStringList& files, const QString& keyTaxonId,
                                               const QString& keyYearAbundance, bool withValues);
    void prepareRegionIds();
    QMap<QString, QStringList> abundanceFiles_; // region -> its files, the winning one first
    mutable QMap<QString, RegionAbundance> abundanceByRegion_;
    // Regions' ids read ahead, until the region's abundance is read in full.
    mutable QMap<QString, QStringList> preparedRegionIds_;
    platform::Handle regionIdsJob_;
    QStringList nearbyTaxa_;
    QMap<QString, bool> lifeList_;
    bool lifeListUnsaved_ = false; // the last write of list.json failed
    QMap<QString, QString> glossary_;

    void attachLocationListener();
    void detachLocationListener();
    void onLocationEvent(const platform::LocationEvent& e);
    void sendNearbyRequest(double latitude, double longitude);
    void onNearbyAnswer(const platform::Http::Response& r);
    void finishSightings(int id, bool failed);
    bool nearbyRequested_ = false;
    int locationListener_ = 0;
    platform::Clock::Handle rearmTimer_ = 0;
    platform::Handle nearbyRequest_;
    struct PendingSightings {
        platform::Handle request;
        platform::Clock::Handle timer = 0;
        std::optional<QVariantList> list;
        std::function<void(const QVariantList&)> callback;
    };
    std::map<int, PendingSightings> sightings_;
    int nextSightings_ = 1;
};

using DataPtr = std::shared_ptr<Data>;
