#pragma once
// A picture of part of the screen: what the stage shows inside a rectangle, in the screen's
// own pixels, and its saving as a JPEG file.
#include "platform/display/Display.h"

#include <QString>
#include <memory>

namespace platform {

class ScreenCapture {
public:
    // What the stage shows inside a rectangle of content points, at the device's pixels per
    // point; black where nothing is drawn. Null when the rectangle is empty or no stage is shown.
    static ScreenCapture ofRect(const Bounds& rect);

    bool isNull() const { return !d; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Writes the picture as a JPEG under path, replacing any file of that name. It goes through
    // a temporary file and a rename, so a failure leaves no half file and any old file as it
    // was. False, with the reason in error, when it could not be written.
    bool saveJpeg(const QString& path, QString* error = nullptr) const;

private:
    struct Private;
    std::shared_ptr<const Private> d;
};

} // namespace platform
