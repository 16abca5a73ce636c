#pragma once
// The update progress screen: the edition's title, the app icon, an arch of five loading
// icons, a progress bar with the megabytes so far, and Cancel. Shown while an update runs.
#include "platform/controls/Button.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Scene.h"

#include <QPointer>
#include <QVariant>
#include <array>

class UpdateContentView : public platform::Scene {
public:
    ~UpdateContentView() override;
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;
    void didHide() override;

    // "Updating content (X/Y) MB" for byte counts, in megabytes of 1,000,000 bytes.
    static QString progressText(qint64 downloaded, qint64 total);
    // Megabytes to the nearest hundredth, halves up, without trailing zeros.
    static QString megabytes(qint64 bytes);

    // For tests: the 1-based marked loading icon, and the parts of the bar.
    platform::Text* statusText() const { return status_; }
    platform::Rect* track() const { return track_; }
    platform::Rect* fill() const { return fill_; }
    platform::Button* cancelButton() const { return cancel_; }

private:
    void resetLook();
    void stopTimers();
    void animate();
    void poll();
    void onCancel();

    QPointer<platform::Text> status_;
    QPointer<platform::Rect> track_, fill_;
    QPointer<platform::Button> cancel_;
    std::array<QPointer<platform::Image>, 5> icons_;
    int marked_ = 1;
    platform::Clock::Handle animation_ = 0, polling_ = 0;
};
