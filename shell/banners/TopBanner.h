#pragma once
// The top banner: the title bar that every screen shows, hides and retitles. Fourteen
// instances live for the whole run on the overlay layer; each variant (TopBannerMain,
// TopBannerSpecies, ...) builds on this base and adds its own buttons.
#include "core/Shell.h"
#include "platform/controls/Button.h"
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

struct TitleSpec {
    QString text;
    QString font = "HelveticaBold";
    double size = 16;
    double x = 0;
    double anchorX = 0.5;
    double y = 20;
    double anchorY = 0.5;
    platform::Color color;

    // The title of most banners: 16-point bold, centred, in the edition colour.
    static TitleSpec common(const QString& text);
};

struct BackSpec {
    std::function<void()> action;
    bool visible = true;
};

class TopBanner : public virtual BannerFace {
public:
    TopBanner(const BannerKey& key, double height, const TitleSpec& title, std::optional<BackSpec> back);
    virtual ~TopBanner();
    TopBanner(const TopBanner&) = delete;
    TopBanner& operator=(const TopBanner&) = delete;

    QString key() const { return key_; }
    // Shows the banner; a banner built with a back spec stores its back action in
    // onBackButton (also while the back button itself is hidden).
    void show() override;
    // Hides the banner and its top line; onBackButton stays as it was.
    void hide() override;
    void toFront() override;
    bool isShown() const override;
    // Font size: the title spec's up to 20 bytes of UTF-8, else max(36 - bytes, 13).
    void setTitle(const QString& title) override;
    QString title() const override;

    void hideBackButton() override;
    void showBackButton() override;
    bool isBackButtonShown() const;
    void showTopLine();
    void hideTopLine();
    bool isTopLineShown() const;
    void insert(platform::DisplayObject* obj);

    platform::Group* group() const { return group_; }
    platform::Text* titleText() const { return titleText_; }
    platform::Button* backButton() const { return backButton_; }
    double height() const { return height_; }

    // The back spec's action; empty when the banner has no back button.
    std::function<void()> backAction;

    // The shared title-size rule.
    static double titleSize(const QString& text, double specSize);

protected:
    // A text button of the banners: rounded, grey, label in the edition colours, centred at (x, 20).
    platform::Button* makeTextButton(const QString& label, double x, std::function<void()> onRelease);
    // An icon button tinted with the edition colour, centred at (x, 20).
    platform::Button* makeIconButton(const QString& idle, const QString& pressed, double size, double x,
                                     std::function<void()> onRelease);

    QString key_;
    double height_;
    TitleSpec titleSpec_;
    QPointer<platform::Group> group_;
    QPointer<platform::Rect> topLine_;
    QPointer<platform::Text> titleText_;
    QPointer<platform::Button> backButton_;
};

using TopBannerPtr = std::shared_ptr<TopBanner>;

// The banner stored under key as its shell class (null when absent or of another class).
template <typename T = TopBanner> std::shared_ptr<T> bannerAs(const BannerKey& key) {
    return std::dynamic_pointer_cast<T>(platform::vars().get(key));
}
