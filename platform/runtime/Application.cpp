#include "platform/runtime/Application.h"
#include "platform/runtime/Runtime.h"

#include <QApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

namespace platform {

int runApplication(int argc, char** argv, const std::function<bool()>& start) {
#ifdef __GLIBC__
    // Large blocks (images, web frames, textures) get mappings of their own and go back to
    // the system when freed. By default glibc raises this threshold after the first large
    // block is freed, and later large blocks come from the heap, which seldom shrinks.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // The web engine needs these before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillfern");
    QApplication::setOrganizationName("Quillfern");

    QString error;
    QStringList rest;
    RunOptions options = RunOptions::parse(app.arguments().mid(1), &rest, &error);
    if (!error.isEmpty()) {
        fprintf(stderr, "quillfern: %s\n", qPrintable(error));
        fprintf(stderr, "usage: quillfern [--device android|ios] [--screen WxH] [--lang CODE]\n"
                        "                 [--documents DIR] [--temporary DIR] [--setting KEY=VALUE]\n"
                        "                 [--position LAT,LNG|denied|none] [--position-log FILE]\n"
                        "                 [--photos DIR]\n");
        return 2;
    }
    Runtime::start(options);
    if (!start()) {
        Runtime::shutdown();
        return 1;
    }
    const int code = app.exec();
    // Scenes and the data store go before the application object does.
    Runtime::shutdown();
    return code;
}

} // namespace platform
