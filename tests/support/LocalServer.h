#pragma once
// Runs one of our servers in tools/ on 127.0.0.1 (an ephemeral port) for one test: rules
// in, request log out. The script prints "PORT <n>" once it listens, reads --rules again on
// every request and appends each request to --log as one JSON line.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class LocalServer {
public:
    // script: a file name in tools/; extraArgs (made from the server's scratch folder) go
    // before --rules and --log.
    explicit LocalServer(const QString& script,
                         const std::function<QStringList(const QString& scratch)>& extraArgs = {});
    virtual ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    int port() const { return port_; }
    QString baseUrl() const;

    void setRules(const QJsonObject& rules);
    // The requests received so far, oldest first.
    QList<QJsonObject> requests() const;
    QList<QJsonObject> requestsTo(const QString& path) const;

protected:
    QString scratch() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// The API server: nearby species and sightings (tools/api_server.py).
class ApiServer : public LocalServer {
public:
    ApiServer() : LocalServer("api_server.py") {}
};

// Processes events until cond holds or wallMs of real time have passed; between rounds
// the manual clock moves by stepMs (0: not at all). The wall limit only ends a hung wait: a
// sanitizer build on a loaded machine takes many times as long as a plain one.
bool spinUntil(const std::function<bool()>& cond, int stepMs = 0, int wallMs = 120000);
