#pragma once
// The release check: a new app version wipes what earlier releases derived or downloaded
// into the documents directory, keeping the life list and folders it does not name.
#include <QString>

namespace ReleaseManager {
// Runs to completion. Returns true when it wiped.
bool manage(const QString& documentsDir, const QString& appVersion);
bool manage();
} // namespace ReleaseManager
