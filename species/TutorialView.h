#pragma once
// The tutorial: full-width slides with page dots, a "More Information" bar that leads to the
// introduction and a "Skip Tutorial" bar. A tap or a swipe to the left above the skip bar
// shows the next slide, a swipe to the right the previous one; past the last slide the
// tutorial ends. On a first run it ends in the species list, afterwards in the settings.
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"

#include <QPointer>
#include <QVector>

class TutorialView : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;
    void willHide() override;
    void destroy() override;

    int slide() const { return slide_; }
    int slideCount() const { return int(slides_.size()); }
    platform::Image* slideImage() const { return image_; }
    platform::Circle* dot(int i) const { return dots_.value(i - 1); }
    platform::Text* caption() const { return caption_; }
    platform::Rect* line() const { return line_; }
    platform::Rect* moreBar() const { return moreBar_; }
    platform::Rect* skipBar() const { return skipBar_; }

private:
    void showSlide(int i);
    void next();
    void previous();
    void exit();
    void moreInformation();
    void showMainBars();
    bool onScreenTouch(const platform::TouchEvent& e);
    void removeListener();

    QStringList slides_;
    int slide_ = 1;
    bool hasText_ = false;
    QPointer<platform::Group> group_;
    QPointer<platform::Image> image_;
    QVector<QPointer<platform::Circle>> dots_;
    QPointer<platform::Rect> line_, moreBar_, skipBar_;
    QPointer<platform::Text> caption_;
    int listener_ = 0;
    int touchId_ = -1;
    double startX_ = 0;
};
