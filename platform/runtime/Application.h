#pragma once
// The process around the app: the application object, the command line, the platform and
// the event loop.
#include <functional>

namespace platform {

// Makes the application object, parses the options (usage on stderr and 2 when they do
// not parse), starts the platform, calls start (false: returns 1), runs the event loop and
// shuts the platform down before the application object goes.
int runApplication(int argc, char** argv, const std::function<bool()>& start);

} // namespace platform
