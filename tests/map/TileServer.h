#pragma once
// Runs tools/tile_server.py on 127.0.0.1 for one test. Its log holds a "request" entry when
// a request arrives and a "done" or "aborted" entry when its answer ends.
#include "support/LocalServer.h"

#include <QColor>

class TileServer : public LocalServer {
public:
    // delayMs: how long the server holds each answer.
    explicit TileServer(int delayMs = 0);
    // The {z}/{x}/{y} template for the mapTileURL setting.
    QString urlTemplate() const;
    // The "request" entries only.
    QList<QJsonObject> tileRequests() const;
    int entries(const QString& event) const;
    // The fill colour the server gives a tile.
    static QColor tileColor(int z, int x, int y);
};
