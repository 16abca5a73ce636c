#pragma once
// Starts the platform for a demo window: the app's own options (device, settings, folders)
// plus the demo's own "--name value" pairs, with scratch folders unless given.
#include "platform/runtime/Runtime.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

class DemoStart {
public:
    // False, after printing the error and the usage line, when the options do not parse.
    bool start(const QApplication& app, const char* name, const char* usage) {
        QString error;
        platform::RunOptions options = platform::RunOptions::parse(app.arguments().mid(1), &rest_, &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\nusage: %s\n", name, qPrintable(error), usage);
            return false;
        }
        if (options.documentsDir.isEmpty())
            options.documentsDir = scratch_.path() + "/documents";
        if (options.temporaryDir.isEmpty())
            options.temporaryDir = scratch_.path() + "/temporary";
        platform::Runtime::start(options);
        return true;
    }

    // The value after the demo's own option, or an empty text.
    QString option(const QString& name) const {
        for (int i = 0; i + 1 < rest_.size(); ++i)
            if (rest_[i] == name)
                return rest_[i + 1];
        return {};
    }

private:
    QTemporaryDir scratch_;
    QStringList rest_;
};
