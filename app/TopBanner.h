#pragma once
// The top banner: the 40-point title bar that every screen shows, hides and retitles.
// Fourteen instances live for the whole run on the overlay layer.
#include "platform/Display.h"

#include <QPointer>
#include <functional>
#include <memory>

class TopBanner {
public:
    TopBanner(const QString& key, const QString& title);
    virtual ~TopBanner();

    QString key() const { return key_; }
    // Showing stores the back action (when the banner has one) in onBackButton.
    virtual void show();
    virtual void hide();
    void toFront();
    bool isShown() const;
    virtual void setTitle(const QString& title);
    QString title() const;
    platform::Group* group() const { return group_; }

    // The back button's action; empty when the banner has no back button.
    std::function<void()> backAction;

protected:
    QString key_;
    QPointer<platform::Group> group_;
    QPointer<platform::Text> titleText_;
};

using TopBannerPtr = std::shared_ptr<TopBanner>;
