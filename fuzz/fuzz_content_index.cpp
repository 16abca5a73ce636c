// The content server's index answer: each species' objects go into its folder's
// resourceIndex.txt. What is written must be a JSON list of objects of that species.
#include "FuzzSupport.h"

#include "content/ResourceIndexes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const QString pack = fuzz::documentsDir() + "/fuzz-pack";
    const QStringList folders{"000042", "001101", "000000"};
    for (const QString& f : folders) {
        QDir().mkpath(pack + "/" + f);
        // A file left by an earlier input would otherwise be judged as this one's output.
        QFile::remove(pack + "/" + f + "/resourceIndex.txt");
    }
    const bool ok =
        ResourceIndexes::write(fuzz::bytes(data, size), {pack}, pack) == ResourceIndexes::Outcome::Written;
    for (const QString& f : folders) {
        QFile file(pack + "/" + f + "/resourceIndex.txt");
        // No file is a valid outcome: nothing was written for that species.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        // Any file found must come from a write that reported success, so one left behind by a
        // refused answer fails too, as does an empty list.
        bool good = ok && doc.isArray() && !doc.array().isEmpty();
        // One entry that belongs to another folder is enough to fail the whole file, since good
        // never turns true again.
        for (const QJsonValue& v : doc.array())
            good = good && ResourceIndexes::taxonFolder(v.toObject().value("taxon_id")) == f;
        if (!good) {
            fprintf(stderr, "resourceIndex.txt of %s is not a list of its own species\n", qPrintable(f));
            abort();
        }
    }
    return 0;
}
