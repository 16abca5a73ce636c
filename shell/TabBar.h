#pragma once
// The bottom tab bars. TabBar is the main bar (`tabBar`: species list, contents, life list,
// settings and the Submit tab); TabBarSpecies (`tabBarSpecies`) builds on it with the
// species-account tabs. Both live for the whole run on the overlay layer, each with a
// selection overlay: a copy of the marked tab's image in the edition colour, above the bar.
#include "core/Shell.h"
#include "platform/display/Display.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

class PhotoMenu;

struct TabSpec {
    QString id;
    QString idleImage, selectedImage;
    QString scene; // empty: the tab opens no scene
    QString label;
};

class TabBar : public TabBarFace {
public:
    // The main bar, one tab per entry of the edition field mainTabs.
    TabBar();
    ~TabBar() override;
    TabBar(const TabBar&) = delete;
    TabBar& operator=(const TabBar&) = delete;

    QString key() const { return key_; }
    // The bar and its overlay.
    void show() override;
    void hide() override;
    // Raises the bar, then its overlay above it.
    void toFront() override;
    bool isShown() const override;
    // Marks the tab without running its press action and redraws the overlay on it. An id
    // that is not among the bar's tabs changes nothing.
    void setSelected(const QString& tabId) override;
    // Main bar: the current tab id (empty at start). Species bar: the marked tab's id.
    QString selected() const override { return current_; }

    QStringList tabs() const;
    int markedIndex() const { return marked_; }
    int overlayIndex() const { return overlayIndex_; }
    platform::Group* group() const { return group_; }
    platform::Image* selectionOverlay() const { return overlay_; }
    // The centre of tab i (0-based) on the screen.
    double tabX(int index) const;
    double tabY() const;
    QString tabLabel(int index) const;
    // The Submit tab's photo sheet, once a press made one.
    PhotoMenu* photoMenu() const { return photoMenu_.get(); }

protected:
    TabBar(const TabBarKey& key, QList<TabSpec> tabs, int overlayIndex);
    // A press, after the platform bar has marked the tab.
    virtual void onTabPress(int index);
    void mark(int index);
    void drawOverlay(int index);
    void build();

    QString key_;
    QList<TabSpec> specs_;
    QString current_;
    int marked_ = -1;
    int overlayIndex_ = -1;
    QPointer<platform::Group> group_;
    QPointer<platform::Image> overlay_;
    struct TabButton {
        QPointer<platform::Group> group;
        QPointer<platform::Image> idle, selected;
        QPointer<platform::Text> label;
    };
    QList<TabButton> buttons_;

private:
    void pressSubmit();
    std::unique_ptr<PhotoMenu> photoMenu_;
};

using TabBarPtr = std::shared_ptr<TabBar>;

// The tab bar stored under key as its shell class (null when absent or of another class).
template <typename T = TabBar> std::shared_ptr<T> tabBarAs(const TabBarKey& key) {
    return std::dynamic_pointer_cast<T>(platform::vars().get(key));
}
