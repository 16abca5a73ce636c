// The API server's answer to a photo post.
#include "Submission.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::submitSighting(fuzz::bytes(data, size), R"({"url":"https://quillfern.example/s/1"})");
    return 0;
}
