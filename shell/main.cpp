/*
 * Runs Startup::main inside the platform application and turns a SpecsError into a message on
 * stderr and a false result.
 */
#include "core/Specs.h"
#include "shell/Startup.h"
#include "platform/runtime/Application.h"

#include <cstdio>

int main(int argc, char** argv) {
    return platform::runApplication(argc, argv, [] {
        try {
            Startup::main();
            return true;
        } catch (const SpecsError& e) {
            fprintf(stderr, "quillfern: cannot start: %s\n", e.what());
            return false;
        }
    });
}
