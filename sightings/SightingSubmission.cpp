#include "sightings/SightingSubmission.h"
#include "core/Specs.h"
#include "platform/runtime/Device.h"
#include "sightings/PartnerAccount.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

constexpr int kPostTimeoutMs = 60000;

} // namespace

// The table is static, so the pointer stays valid for the whole run and callers may keep it.
const SightingEdition* sightingEdition() {
    static const QMap<QString, SightingEdition> table = {
        {"quillfern", {"Quillfern", true, true, true}},
        {"ambrine", {"Ambrine", false, false, false}},
    };
    auto it = table.find(Specs::get().app);
    return it == table.end() ? nullptr : &*it;
}

QString SightingSubmission::photoFile(int slot) {
    return platform::device().documentsDir() + QString("/selectedPhoto%1.jpg").arg(slot);
}

// done can run before start returns, for instance when a photo file cannot be read.
void SightingSubmission::start(const SightingReport& report, std::function<void(const Result&)> done) {
    report_ = report;
    done_ = std::move(done);
    photoPosts_.clear();
    sightingPost_.cancel();
    passwordRead_.cancel();
    photoIds_ = QJsonArray();
    needed_ = int(report.photoSlots.size());
    running_ = true;
    failed_ = false;
    // Every file is read before anything is sent: a missing photo fails the attempt whole.
    QList<QByteArray> photos;
    for (int slot : report.photoSlots) {
        QFile f(photoFile(slot));
        // An empty file counts as missing.
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
            fail(Outcome::PhotoFailed);
            return;
        }
        photos << f.readAll();
    }
    // Without photos no answer would ever arrive to trigger the sighting post, so it is sent from
    // here.
    if (photos.isEmpty()) {
        sendSighting();
        return;
    }
    for (const QByteArray& photo : photos) {
        platform::Http::Request r;
        r.method = "POST";
        r.url = PartnerAccount::apiUrl("/taxa/sightings/photos/add");
        r.headers = PartnerAccount::jsonHeaders();
        r.timeoutMs = kPostTimeoutMs;
        // Base64 turns every 3 bytes into 4 characters, so a 3 MB photo makes a body of about 4
        // MB.
        r.body = QJsonDocument(QJsonObject{{"photo", QString::fromLatin1(photo.toBase64())}})
                     .toJson(QJsonDocument::Compact);
        photoPosts_.push_back(
            platform::http().request(r, [this](const platform::Http::Response& a) { photoAnswered(a); }));
    }
}

void SightingSubmission::photoAnswered(const platform::Http::Response& r) {
    // Answers that arrive after a failure stop here, so they can neither report a second time nor
    // complete the count.
    if (failed_ || !running_)
        return;
    if (r.isError || (r.status != 200 && r.status != 204)) {
        fail(Outcome::PhotoFailed);
        return;
    }
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    if (!body.contains("photo_id") || body.value("photo_id").isNull()) {
        fail(Outcome::PhotoFailed);
        return;
    }
    photoIds_.append(body.value("photo_id"));
    // Answers may come in any order; only the count matters. With three photos the third accepted
    // id sends the sighting, whichever photo it belongs to.
    if (photoIds_.size() == needed_)
        sendSighting();
}

QByteArray SightingSubmission::sightingBody(const SightingReport& report, const QJsonArray& photoIds) {
    const SightingEdition* e = sightingEdition();
    // toLongLong gives 0 for an id that is not a whole number. The photo ids go into both the
    // taxon and the body.
    QJsonObject taxon{{"taxon_id", report.taxonId.toLongLong()},
                      {"quantity", 1},
                      {"taxon_comments", report.notes},
                      {"photos", photoIds}};
    // Fields the edition does not use are left out altogether, not sent empty.
    if (e && e->containsFloralHost)
        taxon.insert("floral_host", report.floralHost);
    QJsonObject body{{"datetime", report.when.toString("yyyyMMddHHmmss")},
                     {"lat", report.latitude},
                     {"lng", report.longitude},
                     {"location_name", report.locationName},
                     {"protocol", e ? e->submitProtocol : QString()},
                     {"taxa", QJsonArray{taxon}},
                     {"quantity", 1},
                     {"photos", photoIds}};
    // Validation never lets "Select" through; the check stays so that it can never be sent.
    if (e && e->containsLocationAccuracy && report.accuracy != QLatin1String("Select"))
        body.insert("location_accuracy", report.accuracy);
    if (e && e->containsProjectID) {
        const auto& ids = Specs::get().projectIDs;
        // A project that is not in the edition's map adds no project_id, and the sighting is still
        // sent.
        if (auto it = ids.find(report.project); it != ids.end())
            body.insert("project_id", it.value());
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void SightingSubmission::sendSighting() {
    const QString user = PartnerAccount::userName();
    if (!PartnerAccount::isSignedIn()) {
        fail(Outcome::SightingFailed);
        return;
    }
    // The password arrives in a callback, so the sign-in state is tested again there before
    // anything is sent.
    passwordRead_ = PartnerAccount::readPassword([this, user](bool found, const QString& password) {
        // Signed out meanwhile, or the store lost the password: nothing is sent.
        if (!found || !PartnerAccount::isSignedIn()) {
            fail(Outcome::SightingFailed);
            return;
        }
        const auto names = PartnerAccount::credentialHeaders();
        platform::Http::Request r;
        r.method = "POST";
        r.url = PartnerAccount::apiUrl("/taxa/sightings/add");
        r.headers = PartnerAccount::jsonHeaders();
        r.headers.insert(names.unameKey, user);
        r.headers.insert(names.pwordKey, password);
        r.timeoutMs = kPostTimeoutMs;
        // The request carries the user's credentials in its headers, and a redirect could pass
        // them on to another address. A redirect answer such as 302 is therefore not followed and
        // counts as a failure.
        r.followRedirects = false;
        r.body = sightingBody(report_, photoIds_);
        sightingPost_ = platform::http().request(r, [this](const platform::Http::Response& a) {
            if (a.isError || (a.status != 200 && a.status != 204)) {
                fail(Outcome::SightingFailed);
                return;
            }
            Result res;
            res.outcome = Outcome::Success;
            const QUrl url(QJsonDocument::fromJson(a.body).object().value("url").toString());
            // Only a secure page opens in the app.
            if (url.isValid() && url.scheme() == QLatin1String("https"))
                res.url = url.toString();
            // The photos are deleted only once the server has accepted the sighting, so after a
            // failure the same files can be sent again.
            for (int slot : report_.photoSlots)
                QFile::remove(photoFile(slot));
            finish(res);
        });
    });
}

void SightingSubmission::fail(Outcome outcome) {
    // Keeps the report to one per attempt when several requests fail; start clears the flag for
    // the next.
    if (failed_)
        return;
    failed_ = true;
    // The other photo posts of the attempt are dropped: they can no longer change anything.
    Result r;
    r.outcome = outcome;
    finish(r);
}

void SightingSubmission::finish(const Result& r) {
    // Cleared before the callback, so the caller already sees the attempt as over and can start
    // another from inside it.
    running_ = false;
    // The callback runs from a copy, because a call to start inside it replaces done_ and would
    // destroy the function while it runs.
    if (auto fn = done_)
        fn(r);
}
