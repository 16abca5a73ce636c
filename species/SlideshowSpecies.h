#pragma once
// The species pager of every species-account tab: its pages are the species of the list
// that was open (curSpeciesList), at most three at a time (the current species and its
// neighbours). Each move rewrites curSpeciesIndex, curTaxon and the species banner's title
// and seen mark, so every tab follows the species the user swiped to.
#include "species/Slideshow.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Data;

class SlideshowSpecies : public Slideshow {
    Q_OBJECT
public:
    // Builds the page of one species; direction is empty for the pages built at the start,
    // "prev" for a page added on the left and "next" for one added on the right.
    using PageBuilder = std::function<platform::Group*(const QString& taxonId, const QString& direction)>;
    // Called after each page change with the element last added to the current page.
    using PageChange = std::function<void(platform::DisplayObject* lastAdded, const QString& curTaxon)>;

    // Reads curSpeciesList, curSpeciesIndex and data once; the pager keeps walking that list.
    // keepPages is accepted for the tabs' sake: a page that leaves the window is always
    // destroyed. onIdle, when given, runs 40 s after each move.
    static SlideshowSpecies* create(PageBuilder builder, bool keepPages = false, PageChange onPageChange = {},
                                    double y = 0, double restY = 0, std::function<void()> onIdle = {});
    ~SlideshowSpecies() override;

    // Move only within the list; each move starts its own idle timer.
    void nextImage() override;
    void prevImage() override;

    // The current species' 1-based position in the list, and the list's taxon ids.
    int speciesIndex() const { return k_; }
    const QStringList& taxa() const { return taxa_; }

    static constexpr int kIdleMs = 40000;

private:
    struct Start;
    SlideshowSpecies(Start&& s, PageChange onPageChange, double y, double restY,
                     std::function<void()> onIdle);
    void pageChanged(int slot);
    void retitle();
    void startIdleTimer();

    std::shared_ptr<Data> data_;
    PageBuilder builder_;
    PageChange onPageChange_;
    std::function<void()> onIdle_;
    QStringList taxa_;
    int k_ = 1;
    std::vector<quint64> idleTimers_;
};
