/*
 * Sets up a scratch edition with fake services and lets a target drive it by hand. start() must
 * come first, because the folder functions read the scratch directory it creates. A target then
 * puts its input in place, builds a store with makeData or sends requests, and moves things along
 * with answer, advance and step. Platform, files and requests are shared by all inputs of a
 * process, so forget() belongs at the end of each.
 */
#include "FuzzSupport.h"

#include "app/Specs.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Platform_fake.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Also tells start() that it has already run.
QTemporaryDir* scratch = nullptr;

// Folders are created and only files are linked; through a linked folder a replaced file would
// land among the shipped ones.
void linkTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            linkTree(f.filePath(), to + "/" + f.fileName());
        else
            QFile::link(f.absoluteFilePath(), to + "/" + f.fileName());
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path); // a link to a shipped file must not be written through
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        // Going on would test the content of an earlier input.
        abort();
    }
    f.write(bytes);
}

} // namespace

void start() {
    if (scratch)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    qSetMessagePattern("");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        // The stores log what they skip; only a fatal message matters here.
        if (type == QtFatalMsg) {
            fprintf(stderr, "%s\n", qPrintable(msg));
            abort();
        }
    });
    scratch = new QTemporaryDir;
    // Needs scratch, which resourceDir() reads, and must fill the folder before the platform is
    // started on it.
    linkTree(QStringLiteral(QUILL_SOURCE_DIR) + "/resources", resourceDir());
    platform::RunOptions o;
    o.documentsDir = documentsDir();
    o.temporaryDir = scratch->path() + "/temporary";
    o.resourceDir = resourceDir();
    platform::testing::TestOptions services;
    services.fakeWorker = true; // answers are read before answer() returns
    platform::testing::start(o, services);
    Specs::resetForTest();
    Specs::get();
}

QString resourceDir() {
    return scratch->path() + "/resources";
}

QString documentsDir() {
    return scratch->path() + "/documents";
}

void writeResource(const QString& relative, const QByteArray& bytes) {
    writeFile(resourceDir() + "/" + relative, bytes);
}

void writeDocument(const QString& relative, const QByteArray& bytes) {
    writeFile(documentsDir() + "/" + relative, bytes);
}

void removeDocument(const QString& relative) {
    QFile::remove(documentsDir() + "/" + relative);
}

DataPtr makeData() {
    try {
        // Only DataError counts as a refusal; any other exception escapes and ends the run as a
        // finding.
        return Data::create(Specs::get().text("speciesCache"), "en-US");
    } catch (const DataError&) {
        return nullptr;
    }
}

bool answer(const QString& tail, int status, const QByteArray& body) {
    auto& http = platform::testing::fakeHttp();
    const int at = http.indexOf(tail);
    if (at < 0) {
        fprintf(stderr, "fuzz: no request to %s waits; waiting:", qPrintable(tail));
        for (const auto& r : http.pending())
            fprintf(stderr, " %s", qPrintable(r.url.toString()));
        fprintf(stderr, "\n");
        return false;
    }
    platform::Http::Response r;
    r.status = status;
    r.body = body;
    const bool answered = http.respond(at, r);
    // The fake worker holds its jobs until told to run them, so without this the answer's body
    // would still be unread on return.
    platform::testing::fakeWorker().runAll();
    return answered;
}

void advance(int ms) {
    platform::clock().advance(ms);
}

void step() {
    platform::clock().step();
}

void forget() {
    platform::testing::fakeHttp().clearRequests();
    auto& native = platform::testing::fakeNative();
    for (const auto& alert : native.pendingAlerts())
        native.cancelAlert(alert.handle);
}

QList<QByteArray> split(const uint8_t* data, size_t size, int parts) {
    // "a", NUL, "b" with parts 3 gives "a", "b" and an empty piece. Further NULs give more pieces
    // than parts, so callers may index only below parts.
    QList<QByteArray> out = bytes(data, size).split('\0');
    while (out.size() < parts)
        out << QByteArray();
    return out;
}

QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
