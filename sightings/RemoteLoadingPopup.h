#pragma once
// The modal box that covers the screen while a request to the server runs, then shows the
// outcome for 500 ms before it hands control back. It floats above every scene; its veil
// takes every touch. The owner keeps it; it removes its display objects itself once the
// outcome's continuation has run, and destroying it early removes them at once.
#include "platform/runtime/Clock.h"
#include "platform/display/Display.h"

#include <QPointer>
#include <functional>
#include <memory>

class RemoteLoadingPopup {
public:
    RemoteLoadingPopup(double width, double height, double x, double y, const QString& message);
    ~RemoteLoadingPopup();
    RemoteLoadingPopup(const RemoteLoadingPopup&) = delete;
    RemoteLoadingPopup& operator=(const RemoteLoadingPopup&) = delete;

    // Only the first outcome counts; later calls do nothing.
    void onSuccess(std::function<void()> continuation);
    void onFailure(std::function<void()> continuation);
    void destroy();

    bool isShown() const { return bool(group_); }
    QString message() const;
    platform::Group* group() const { return group_; }
    platform::Image* outcomeImage() const { return outcome_; }
    platform::Sprite* spinner() const { return spinner_; }

private:
    void settle(const QString& image, const QString& text, std::function<void()> continuation);
    QPointer<platform::Group> group_;
    QPointer<platform::Rect> veil_;
    QPointer<platform::Rect> box_;
    QPointer<platform::Text> message_;
    QPointer<platform::Sprite> spinner_;
    QPointer<platform::Image> outcome_;
    platform::Clock::Handle frame_ = 0;
    platform::Clock::Handle timer_ = 0;
    bool settled_ = false;
    double boxBottom_ = 0, spinnerY_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
