/*
 * Passes the content server script a root folder inside its scratch directory and builds entries
 * for zip rules.
 */
#include "ContentServer.h"

#include <QDir>

ContentServer::ContentServer()
    : LocalServer("content_server.py", [](const QString& scratch) {
          QDir().mkpath(scratch + "/root");
          return QStringList{"--root", scratch + "/root"};
      }) {}

QJsonObject zipEntry(const QString& name, const QString& data) {
    return {{"name", name}, {"data", data}};
}
