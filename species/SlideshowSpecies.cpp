/*
 * Keeps a window of at most three pages over a longer species list and slides it along as the user
 * swipes. create works out the window before the object exists; the constructor's jump then runs
 * pageChanged, as does each later move. pageChanged turns the slot reached into a list position,
 * swaps the far page when needed, and stores the shared index and taxon before it updates the
 * banner and calls the owner.
 */
#include "species/SlideshowSpecies.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "data/Data.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Scene.h"

#include <QPointer>
#include <algorithm>

using platform::vars;

// Holds what create has worked out, because the base constructor needs the pages before any member
// of this class is set.
struct SlideshowSpecies::Start {
    PageBuilder builder;
    QStringList taxa;
    int k = 1;
    std::vector<platform::Group*> pages;
    int slot = 1;
};

SlideshowSpecies* SlideshowSpecies::create(PageBuilder builder, bool, PageChange onPageChange, double y,
                                           double restY, std::function<void()> onIdle) {
    Start s;
    s.builder = std::move(builder);
    for (const QVariant& entry : vars().get(keys::curSpeciesList))
        s.taxa << entry.toMap().value("taxonid").toString();
    const int n = int(s.taxa.size());
    s.k = std::clamp(vars().get(keys::curSpeciesIndex, 1), 1, std::max(n, 1));

    // The window: the current species and its neighbours, in list order.
    int first = 1, last = n;
    // With five species, index 1 gives pages 1 to 3 and slot 1, index 3 gives 2 to 4 and slot 2,
    // index 5 gives 3 to 5 and slot 3.
    if (n >= 3) {
        const int c = std::clamp(s.k, 2, n - 1);
        first = c - 1;
        last = c + 1;
        s.slot = s.k == 1 ? 1 : s.k == n ? 3 : 2;
    } else {
        s.slot = n == 2 ? s.k : 1;
    }
    for (int i = first; i <= last && s.builder; ++i)
        s.pages.push_back(s.builder(s.taxa[i - 1], QString()));
    return new SlideshowSpecies(std::move(s), std::move(onPageChange), y, restY, std::move(onIdle));
}

SlideshowSpecies::SlideshowSpecies(Start&& s, PageChange onPageChange, double y, double restY,
                                   std::function<void()> onIdle)
    : Slideshow(
          s.pages, [this](int slot) { pageChanged(slot); }, y, restY),
      data_(vars().get(keys::data)), builder_(std::move(s.builder)),
      onPageChange_(std::move(onPageChange)), onIdle_(std::move(onIdle)), taxa_(std::move(s.taxa)), k_(s.k) {
    // pageChanged uses the members, so this first call has to wait until they are set. It leaves
    // k_ as it is, since the slot already matches it.
    jumpToImage(s.slot);
    retitle();
}

SlideshowSpecies::~SlideshowSpecies() {
    for (quint64 h : idleTimers_)
        platform::clock().cancel(h);
}

void SlideshowSpecies::nextImage() {
    if (k_ >= int(taxa_.size()))
        return;
    Slideshow::nextImage();
    startIdleTimer();
}

void SlideshowSpecies::prevImage() {
    if (k_ <= 1)
        return;
    Slideshow::prevImage();
    startIdleTimer();
}

void SlideshowSpecies::startIdleTimer() {
    if (!onIdle_)
        return;
    // Earlier timers keep running: each fires 40 s after its own move.
    QPointer<SlideshowSpecies> self(this);
    // The timer's id is known only after the call returns, so the callback finds it through this
    // shared value.
    auto handle = std::make_shared<quint64>(0);
    *handle = platform::clock().after(kIdleMs, [self, handle] {
        if (!self)
            return;
        std::erase(self->idleTimers_, *handle);
        // The copy keeps the function alive should it destroy the pager.
        if (auto fn = self->onIdle_)
            fn();
    });
    idleTimers_.push_back(*handle);
}

void SlideshowSpecies::pageChanged(int slot) {
    const int n = int(taxa_.size());
    if (n == 0)
        return;
    // Slot 2 means a move only from an end of the list: back from the last species or forward from
    // the first. With two species, k_ = 2 in slot 2 is a resting position, not a move.
    const bool backward = slot == 1 || (slot == 2 && k_ == n && k_ != 2);
    const bool forward = slot == 3 || (slot == 2 && k_ == 1);
    if (backward && k_ > 1) {
        --k_;
        if (k_ > 1 && k_ != n - 1 && builder_)
            replaceGroup(3, 1, builder_(taxa_[k_ - 2], "prev"));
    } else if (forward && k_ < n) {
        ++k_;
        // With five species, going from 3 to 4 drops page 2 and adds page 5. Arriving at 2 or 5
        // swaps nothing, because the window already holds the pages needed.
        if (k_ < n && k_ != 2 && builder_)
            replaceGroup(1, 3, builder_(taxa_[k_], "next"));
    }
    vars().set(keys::curSpeciesIndex, k_);
    vars().set(keys::curTaxon, taxa_[k_ - 1]);
    retitle();
    if (onPageChange_) {
        auto* page = qobject_cast<platform::Group*>(getImage());
        platform::DisplayObject* last =
            page && page->numChildren() > 0 ? page->child(page->numChildren() - 1) : nullptr;
        onPageChange_(last, taxa_[k_ - 1]);
    }
}

void SlideshowSpecies::retitle() {
    if (taxa_.isEmpty())
        return;
    const QString taxon = taxa_[k_ - 1];
    auto banner = shell::banner<SpeciesBannerFace>(keys::topBannerSpecies);
    if (!banner)
        return;
    if (data_) {
        const bool scientific = vars().get(keys::nameType) == "scientificName";
        banner->setTitle(
            (scientific ? data_->getSciName(taxon) : data_->getComName(taxon)).value_or(QString()));
    }
    banner->updateSeenImage();
}
