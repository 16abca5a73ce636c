#pragma once
// tools/partner_server.py for one test: login, photo posts and sighting posts.
#include "support/LocalServer.h"

class PartnerServer : public LocalServer {
public:
    PartnerServer() : LocalServer("partner_server.py") {}
};
