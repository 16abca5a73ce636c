#pragma once
// Inside the platform only: the Qt photo source's pieces.
#include "platform/PhotoSource.h"

#include <QImage>

namespace platform {

// preparePhotoFile's second half, for an image already in memory (a camera frame).
PhotoResult preparePhotoImage(QImage image, const QString& tempDir);
// Reads an image file within the decoding limits of every photo, upright and with its long
// edge at most maxEdge pixels; a null image and the text for the user when it cannot.
QImage readPhoto(const QString& sourcePath, int maxEdge, QString* error);

} // namespace platform
