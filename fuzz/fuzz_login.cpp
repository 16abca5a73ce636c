// The API server's answer to a login (the first byte picks the status); a sign-out after
// each input, so every one starts signed out.
#include "FuzzSupport.h"

#include "sightings/PartnerAccount.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static const int statuses[] = {200, 204, 301, 401, 500, 0};
    const int status = size > 0 ? statuses[data[0] % 6] : 200;
    bool done = false;
    {
        PartnerAccount::Login login;
        login.start("fuzzer", "pw", [&](PartnerAccount::LoginOutcome) { done = true; });
        fuzz::answer("/users/login/partner", status, fuzz::bytes(data, size).mid(1));
        fuzz::step(); // the credential write
    }
    if (!done) {
        fprintf(stderr, "the login never ended\n");
        abort();
    }
    auto out = PartnerAccount::signOut();
    fuzz::step();
    fuzz::forget();
    return 0;
}
