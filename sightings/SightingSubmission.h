#pragma once
// Sends one sighting to the API server: every photo is posted on its own (all at once) and
// answered with a photo id; once every photo has its id, the sighting is posted with those
// ids and the partner user's credentials. An attempt fails at most once; answers after that
// are dropped and no sighting post follows. Every request gives up after 60 s.
#include "platform/services/CredentialStore.h"
#include "platform/services/Http.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct SightingReport {
    QDateTime when;
    double latitude = 0, longitude = 0;
    QString locationName;
    QString taxonId;
    QString notes;
    QString floralHost;
    QString accuracy;
    QString project;
    QList<int> photoSlots; // filled photo photoSlots, 1 to 3
};

// The edition's row of the sighting form's table.
struct SightingEdition {
    QString submitProtocol;
    bool containsLocationAccuracy = false;
    bool containsFloralHost = false;
    bool containsProjectID = false;
};
// Null for an edition without a sighting form.
const SightingEdition* sightingEdition();

class SightingSubmission {
public:
    enum class Outcome { Success, PhotoFailed, SightingFailed };
    struct Result {
        Outcome outcome = Outcome::SightingFailed;
        // The page of the new sighting (success with an https address only).
        QString url;
    };

    // Photo files are "selectedPhoto" + slot + ".jpg" in the documents directory.
    void start(const SightingReport& report, std::function<void(const Result&)> done);
    bool isRunning() const { return running_; }
    // The ids received so far in this attempt, in the order their answers arrived.
    const QJsonArray& photoIds() const { return photoIds_; }

    // The sighting post's body.
    static QByteArray sightingBody(const SightingReport& report, const QJsonArray& photoIds);
    static QString photoFile(int slot);

private:
    void photoAnswered(const platform::Http::Response& r);
    void sendSighting();
    void fail(Outcome outcome);
    void finish(const Result& r);

    SightingReport report_;
    std::function<void(const Result&)> done_;
    std::vector<platform::Handle> photoPosts_;
    platform::Handle sightingPost_;
    platform::CredentialHandle passwordRead_;
    QJsonArray photoIds_;
    int needed_ = 0;
    bool running_ = false;
    bool failed_ = false;
};
