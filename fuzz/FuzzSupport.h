#pragma once
// What every fuzz target shares: one application object and one platform with the test
// fakes, on the manual clock, over a scratch edition whose resource folder links to the
// shipped resources file by file, so a target can put its input in place of one of them.
#include "data/Data.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Starts the platform once per process; later calls return at once.
void start();

QString resourceDir();
QString documentsDir();
// Writes a file in place of the shipped one (or of an earlier input).
void writeResource(const QString& relative, const QByteArray& bytes);
void writeDocument(const QString& relative, const QByteArray& bytes);
void removeDocument(const QString& relative);

// The data store of the edition's language over the current files; null when it refuses
// them with a DataError (the failure the store promises for unreadable lists and texts).
DataPtr makeData();

// Answers the oldest waiting request whose address ends with `tail`, and runs the background
// jobs that the answer starts (its reading); false when none waits.
bool answer(const QString& tail, int status, const QByteArray& body);
// Advances the manual clock.
void advance(int ms);
// One frame of the manual clock: what waits 0 ms (the fake credential store's answers) runs.
void step();
// Forgets the requests sent and closes the alerts shown, so nothing piles up across inputs.
void forget();

// The input cut at each NUL byte into at least `parts` pieces (missing ones empty).
QList<QByteArray> split(const uint8_t* data, size_t size, int parts);
QByteArray bytes(const uint8_t* data, size_t size);

} // namespace fuzz
