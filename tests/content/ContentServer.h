#pragma once
// Runs tools/content_server.py on 127.0.0.1 for one test: rules in, request log out.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class ContentServer {
public:
    ContentServer();
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    int port() const { return port_; }
    QString baseUrl() const;
    QString root() const { return dir_.path() + "/root"; }

    // Rules by path ("/quills/photos.zip") or by path and language ("/guide/text@es-MX").
    void setRules(const QJsonObject& rules);
    // The requests answered so far, oldest first (as the server received them).
    QList<QJsonObject> requests() const;
    QList<QJsonObject> requestsTo(const QString& path) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// Processes events until cond holds or wallMs of real time have passed; between rounds
// the manual clock moves by stepMs (0: not at all).
bool spinUntil(const std::function<bool()>& cond, int stepMs = 0, int wallMs = 20000);
// A zip rule entry.
QJsonObject zipEntry(const QString& name, const QString& data);
