/*
 * Takes one submission through its photo post and its sighting post, and aborts if it reports no
 * result or a page address that is not https. Files, credentials and fakes must be in place before
 * the submission starts.
 */
#include "Submission.h"
#include "FuzzSupport.h"

#include "core/Utils.h"
#include "platform/runtime/Platform_fake.h"
#include "sightings/SightingSubmission.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void submitSighting(const QByteArray& photoAnswer, const QByteArray& sightingAnswer) {
    start();
    writeDocument("selectedPhoto1.jpg", "jpeg");
    Utils::writeFileAtomic(Utils::credentialsFile(), "fuzzer");
    platform::testing::fakeCredentialStore().secrets[Utils::credentialAccount()] = "pw";

    SightingReport report;
    report.when = QDateTime(QDate(2026, 5, 1), QTime(9, 30));
    report.latitude = 44.9;
    report.longitude = -72.4;
    report.taxonId = "42";
    report.photoSlots = {1};
    SightingSubmission submission;
    bool done = false;
    submission.start(report, [&](const SightingSubmission::Result& r) {
        done = true;
        if (!r.url.isEmpty() && !r.url.startsWith("https:")) {
            fprintf(stderr, "the sighting page %s is not https\n", qPrintable(r.url));
            abort();
        }
    });
    // The steps follow the submission's own order. If no sighting post waits, answer() just
    // returns false, and the done test below decides whether the submission ended properly.
    answer("/taxa/sightings/photos/add", 200, photoAnswer);
    step(); // the password read
    answer("/taxa/sightings/add", 200, sightingAnswer);
    if (!done) {
        fprintf(stderr, "the submission never ended\n");
        abort();
    }
    forget();
}

} // namespace fuzz
