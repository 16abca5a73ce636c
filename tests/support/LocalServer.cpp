/*
 * Starts a Python script as a child process, reads its port from standard output, and from then on
 * exchanges data with it through rules.json and log.jsonl in a scratch folder. The constructor
 * blocks until the port line arrives or the wait runs out. A failed start is not reported by
 * itself: the port stays 0, which isRunning() shows.
 */
#include "support/LocalServer.h"
#include "platform/runtime/Clock.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTest>

LocalServer::LocalServer(const QString& script, const std::function<QStringList(const QString&)>& extraArgs) {
    // The rules file is in place before the script that is given its path starts.
    setRules({});
    const QStringList extra = extraArgs ? extraArgs(dir_.path()) : QStringList();
    process_.setProgram("python3");
    process_.setArguments(
        QStringList{testsupport::sourceDir() + "/tools/" + script} + extra +
        QStringList{"--rules", dir_.path() + "/rules.json", "--log", dir_.path() + "/log.jsonl"});
    process_.start();
    if (!process_.waitForStarted(30000))
        return;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until a whole line is there.
    while (t.elapsed() < 30000 && !out.contains('\n')) {
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
    }
    // "PORT 8123" and its newline become 8123: mid(5) skips the word and the space, trimmed() the
    // line end.
    if (out.startsWith("PORT "))
        port_ = out.mid(5).trimmed().toInt();
}

LocalServer::~LocalServer() {
    process_.kill();
    // Waits for the process to be gone before the members, the scratch folder among them, are
    // destroyed.
    process_.waitForFinished(5000);
}

QString LocalServer::baseUrl() const {
    return QString("http://127.0.0.1:%1/").arg(port_);
}

void LocalServer::setRules(const QJsonObject& rules) {
    // QSaveFile puts the new file in place only at commit(), so the server does not read
    // half-written rules.
    QSaveFile f(dir_.path() + "/rules.json");
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(rules).toJson());
        f.commit();
    }
}

QList<QJsonObject> LocalServer::requests() const {
    QList<QJsonObject> out;
    QFile f(dir_.path() + "/log.jsonl");
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QList<QJsonObject> LocalServer::requestsTo(const QString& path) const {
    QList<QJsonObject> out;
    for (const QJsonObject& r : requests())
        if (r.value("path").toString() == path)
            out << r;
    return out;
}

bool spinUntil(const std::function<bool()>& cond, int stepMs, int wallMs) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time limit, so one that already holds returns at once and
    // leaves the manual clock alone.
    while (!cond()) {
        if (t.elapsed() > wallMs)
            return false;
        QTest::qWait(5);
        if (stepMs > 0)
            platform::clock().advance(stepMs);
    }
    return true;
}
