#pragma once
// One sighting with one photo, signed in, its photo post and its sighting post answered
// with the given bodies (status 200).
#include <QByteArray>

namespace fuzz {

void submitSighting(const QByteArray& photoAnswer, const QByteArray& sightingAnswer);

} // namespace fuzz
