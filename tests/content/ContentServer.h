#pragma once
// Runs tools/content_server.py on 127.0.0.1 for one test, with a root folder of files.
#include "support/LocalServer.h"

#include <QJsonArray>
#include <QJsonObject>

class ContentServer : public LocalServer {
public:
    ContentServer();
    // Rules by path ("/quills/photos.zip") or by path and language ("/guide/text@es-MX").
    using LocalServer::setRules;
    QString root() const { return scratch() + "/root"; }
};

// A zip rule entry.
QJsonObject zipEntry(const QString& name, const QString& data);
