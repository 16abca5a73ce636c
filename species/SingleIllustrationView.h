#pragma once
// The full-screen viewer of one gallery page: its pictures in a zoomable image pager, the
// banner showing the current picture's caption. Each show builds a new pager from the
// parameters images, titles, index (1-based) and dirSet; each hide destroys it.
#include "platform/runtime/Scene.h"
#include "species/Slideshow.h"

#include <QPointer>

class SingleIllustrationView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void didShow(const platform::SceneParams& params) override;
    void willHide() override;
    void didHide() override;

    Slideshow* pager() const { return pager_; }

private:
    QPointer<Slideshow> pager_;
    QPointer<platform::Rect> strip_, background_;
    QStringList titles_;
};
