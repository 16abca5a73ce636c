/*
 * Turns the command line into run options, starts the platform runtime with them, runs the
 * start-up code and then Qt's event loop. Bad options exit with 2 before the runtime starts, a
 * SpecsError with 1.
 */
#include "app/Specs.h"
#include "app/Startup.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <unistd.h>

int main(int argc, char** argv) {
    // The web engine needs these before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillfern");
    QApplication::setOrganizationName("Quillfern");

    QString error;
    QStringList rest;
    // QApplication has already taken out Qt's own options, such as -platform; mid(1) drops the
    // program name.
    platform::RunOptions options = platform::RunOptions::parse(app.arguments().mid(1), &rest, &error);
    if (!error.isEmpty()) {
        fprintf(stderr, "quillfern: %s\n", qPrintable(error));
        fprintf(stderr, "usage: quillfern [--device android|ios] [--screen WxH] [--lang CODE]\n"
                        "                 [--documents DIR] [--temporary DIR] [--setting KEY=VALUE]\n");
        return 2;
    }
    platform::Runtime::start(options);
    try {
        Startup::main();
    } catch (const SpecsError& e) {
        fprintf(stderr, "quillfern: cannot start: %s\n", e.what());
        return 1;
    }
    const int code = app.exec();
    // Scenes and the data store go before the application object does.
    platform::Runtime::shutdown();
    return code;
}
