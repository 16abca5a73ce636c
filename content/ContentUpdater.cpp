#include "content/ContentUpdater.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/TaxonId.h"
#include "core/Utils.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "platform/runtime/Scene.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <vector>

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

qint64 maxPackBytes() {
    bool ok = false;
    const qint64 n = platform::device().setting("maxPackBytes").toLongLong(&ok);
    return ok && n > 0 ? n : kDefaultMaxPackBytes;
}

QString readStamp() {
    if (auto stamp = Utils::readContentStamp(documents("lastUpdateDatetime.txt")))
        return *stamp;
    const QString shipped = platform::device().resourceDir() + "/preloadedDatetime.txt";
    return Utils::readContentStamp(shipped).value_or(QString());
}

void setUpdateAvailable(bool available) {
    platform::vars().set(keys::updateAvailable, available);
    Utils::writeFileAtomic(documents("updateAvailable.txt"), available ? "true" : "false");
}

// Only 200 carries newer content and 204 says there is none; anything else failed.
enum class Outcome { Failed, NothingNewer, Content };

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

QUrl packUrl(const QString& zipUrl, const QString& stamp) {
    const QString joiner = zipUrl.contains('?') ? "&" : "?";
    return QUrl(zipUrl + joiner + "datetime=" + QString::fromLatin1(QUrl::toPercentEncoding(stamp)));
}

// Whether a file may be moved to `target` inside `root`: every folder on the way is a real
// folder or not there yet, and the target itself is no folder.
bool canPlace(const QString& root, const QString& relative) {
    if (QFileInfo(root).isSymLink())
        return false;
    const QStringList parts = relative.split('/');
    QString path = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += "/" + parts[i];
        const QFileInfo info(path);
        const bool last = i == parts.size() - 1;
        if (info.isSymLink() || (info.exists() && info.isDir() == last))
            return false;
        if (!info.exists())
            return true;
    }
    return true;
}

// Moves every file of `from` to the same place under `to`, all or nothing: every
// destination is checked first, each file it replaces is kept in `keep` until the last new
// file is in place, and on a failure every file goes back where it was. Each move is one
// rename, so a reader sees the old file or the new one, never half of either.
bool moveFilesInto(const QString& from, const QString& to, const QString& keep) {
    if (!QFileInfo(from).isDir())
        return true;
    QStringList files;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(from).relativeFilePath(it.next());
    for (const QString& relative : std::as_const(files))
        if (!canPlace(to, relative))
            return false;

    auto rename = [](const QString& a, const QString& b) {
        std::error_code ec;
        std::filesystem::rename(a.toStdString(), b.toStdString(), ec);
        return !ec;
    };
    struct Move {
        QString relative;
        bool replaced;
    };
    std::vector<Move> done;
    QStringList madeFolders;
    bool ok = true;
    for (const QString& relative : std::as_const(files)) {
        const QString target = to + "/" + relative;
        const QString folder = QFileInfo(target).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            QString missing = folder;
            while (!QFileInfo(QFileInfo(missing).absolutePath()).isDir())
                missing = QFileInfo(missing).absolutePath();
            if (!QDir().mkpath(folder)) {
                ok = false;
                break;
            }
            madeFolders << missing;
        }
        const bool replaced = QFileInfo::exists(target);
        if (replaced && (!QDir().mkpath(QFileInfo(keep + "/" + relative).absolutePath()) ||
                         !rename(target, keep + "/" + relative))) {
            ok = false;
            break;
        }
        if (!rename(from + "/" + relative, target)) {
            if (replaced)
                rename(keep + "/" + relative, target);
            ok = false;
            break;
        }
        done.push_back({relative, replaced});
    }
    if (!ok) {
        for (auto m = done.rbegin(); m != done.rend(); ++m) {
            rename(to + "/" + m->relative, from + "/" + m->relative);
            if (m->replaced)
                rename(keep + "/" + m->relative, to + "/" + m->relative);
        }
        for (auto f = madeFolders.crbegin(); f != madeFolders.crend(); ++f)
            Utils::removeFolder(*f);
    }
    Utils::removeFolder(keep);
    return ok;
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
    restoreKeptFiles();
    // Partial downloads of a run that an earlier launch left behind are of no use.
    Utils::removeFolder(documents(kWorkFolder));
}

// A run that ended with the process during its move-in may have taken a file out of the
// media without putting the new one in: that file goes back. Every live file is then the old
// one or the new one, and none is missing.
void ContentUpdater::restoreKeptFiles() {
    const QString work = documents(kWorkFolder);
    if (QFileInfo(work).isSymLink())
        return;
    const QStringList runs = QDir(work).entryList({"run*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& run : runs) {
        for (const ContentPack& pack : packs_.all()) {
            const QString kept = work + "/" + run + "/" + pack.name + "-staging-kept";
            if (!pack.isZip() || !QFileInfo(kept).isDir() || QFileInfo(kept).isSymLink())
                continue;
            QDirIterator it(kept, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString relative = QDir(kept).relativeFilePath(file);
                const QString target = documents(pack.folder) + "/" + relative;
                if (QFileInfo::exists(target) || !canPlace(documents(pack.folder), relative))
                    continue;
                QDir().mkpath(QFileInfo(target).absolutePath());
                std::error_code ec;
                std::filesystem::rename(file.toStdString(), target.toStdString(), ec);
            }
        }
    }
}

ContentUpdater::~ContentUpdater() {
    *alive_ = false;
    platform::clock().cancel(monitor_);
    live_.clear(); // cancels every request still out
}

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

void ContentUpdater::markFailed(int run, const QString& what) {
    if (run != run_)
        return;
    runFailed_ = true;
    failures_ << what;
}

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
    if (e.phase != DownloadEvent::Phase::Ended) {
        if (settleWithoutContent(pack, entry, e.response))
            return;
        settleCheck(pack, Decision::Newer);
        return;
    }
    if (settleWithoutContent(pack, entry, e.response))
        return;
    QFile::remove(documents(QString(kWorkFolder) + "/check/" + pack.outputFile));
    settleCheck(pack, Decision::Newer);
}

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
    storeTexts(pack, r.body);
    settleCheck(pack, Decision::Newer);
}

void ContentUpdater::settleCheck(const ContentPack& pack, Decision d) {
    auto it = decisions_.find(pack.name);
    if (it == decisions_.end() || it->second != Decision::Pending)
        return;
    it->second = d;
    decide();
}

void ContentUpdater::decide() {
    bool newer = false;
    for (const auto& [name, d] : decisions_) {
        if (d == Decision::Pending)
            return;
        newer = newer || d == Decision::Newer;
    }
    setUpdateAvailable(newer);
    Utils::removeFolder(documents(QString(kWorkFolder) + "/check"));
    QDir().rmdir(documents(kWorkFolder));
}

// Texts that fail to arrive or to be stored leave the stored ones in place; they never hold
// a run back or keep an update offered.
void ContentUpdater::storeTexts(const ContentPack& pack, const QByteArray& body) {
    if (!isTextsAnswer(body))
        return;
    QDir().mkpath(QFileInfo(documents(pack.outputFile)).absolutePath());
    Utils::writeFileAtomic(documents(pack.outputFile), body);
}

// ---- The run ----

void ContentUpdater::doUpdate() {
    if (isRunning())
        return;
    platform::vars().set(keys::updateProgress, QVariantMap{{"downloaded", 1}, {"totalDownload", 1000}});
    stamp_ = readStamp();
    run_++;
    runFailed_ = false;
    failures_.clear();
    error_ = NoError;
    removeStaleWork();
    // The screen stays lit while the packs arrive.
    platform::native().setIdleTimer(false);
    const QList<ContentPack> packs = packs_.packSet();
    for (const ContentPack& pack : packs)
        if (pack.isZip())
            status_[pack.name + "Zip"] = record(State::Checking);
    for (const ContentPack& pack : packs)
        sendPack(pack, Mode::Run);
    monitor_ = platform::clock().every(kMonitorMs, [this] { monitorTick(); });
}

void ContentUpdater::removeStaleWork() {
    const QString work = documents(kWorkFolder);
    const QStringList runs = QDir(work).entryList({"run*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : runs) {
        const int run = name.mid(3).toInt();
        if (extractionsByRun_.count(run) == 0)
            Utils::removeFolder(work + "/" + name);
    }
}

void ContentUpdater::onRunEvent(const ContentPack& pack, int run, quint64 id, const DownloadEvent& e) {
    const QString entry = pack.name + "Zip";
    if (e.phase != DownloadEvent::Phase::Ended) {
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

void ContentUpdater::extract(const ContentPack& pack, int run) {
    extractions_++;
    extractionsByRun_[run]++;
    Utils::UnzipOptions options;
    options.allowedFolders = {pack.folder};
    options.maxBytes = maxPackBytes();
    const QString staging = runFolder(run) + "/" + pack.name + "-staging";
    std::weak_ptr<bool> alive = alive_;
    const quint64 id = nextId_++;
    live_[id] = Utils::unzip(pack.outputFile, runFolder(run), staging, options,
                 [this, alive, id, pack, run, staging](const Utils::UnzipEvent& e) {
                     if (alive.expired())
                         return;
                     live_.erase(id);
                     // Only a whole, clean extraction replaces the media on the device.
                     QString why = e.errorMessage;
                     const bool ok = !e.isError && moveFilesInto(staging + "/" + pack.folder,
                                                                 documents(pack.folder), staging + "-kept");
                     if (!e.isError && !ok)
                         why = "the files could not be moved into place";
                     Utils::removeFolder(staging);
                     onExtracted(pack, run, ok, why);
                 });
}

void ContentUpdater::onExtracted(const ContentPack& pack, int run, bool ok, const QString& why) {
    extractions_--;
    if (--extractionsByRun_[run] <= 0)
        extractionsByRun_.erase(run);
    QFile::remove(runFolder(run) + "/" + pack.outputFile);
    QDir().rmdir(runFolder(run));
    QDir().rmdir(documents(kWorkFolder));
    if (!ok) {
        // The old media stay, and so does their index.
        markFailed(run, pack.name + ": not extracted (" + why + ")");
        return;
    }
    if (!pack.indexUrl.isEmpty()) {
        status_[pack.name + "Index"] = record(State::Downloading, -1, -1);
        requestIndex(pack, run);
    }
}

void ContentUpdater::requestIndex(const ContentPack& pack, int run) {
    platform::Http::Request r;
    r.url = QUrl(pack.indexUrl);
    r.headers = packs_.sharedHeaders();
    r.timeoutMs = kTimeoutMs;
    const quint64 id = nextId_++;
    indexesOut_++;
    live_[id] = platform::http().request(r, [this, pack, run, id](const Response& resp) {
        live_.erase(id);
        indexesOut_--;
        const QString entry = pack.name + "Index";
        const Outcome outcome = outcomeOf(resp);
        if (outcome == Outcome::Failed) {
            setError(entry, resp);
            markFailed(run, entry + ": " + failureText(resp));
            return;
        }
        if (outcome == Outcome::Content && !writeResourceIndexes(resp.body, documents(pack.folder)))
            markFailed(run, entry + ": not a list");
        status_[entry] = record(State::Downloaded, -1, -1);
    });
}

void ContentUpdater::monitorTick() {
    qint64 soFar = 0, expected = 0;
    // Index requests are counted too: a cancelled run's answer may settle the shared entry
    // while this run's own request for the same pack is still out.
    bool going = extractions_ > 0 || indexesOut_ > 0;
    for (const auto& [name, s] : status_) {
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
    platform::clock().cancel(monitor_);
    monitor_ = 0;
    platform::vars().set(keys::updateProgress, QString("complete"));
    platform::native().setIdleTimer(true);
    if (runFailed_) {
        // Missed content is offered again: the stamp stays where it was.
        setUpdateAvailable(true);
    } else {
        platform::vars().set(keys::updateAvailable, false);
        Utils::writeFileAtomic(documents("lastUpdateDatetime.txt"),
                               formatContentStamp(QDateTime::currentDateTime()).toLatin1());
        Utils::writeFileAtomic(documents("updateAvailable.txt"), "false");
    }
    error_ = runFailed_ ? PacksFailed : NoError;
    if (runFailed_)
        qWarning().noquote() << "content update:" << errorString();
    // The owner makes the moves that follow a completed run.
    emit finished();
    emit result();
}

// ---- Cancel ----

void ContentUpdater::cancelUpdate() {
    const bool wasRunning = isRunning();
    for (const auto& [entry, id] : packHandles_)
        live_.erase(id);
    packHandles_.clear();
    platform::clock().cancel(monitor_);
    monitor_ = 0;
    platform::native().setIdleTimer(true);
    // The cancelled downloads took their temporary files along; leave no empty work folder.
    QDir().rmdir(runFolder(run_));
    QDir().rmdir(documents(kWorkFolder));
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
    return "Not every pack arrived: " + failures_.join("; ");
}

// ---- Answers ----

QString ContentUpdater::taxonFolder(const QJsonValue& id) {
    if (id.isDouble()) {
        const double d = id.toDouble();
        if (d >= 0 && d < 1e15 && std::floor(d) == d)
            return TaxonId::fromNumber(qint64(d))->folder();
        return {};
    }
    static const QRegularExpression digits("^[0-9]{1,15}$");
    if (id.isString() && digits.match(id.toString()).hasMatch())
        return TaxonId::parse(id.toString())->folder();
    return {};
}

bool ContentUpdater::writeResourceIndexes(const QByteArray& body, const QString& packFolder) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    // Species in the order they first appear, each with its objects in answer order.
    std::vector<std::pair<QString, QList<QByteArray>>> species;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject() || !v.toObject().contains("taxon_id"))
            continue;
        const QString folder = taxonFolder(v.toObject().value("taxon_id"));
        if (folder.isEmpty())
            continue;
        const QByteArray encoded = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        auto it =
            std::find_if(species.begin(), species.end(), [&](const auto& s) { return s.first == folder; });
        if (it == species.end())
            species.push_back({folder, {encoded}});
        else
            it->second << encoded;
    }
    for (const auto& [folder, objects] : species) {
        const QString dir = packFolder + "/" + folder;
        if (!QFileInfo(dir).isDir())
            continue; // no media of this species on the device
        QByteArray text = "[";
        for (int i = 0; i < objects.size(); ++i)
            text += (i ? ", " : "") + objects[i];
        text += "]";
        Utils::writeFileAtomic(dir + "/resourceIndex.txt", text);
    }
    return true;
}

bool ContentUpdater::isTextsAnswer(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && doc.isObject() && doc.object().value("taxa").isArray();
}
