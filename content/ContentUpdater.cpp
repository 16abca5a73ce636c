/*
 * Finds out whether newer content exists and, on request, downloads and installs it. A check asks
 * for each pack, drops a download at its first event and lets decide() set the update flag once
 * all answers are in. A run takes an archive through download, unzip into a staging folder, an
 * index request where the pack has one, and a queued background job that moves it in. Callbacks
 * report through status_, live_ and a few counters, which monitorTick polls to notice the end. The
 * run number passed along keeps a cancelled run's late failures out of the current run.
 */
#include "content/ContentUpdater.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Utils.h"
#include "content/PackInstall.h"
#include "content/ResourceIndexes.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "platform/runtime/Scene.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using DownloadEvent = platform::Http::DownloadEvent;
using Response = platform::Http::Response;

namespace {

constexpr int kTimeoutMs = 300 * 1000;
constexpr int kMonitorMs = 500;
// No media pack of this guide comes near this: a longer download stops, and an archive that
// unpacks to more is refused unopened.
constexpr qint64 kDefaultMaxPackBytes = 2LL * 1024 * 1024 * 1024;
const char* kWorkFolder = "updateWork";

QString documents(const QString& name = {}) {
    const QString dir = platform::device().documentsDir();
    return name.isEmpty() ? dir : dir + "/" + name;
}

// A setting that is not a number, or is zero or negative, gives the default of 2147483648 bytes:
// "500000000" is used as it is, "2GB" is not. The same limit bounds the download in sendPack and
// the unpacked size in extract.
qint64 maxPackBytes() {
    bool ok = false;
    const qint64 n = platform::device().setting("maxPackBytes").toLongLong(&ok);
    return ok && n > 0 ? n : kDefaultMaxPackBytes;
}

// The stamp of the last successful run wins over the one shipped with the app. When neither can be
// read the stamp is empty, and requests go out with a bare "datetime=".
QString readStamp() {
    if (auto stamp = Utils::readContentStamp(documents("lastUpdateDatetime.txt")))
        return *stamp;
    const QString shipped = platform::device().resourceDir() + "/preloadedDatetime.txt";
    return Utils::readContentStamp(shipped).value_or(QString());
}

// The flag is kept twice, as a shared variable for this process and as a file in the documents
// folder, so a change has to reach both.
void setUpdateAvailable(bool available) {
    platform::vars().set(keys::updateAvailable, available);
    Utils::writeFileAtomic(documents("updateAvailable.txt"), available ? "true" : "false");
}

// Only 200 carries newer content and 204 says there is none; anything else failed.
enum class Outcome { Failed, NothingNewer, Content };

// isError is tested first, so a transfer that breaks after a 200 header still counts as failed.
// Other success codes fail too: a 206 is not taken as content.
Outcome outcomeOf(const Response& r) {
    if (r.isError)
        return Outcome::Failed;
    if (r.status == 204)
        return Outcome::NothingNewer;
    if (r.status == 200)
        return Outcome::Content;
    return Outcome::Failed;
}

QString failureText(const Response& r) {
    return r.isError ? r.errorMessage : QString("status %1").arg(r.status);
}

// A text pack's address already has a query, so the stamp joins it as
// "text?product_id=7&datetime=..."; an archive's has none and becomes "photos.zip?datetime=...".
QUrl packUrl(const QString& zipUrl, const QString& stamp) {
    const QString joiner = zipUrl.contains('?') ? "&" : "?";
    return QUrl(zipUrl + joiner + "datetime=" + QString::fromLatin1(QUrl::toPercentEncoding(stamp)));
}

using State = ContentUpdater::State;

ContentUpdater::Status record(State state, qint64 soFar = 0, qint64 expected = 0) {
    ContentUpdater::Status s;
    s.state = state;
    s.bytesSoFar = soFar;
    s.bytesExpected = expected;
    return s;
}

} // namespace

ContentUpdater::ContentUpdater(std::function<void()> onContentReady, ContentPackTable packs)
    : onContentReady_(std::move(onContentReady)), packs_(std::move(packs)) {
    // A run that ended with the process during a move-in left its journal: that pack is
    // made whole first. Whatever else an earlier launch left behind is of no use.
    QStringList packFolders;
    // Only archives are moved in through a journal, so only their folders go to the recovery.
    for (const ContentPack& pack : packs_.all())
        if (pack.isZip())
            packFolders << pack.folder;
    const QStringList unsettled = PackInstall::recover(documents(), kWorkFolder, packFolders);
    if (unsettled.isEmpty()) {
        Utils::removeFolder(documents(kWorkFolder));
        return;
    }
    const QStringList left = QDir(documents(kWorkFolder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Unsettled work is named by its path relative to the documents folder, such as
    // "updateWork/run3". Those folders stay for another attempt at the next start, and their
    // neighbours go.
    for (const QString& name : left)
        if (!unsettled.contains(QString(kWorkFolder) + "/" + name))
            Utils::removeFolder(documents(QString(kWorkFolder) + "/" + name));
}

// The monitor's callback and the request callbacks capture this, so both are cancelled before the
// members go.
ContentUpdater::~ContentUpdater() {
    *alive_ = false;
    platform::clock().cancel(monitor_);
    live_.clear(); // cancels every request still out
}

// Entries are keyed by pack name plus "Zip" or "Index", such as "photosZip" and "photosIndex". An
// entry that has not been recorded yet gives a default Status.
ContentUpdater::Status ContentUpdater::status(const QString& entry) const {
    auto it = status_.find(entry);
    return it == status_.end() ? Status{} : it->second;
}

QString ContentUpdater::runFolder(int run) const {
    return documents(QString("%1/run%2").arg(kWorkFolder).arg(run));
}

void ContentUpdater::setError(const QString& entry, const Response& r) {
    ContentUpdater::Status s = record(State::Error);
    s.statusCode = r.status;
    s.body = r.body;
    status_[entry] = s;
}

// Work of a cancelled run can still end after the next one began. If run 3 was cancelled and run 4
// is current, a failed unzip of run 3 arrives with run = 3 and is dropped, so it cannot spoil run
// 4.
void ContentUpdater::markFailed(int run, const QString& what) {
    if (run != run_)
        return;
    runFailed_ = true;
    failures_ << what;
}

// Sends one pack's request for a check or a run. The handle in live_ keeps the request going, and
// erasing it cancels it. packHandles_ notes the id under the entry name, so cancelUpdate can reach
// pack requests without touching index requests, unzips or pack jobs.
void ContentUpdater::sendPack(const ContentPack& pack, Mode mode) {
    platform::Http::Request r;
    r.url = packUrl(pack.zipUrl, stamp_);
    r.headers = pack.hasHeaders ? pack.headers : packs_.sharedHeaders();
    r.timeoutMs = kTimeoutMs;
    r.maxBytes = maxPackBytes();
    const quint64 id = nextId_++;
    const int run = run_;
    platform::Handle handle;
    if (pack.isZip()) {
        // A check downloads into its own folder, which decide() can delete without touching a
        // run's archives.
        const QString folder =
            mode == Mode::Check ? documents(QString(kWorkFolder) + "/check") : runFolder(run);
        handle = platform::http().download(r, folder + "/" + pack.outputFile,
                                          [this, pack, mode, run, id](const DownloadEvent& e) {
                                              if (mode == Mode::Check)
                                                  onCheckEvent(pack, id, e);
                                              else
                                                  onRunEvent(pack, run, id, e);
                                          });
    } else {
        handle = platform::http().request(r, [this, pack, mode, run, id](const Response& resp) {
            if (mode == Mode::Check)
                onCheckText(pack, id, resp);
            else
                onRunText(pack, id, resp);
        });
    }
    live_[id] = std::move(handle);
    packHandles_[pack.name + "Zip"] = id;
}

// ---- The check ----

void ContentUpdater::checkUpdate() {
    // The continuation runs before any request is sent, so start-up does not wait for the network.
    if (onContentReady_)
        onContentReady_();
    stamp_ = readStamp();
    const QList<ContentPack> packs = packs_.packSet();
    for (const ContentPack& pack : packs) {
        decisions_[pack.name] = Decision::Pending;
        sendPack(pack, Mode::Check);
    }
}

void ContentUpdater::onCheckEvent(const ContentPack& pack, quint64 id, const DownloadEvent& e) {
    const QString entry = pack.name + "Zip";
    // The check never keeps a download: its first event says all it needs to know.
    live_.erase(id);
    // Before the end of a download the status is enough to decide. A 200 means newer content, and
    // the handle erased above stops the rest of the transfer.
    if (e.phase != DownloadEvent::Phase::Ended) {
        if (settleWithoutContent(pack, entry, e.response))
            return;
        settleCheck(pack, Decision::Newer);
        return;
    }
    if (settleWithoutContent(pack, entry, e.response))
        return;
    // A small archive can be complete at its first event; a check has no use for the file.
    QFile::remove(documents(QString(kWorkFolder) + "/check/" + pack.outputFile));
    settleCheck(pack, Decision::Newer);
}

// Settles a pack whose answer carried no content and returns true. False means a 200, which the
// caller has to handle and settle itself.
bool ContentUpdater::settleWithoutContent(const ContentPack& pack, const QString& entry, const Response& r) {
    switch (outcomeOf(r)) {
    case Outcome::Failed:
        setError(entry, r);
        break;
    case Outcome::NothingNewer:
        status_[entry] = record(State::UpToDate);
        break;
    case Outcome::Content:
        return false;
    }
    // A failed request also counts as up to date, so a check made without a network offers
    // nothing; the error can still be read through status().
    settleCheck(pack, Decision::UpToDate);
    return true;
}

void ContentUpdater::onCheckText(const ContentPack& pack, quint64 id, const Response& r) {
    live_.erase(id);
    const QString entry = pack.name + "Zip";
    if (settleWithoutContent(pack, entry, r))
        return;
    const qint64 size = r.body.size();
    status_[entry] = record(State::Downloaded, size, size);
    // A text arrives whole, so the check can store it at once instead of leaving it for a run. The
    // pack still counts as newer in decide().
    storeTexts(pack, r.body);
    settleCheck(pack, Decision::Newer);
}

void ContentUpdater::settleCheck(const ContentPack& pack, Decision d) {
    auto it = decisions_.find(pack.name);
    // Each pack is settled once per check. A repeated call finds the decision no longer Pending
    // and does not run decide() again.
    if (it == decisions_.end() || it->second != Decision::Pending)
        return;
    it->second = d;
    decide();
}

// Runs after each settled pack but gets past the loop only when none is Pending. One newer pack is
// enough: photos Newer with maps and sounds UpToDate sets the flag to true.
void ContentUpdater::decide() {
    bool newer = false;
    for (const auto& [name, d] : decisions_) {
        if (d == Decision::Pending)
            return;
        newer = newer || d == Decision::Newer;
    }
    setUpdateAvailable(newer);
    Utils::removeFolder(documents(QString(kWorkFolder) + "/check"));
    // rmdir removes only an empty folder, so run folders and unsettled journals inside it survive.
    QDir().rmdir(documents(kWorkFolder));
}

// Texts that fail to arrive or to be stored leave the stored ones in place; they never hold
// a run back or keep an update offered.
void ContentUpdater::storeTexts(const ContentPack& pack, const QByteArray& body) {
    // Without this test an error page sent with status 200 would replace good texts.
    if (!isTextsAnswer(body))
        return;
    QDir().mkpath(QFileInfo(documents(pack.outputFile)).absolutePath());
    Utils::writeFileAtomic(documents(pack.outputFile), body);
}

// ---- The run ----

void ContentUpdater::doUpdate() {
    if (isRunning())
        return;
    // This stands in as progress until the first monitor tick, half a second later, publishes real
    // sums.
    platform::vars().set(keys::updateProgress, QVariantMap{{"downloaded", 1}, {"totalDownload", 1000}});
    // The stamp is read once for the run, so its packs all ask for changes since the same moment.
    stamp_ = readStamp();
    run_++;
    runFailed_ = false;
    failures_.clear();
    error_ = NoError;
    removeStaleWork();
    // The screen stays lit while the packs arrive.
    platform::native().setIdleTimer(false);
    const QList<ContentPack> packs = packs_.packSet();
    // Only archives are marked Checking, the state monitorTick waits on, so a run can complete
    // while a text is still out; onRunText stores it when it comes. The marks are set before any
    // request goes out, so they cannot overwrite an answer.
    for (const ContentPack& pack : packs)
        if (pack.isZip())
            status_[pack.name + "Zip"] = record(State::Checking);
    for (const ContentPack& pack : packs)
        sendPack(pack, Mode::Run);
    // complete() is reached only from this tick, so a run ends at a tick and not at its last
    // answer.
    monitor_ = platform::clock().every(kMonitorMs, [this] { monitorTick(); });
}

void ContentUpdater::removeStaleWork() {
    const QString work = documents(kWorkFolder);
    const QStringList runs = QDir(work).entryList({"run*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : runs) {
        const int run = name.mid(3).toInt();
        // A journal that could not be settled waits for the next start.
        const bool journaled = !QDir(work + "/" + name).entryList({"*.journal"}, QDir::Files).isEmpty();
        // "run12" gives 12. A count in workByRun_ means that a cancelled run still has an unzip,
        // an index request or a pack job under way in that folder, so deleting it would take files
        // from under that work.
        if (workByRun_.count(run) == 0 && !journaled)
            Utils::removeFolder(work + "/" + name);
    }
}

void ContentUpdater::onRunEvent(const ContentPack& pack, int run, quint64 id, const DownloadEvent& e) {
    const QString entry = pack.name + "Zip";
    if (e.phase != DownloadEvent::Phase::Ended) {
        // The body of an error answer also produces progress events; only a 200 may count towards
        // the progress sums.
        if (e.response.status == 200)
            status_[entry] = record(State::Downloading, e.bytesTransferred, e.bytesEstimated);
        return;
    }
    live_.erase(id);
    switch (outcomeOf(e.response)) {
    case Outcome::Failed:
        setError(entry, e.response);
        markFailed(run, entry + ": " + failureText(e.response));
        break;
    case Outcome::NothingNewer:
        status_[entry] = record(State::UpToDate);
        break;
    case Outcome::Content: {
        // The server may give no size. With an estimate of 0 and 500 bytes received, expected
        // becomes 500, so the finished pack counts as complete in the sums.
        const qint64 expected = e.bytesEstimated > 0 ? e.bytesEstimated : e.bytesTransferred;
        status_[entry] = record(State::Downloaded, e.bytesTransferred, expected);
        if (e.savedToFile)
            extract(pack, run);
        else
            markFailed(run, entry + ": not stored");
        break;
    }
    }
}

void ContentUpdater::onRunText(const ContentPack& pack, quint64 id, const Response& r) {
    live_.erase(id);
    const QString entry = pack.name + "Zip";
    switch (outcomeOf(r)) {
    case Outcome::Failed:
        setError(entry, r);
        break;
    case Outcome::NothingNewer:
        status_[entry] = record(State::UpToDate);
        break;
    case Outcome::Content: {
        const qint64 size = r.body.size();
        status_[entry] = record(State::Downloaded, size, size);
        storeTexts(pack, r.body);
        break;
    }
    }
}

// Unpacks the archive into a staging folder of its run, so the live media stay untouched until the
// pack job. For photos in run 3 the files land in updateWork/run3/photos-staging/photos.
void ContentUpdater::extract(const ContentPack& pack, int run) {
    extractions_++;
    // Counted up here and down in onPackDone, which each extraction reaches through finishPack,
    // whether it succeeded or not. A path that skipped finishPack would hold the run folder for
    // the rest of the session.
    workByRun_[run]++;
    Utils::UnzipOptions options;
    options.allowedFolders = {pack.folder};
    options.maxBytes = maxPackBytes();
    std::weak_ptr<bool> alive = alive_;
    const quint64 id = nextId_++;
    live_[id] = Utils::unzip(pack.outputFile, runFolder(run), runFolder(run) + "/" + pack.name + "-staging",
                             options, [this, alive, id, pack, run](const Utils::UnzipEvent& e) {
                                 // The callback holds only a weak reference, so it can tell that
                                 // the updater is gone before it uses this.
                                 if (alive.expired())
                                     return;
                                 live_.erase(id);
                                 onExtracted(pack, run, !e.isError, e.errorMessage);
                             });
}

// The new media wait in the staging folder until the pack's index answer is at hand, so that
// files and indexes go in together.
void ContentUpdater::onExtracted(const ContentPack& pack, int run, bool ok, const QString& why) {
    extractions_--;
    // The archive is done with whether or not it unpacked, and removing it now frees its space
    // before the move-in.
    QFile::remove(runFolder(run) + "/" + pack.outputFile);
    if (!ok) {
        // The old media stay, and so does their index.
        markFailed(run, pack.name + ": not extracted (" + why + ")");
        // Even a failed pack goes through the job queue, because the job clears the staging folder
        // and onPackDone gives back the run's count.
        finishPack(pack, run, PackWork::Discard);
        return;
    }
    if (pack.indexUrl.isEmpty()) {
        finishPack(pack, run, PackWork::Install);
        return;
    }
    // Downloading keeps monitorTick waiting, while the sizes of -1 keep the index out of the byte
    // sums.
    status_[pack.name + "Index"] = record(State::Downloading, -1, -1);
    requestIndex(pack, run);
}

void ContentUpdater::requestIndex(const ContentPack& pack, int run) {
    platform::Http::Request r;
    r.url = QUrl(pack.indexUrl);
    r.headers = packs_.sharedHeaders();
    r.timeoutMs = kTimeoutMs;
    const quint64 id = nextId_++;
    // Counted apart from status_, whose entry is shared by all runs of the pack.
    indexesOut_++;
    live_[id] = platform::http().request(r, [this, pack, run, id](const Response& resp) {
        live_.erase(id);
        indexesOut_--;
        const QString entry = pack.name + "Index";
        switch (outcomeOf(resp)) {
        case Outcome::Failed:
            setError(entry, resp);
            markFailed(run, entry + ": " + failureText(resp));
            // New media without their index would not match the old one, so the staged files are
            // dropped and the live pack stays as it is.
            finishPack(pack, run, PackWork::Discard);
            break;
        case Outcome::NothingNewer:
            // A 204 says there is no newer index, so the media go in and no index is written.
            finishPack(pack, run, PackWork::Install);
            break;
        case Outcome::Content:
            finishPack(pack, run, PackWork::InstallWithIndex, resp.body);
            break;
        }
    });
}

// One pack at a time, so that two runs never move files of one pack at once.
void ContentUpdater::finishPack(const ContentPack& pack, int run, PackWork work, const QByteArray& index) {
    packJobsLeft_++;
    // The job holds copies, because it may wait in the queue long after the callback that supplied
    // pack and index has returned.
    packJobs_.push_back([this, pack, run, work, index] { startPackJob(pack, run, work, index); });
    if (!packJobRunning_)
        startNextPackJob();
}

void ContentUpdater::startNextPackJob() {
    if (packJobRunning_ || packJobs_.empty())
        return;
    // The job is taken out before pop_front destroys its place in the queue, and the local copy
    // keeps it alive while it runs.
    const std::function<void()> job = std::move(packJobs_.front());
    packJobs_.pop_front();
    packJobRunning_ = true;
    job();
}

void ContentUpdater::startPackJob(const ContentPack& pack, int run, PackWork work, const QByteArray& index) {
    const QString runPath = QString("%1/run%2").arg(kWorkFolder).arg(run);
    const QString staging = runPath + "/" + pack.name + "-staging";
    // Apart from the documents folder itself, the paths are relative to it. For photos in run 3
    // they are updateWork/run3/photos-staging/photos for the new files,
    // updateWork/run3/photos-kept, and updateWork/run3/photos.journal.
    const PackInstall::Paths paths{documents(), pack.folder, staging + "/" + pack.folder,
                                   runPath + "/" + pack.name + "-kept",
                                   runPath + "/" + pack.name + ".journal"};
    const quint64 id = nextId_++;
    // The work function runs in the background and captures values only, not this. Members are
    // touched in the second function, once the result is there.
    live_[id] = platform::runInBackground<PackResult>(
        "content update",
        [paths, staging, work, index](const platform::StopToken& stop) {
            // Discarded, failed and installed packs lose their staging folder here. A stopped job
            // leaves it behind, for removeStaleWork or the next start to clear.
            const PackResult r = putInPlace(paths, work, index, stop);
            // A journal that could not be settled needs its staged files at the next start.
            if (r.outcome != PackResult::Stopped && !QFile::exists(paths.documents + "/" + paths.journal))
                Utils::removeFolder(paths.documents + "/" + staging);
            return r;
        },
        [this, id, pack, run, work](const PackResult& r) {
            live_.erase(id);
            onPackDone(pack, run, work, r);
        });
}

ContentUpdater::PackResult ContentUpdater::putInPlace(const PackInstall::Paths& paths, PackWork work,
                                                      const QByteArray& index,
                                                      const platform::StopToken& stop) {
    if (work == PackWork::Discard)
        return {PackResult::Discarded, {}};
    // The index is written into the staged files before anything moves. If that fails or is
    // stopped, the function returns without having started the install, and the live pack keeps
    // its old media and index.
    if (work == PackWork::InstallWithIndex) {
        const QString staged = paths.documents + "/" + paths.staged;
        switch (ResourceIndexes::write(index, {paths.documents + "/" + paths.live, staged}, staged, stop)) {
        case ResourceIndexes::Outcome::Written:
            break;
        case ResourceIndexes::Outcome::NotAList:
            return {PackResult::NotAList, {}};
        case ResourceIndexes::Outcome::NotWritten:
            return {PackResult::Failed, "an index file could not be written"};
        case ResourceIndexes::Outcome::Stopped:
            return {PackResult::Stopped, {}};
        }
    }
    // Once the journal is written the move-in runs to its end: stopping halfway would leave
    // the pack mixed until the next start.
    if (stop.stopRequested())
        return {PackResult::Stopped, {}};
    QString why;
    // From here on the stop token is no longer consulted.
    if (!PackInstall::install(paths, &why))
        return {PackResult::Failed, why};
    return {PackResult::Installed, {}};
}

void ContentUpdater::onPackDone(const ContentPack& pack, int run, PackWork work, const PackResult& r) {
    packJobRunning_ = false;
    packJobsLeft_--;
    // The last job of a run drops its entry, after which removeStaleWork may delete the folder.
    if (--workByRun_[run] <= 0)
        workByRun_.erase(run);
    switch (r.outcome) {
    case PackResult::Installed:
    case PackResult::Stopped:
    case PackResult::Discarded:
        break;
    case PackResult::NotAList:
        // The old media stay, and so does their index.
        markFailed(run, pack.name + "Index: not a list");
        break;
    case PackResult::Failed:
        markFailed(run, pack.name + ": not put in place (" + r.why + ")");
        break;
    }
    // Takes the index entry out of Downloading, which would otherwise keep monitorTick waiting for
    // good. Discarded packs are left out, so an index error recorded by requestIndex stays
    // visible.
    if (work != PackWork::Discard && !pack.indexUrl.isEmpty())
        status_[pack.name + "Index"] = record(State::Downloaded, -1, -1);
    // These succeed only once the folders are empty, so the last pack to finish clears them; a
    // remaining journal or another pack's files keep them.
    QDir().rmdir(runFolder(run));
    QDir().rmdir(documents(kWorkFolder));
    // packJobRunning_ was cleared at the top, so the next queued pack can start now, whatever
    // became of this one.
    startNextPackJob();
}

// Publishes the progress and ends the run when nothing is left to wait for. Each stage raises its
// counter or sets its state in the same call that ends the stage before, so a tick finds no gap
// between an unzip, its index request and its pack job.
void ContentUpdater::monitorTick() {
    qint64 soFar = 0, expected = 0;
    // Index requests are counted too: a cancelled run's answer may settle the shared entry
    // while this run's own request for the same pack is still out.
    bool going = extractions_ > 0 || indexesOut_ > 0 || packJobsLeft_ > 0;
    for (const auto& [name, s] : status_) {
        // An entry counts only when both sizes are known, so the two sums cover the same packs.
        // Photos at 30 of 100 and maps at 50 of 50 give 80 of 150; a pack without an estimate
        // joins when it has finished.
        if ((s.state == State::Downloading || s.state == State::Downloaded) && s.bytesSoFar > 0 &&
            s.bytesExpected > 0) {
            soFar += s.bytesSoFar;
            expected += s.bytesExpected;
        }
        if (s.state == State::Checking || s.state == State::Downloading)
            going = true;
    }
    if (going) {
        platform::vars().set(keys::updateProgress,
                             QVariantMap{{"downloaded", soFar}, {"totalDownload", expected}});
        emit progress(soFar, expected);
        return;
    }
    complete();
}

void ContentUpdater::complete() {
    // The monitor is stopped first, so no later tick can complete the same run again.
    platform::clock().cancel(monitor_);
    monitor_ = 0;
    platform::vars().set(keys::updateProgress, QString("complete"));
    platform::native().setIdleTimer(true);
    if (runFailed_) {
        // Missed content is offered again: the stamp stays where it was.
        setUpdateAvailable(true);
    } else {
        // The new stamp is the local time at which the run completed, and later checks and runs
        // send it through readStamp.
        platform::vars().set(keys::updateAvailable, false);
        Utils::writeFileAtomic(documents("lastUpdateDatetime.txt"),
                               formatContentStamp(QDateTime::currentDateTime()).toLatin1());
        Utils::writeFileAtomic(documents("updateAvailable.txt"), "false");
    }
    // Set before the signals, so that a slot that asks for errorString() gets this run's result.
    error_ = runFailed_ ? PacksFailed : NoError;
    if (runFailed_)
        qWarning().noquote() << "content update:" << errorString();
    // The owner makes the moves that follow a completed run.
    emit finished();
    emit result();
}

// ---- Cancel ----

void ContentUpdater::cancelUpdate() {
    // Asked before the monitor is cleared, because it decides below whether finished() is due.
    const bool wasRunning = isRunning();
    // This stops the pack requests of a check as well as those of a run. Unzips, index requests
    // and pack jobs already under way are not listed here and go on to their end, so a pack that
    // has arrived may still be installed after a cancel.
    for (const auto& [entry, id] : packHandles_)
        live_.erase(id);
    packHandles_.clear();
    platform::clock().cancel(monitor_);
    monitor_ = 0;
    platform::native().setIdleTimer(true);
    // The cancelled downloads took their temporary files along; leave no empty work folder.
    QDir().rmdir(runFolder(run_));
    QDir().rmdir(documents(kWorkFolder));
    // Cancelling when no run is active emits nothing. A cancelled run emits finished() but not
    // result(), and neither the stamp nor the update flag changes, so the update stays on offer.
    if (wasRunning) {
        error_ = Cancelled;
        emit finished();
    }
}

QString ContentUpdater::errorString() const {
    switch (error_) {
    case NoError:
        return {};
    case Cancelled:
        return "The update was cancelled.";
    case PacksFailed:
        break;
    }
    // The failures appear in the order they were noted, for example "Not every pack arrived:
    // photosZip: status 500; mapsIndex: not a list".
    return "Not every pack arrived: " + failures_.join("; ");
}

// ---- Answers ----

bool ContentUpdater::isTextsAnswer(const QByteArray& body) {
    // Accepts a JSON object whose "taxa" is an array, even an empty one: {"taxa":[]} passes, while
    // a bare [] or an object without "taxa" does not.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() && doc.object().value("taxa").isArray();
}
