#pragma once
// The content updater: the background check for newer content at launch, and the update
// run that the user starts, with its 500 ms progress monitor. Media packs arrive in a work
// folder and are extracted into a staging folder; once the pack's index answer is there,
// a worker writes its per-species indexes beside the new media and moves both into the
// live media of their kind together (PackInstall), one pack at a time.
#include "content/ContentPacks.h"
#include "content/PackInstall.h"
#include "platform/runtime/Clock.h"
#include "platform/services/Http.h"
#include "platform/services/Worker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>

// It reports and leaves the moves to its owner: progress on each monitor tick, finished when
// a run ends (completed or cancelled), result once a run has completed, with error() and
// errorString() telling whether every pack arrived.
class ContentUpdater : public QObject {
    Q_OBJECT
public:
    enum class State { None, Checking, Downloading, Downloaded, UpToDate, Error };
    Q_ENUM(State)
    enum Error { NoError = 0, PacksFailed, Cancelled };
    Q_ENUM(Error)

    ContentUpdater(std::function<void()> onContentReady, ContentPackTable packs);
    ~ContentUpdater() override;
    ContentUpdater(const ContentUpdater&) = delete;
    ContentUpdater& operator=(const ContentUpdater&) = delete;

    // Runs the continuation, then asks the server pack by pack for anything newer.
    void checkUpdate();
    // Starts a run; ignored while one is going.
    void doUpdate();
    // Cancels the pack requests and stops the monitor; extractions under way finish.
    void cancelUpdate();

    // One entry of the status table ("illustrationsZip", "illustrationsIndex", ...).
    struct Status {
        State state = State::None;
        qint64 bytesSoFar = 0, bytesExpected = 0;
        int statusCode = 0;
        QByteArray body;
    };
    Status status(const QString& entry) const;
    bool isRunning() const { return monitor_ != 0; }
    // The outcome of the last run that ended.
    Error error() const { return error_; }
    QString errorString() const;
    int extractionsRunning() const { return extractions_; }

    // A texts answer is stored only when it is a JSON object with a "taxa" list.
    static bool isTextsAnswer(const QByteArray& body);

signals:
    // Bytes of the run's packs so far and expected, on each monitor tick while it runs.
    void progress(qint64 downloaded, qint64 total);
    void finished();
    void result();

private:
    enum class Mode { Check, Run };
    enum class Decision { Pending, UpToDate, Newer };

    void sendPack(const ContentPack& pack, Mode mode);
    void onCheckEvent(const ContentPack& pack, quint64 id, const platform::Http::DownloadEvent& e);
    void onCheckText(const ContentPack& pack, quint64 id, const platform::Http::Response& r);
    void onRunEvent(const ContentPack& pack, int run, quint64 id, const platform::Http::DownloadEvent& e);
    void onRunText(const ContentPack& pack, quint64 id, const platform::Http::Response& r);
    void settleCheck(const ContentPack& pack, Decision d);
    // A failed or nothing-newer check answer settles its pack as up to date; false for content.
    bool settleWithoutContent(const ContentPack& pack, const QString& entry,
                              const platform::Http::Response& r);
    void decide();
    void storeTexts(const ContentPack& pack, const QByteArray& body);
    void extract(const ContentPack& pack, int run);
    // why: the reason when the pack's media could not be extracted.
    void onExtracted(const ContentPack& pack, int run, bool ok, const QString& why);
    void requestIndex(const ContentPack& pack, int run);

    // What is left of a pack once its extraction and index are settled, done on a worker:
    // its staged files dropped, or put in place with or without a new index.
    enum class PackWork { Discard, Install, InstallWithIndex };
    struct PackResult {
        enum Outcome { Installed, Discarded, NotAList, Failed, Stopped } outcome = Failed;
        QString why;
    };
    void finishPack(const ContentPack& pack, int run, PackWork work, const QByteArray& index = {});
    void startNextPackJob();
    void startPackJob(const ContentPack& pack, int run, PackWork work, const QByteArray& index);
    static PackResult putInPlace(const PackInstall::Paths& paths, PackWork work, const QByteArray& index,
                                 const platform::StopToken& stop);
    void onPackDone(const ContentPack& pack, int run, PackWork work, const PackResult& r);
    void monitorTick();
    void complete();
    void markFailed(int run, const QString& what);
    void setError(const QString& entry, const platform::Http::Response& r);
    QString runFolder(int run) const;
    void removeStaleWork();

    std::function<void()> onContentReady_;
    ContentPackTable packs_;
    std::map<QString, Status> status_;
    std::map<QString, Decision> decisions_;
    std::map<QString, quint64> packHandles_;         // "<pack>Zip" -> request id
    std::map<quint64, platform::Handle> live_; // every request and extraction in flight
    std::map<int, int> workByRun_;             // packs of a run from extraction to move-in
    std::deque<std::function<void()>> packJobs_;
    bool packJobRunning_ = false;
    int packJobsLeft_ = 0; // queued or running
    quint64 nextId_ = 1;
    QString stamp_;
    platform::Clock::Handle monitor_ = 0;
    int extractions_ = 0;
    int indexesOut_ = 0; // index requests of any run still out
    int run_ = 0;
    bool runFailed_ = false;
    QStringList failures_; // what the current run missed
    Error error_ = NoError;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
