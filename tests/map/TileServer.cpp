/*
 * Passes the delay to the script as a rule and answers questions about its log by filtering
 * requests() again on each call.
 */
#include "TileServer.h"

TileServer::TileServer(int delayMs) : LocalServer("tile_server.py") { setRules({{"delayMs", delayMs}}); }

QString TileServer::urlTemplate() const { return baseUrl() + "{z}/{x}/{y}.png"; }

QList<QJsonObject> TileServer::tileRequests() const {
    QList<QJsonObject> out;
    for (const QJsonObject& e : requests())
        if (e.value("event").toString() == "request")
            out << e;
    return out;
}

int TileServer::entries(const QString& event) const {
    int n = 0;
    for (const QJsonObject& e : requests())
        n += e.value("event").toString() == event;
    return n;
}

// Tile 2/0/1 gives red 150 + 22, green 150 + 67 and blue 200 - 40: (172, 217, 160).
QColor TileServer::tileColor(int z, int x, int y) {
    // As tile_color() in tools/tile_server.py.
    return QColor(150 + (x * 37 + z * 11) % 100, 150 + (y * 53 + z * 7) % 100, 200 - (x + y) % 2 * 40);
}
