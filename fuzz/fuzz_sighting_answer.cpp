// The API server's answer to a sighting post.
#include "Submission.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::submitSighting(R"({"photo_id":7})", fuzz::bytes(data, size));
    return 0;
}
