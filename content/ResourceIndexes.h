#pragma once
// The index answer of a media pack, written as one resourceIndex.txt per species: the
// species' objects in answer order, each encoded as Qt's compact JSON, joined by ", ",
// inside "[" and "]". The answer is read element by element, so the work grows with its
// length and what is held at once with the objects of the species that have a folder,
// never with the whole answer; the files are those the whole answer decoded at once gives.
#include "platform/services/Worker.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace ResourceIndexes {

enum class Outcome {
    Written,
    NotAList,   // the body is no JSON array: nothing is written
    NotWritten, // a file could not be written; the ones before it may have been
    Stopped,    // the stop token was set first
};

struct Stats {
    qsizetype elements = 0;    // of the answer's array
    qsizetype species = 0;     // distinct species folders the objects name
    qsizetype objectsHeld = 0; // places of objects kept for the writing: those of species with a folder
    qsizetype filesWritten = 0;
};

// The six-digit folder name of a taxon id that is a non-negative integer; else empty.
QString taxonFolder(const QJsonValue& taxonId);

// For each species of the answer that has a folder in one of `folders` (the live pack
// folder and the staged one), writes its index into `into`/<folder>/resourceIndex.txt.
// Objects without a usable taxon_id and species without a folder are skipped.
Outcome write(const QByteArray& body, const QStringList& folders, const QString& into,
              const platform::StopToken& stop = {}, Stats* stats = nullptr);

} // namespace ResourceIndexes
