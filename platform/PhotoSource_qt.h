#pragma once
// Inside the platform only: the Qt photo source's pieces.
#include "platform/PhotoSource.h"

#include <QImage>

namespace platform {

// preparePhotoFile's second half, for an image already in memory (a camera frame).
PhotoResult preparePhotoImage(QImage image, const QString& tempDir);

} // namespace platform
