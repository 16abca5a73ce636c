/*
 * Rebuilds the species pager on each show and removes it on hide; the pager gets its pages from
 * buildPage, which stacks name, optional abundance bar and web view from the top down. Requests
 * made inside a web view come back through onUrlRequest, which either moves the pager or stores a
 * glossary term and changes the scene. The data, the pager and the current term are thus shared
 * between building a page and answering its links.
 */
#include "species/DescriptionView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "data/Data.h"
#include "species/AbundanceBar.h"
#include "species/GlossaryView.h"
#include "species/SlideshowSpecies.h"

using platform::Color;
using platform::vars;

void DescriptionView::willShow(const platform::SceneParams&) {
    if (auto bar = vars().get(keys::tabBarSpecies))
        bar->setSelected("Description");
    view()->clear();
    // buildPage reads data_, so it is fetched before the pager that calls buildPage is created.
    data_ = vars().get(keys::data);
    auto* content = new platform::Group(view());
    content->setPosition(0, S().TOP);
    // Every visit builds the pages afresh around curSpeciesIndex.
    pager_ =
        SlideshowSpecies::create([this](const QString& taxon, const QString&) { return buildPage(taxon); },
                                 false, [](platform::DisplayObject*, const QString&) {}, 0, 0);
    content->insert(pager_);
}

void DescriptionView::willHide() {
    if (pager_)
        pager_->removeSelf();
}

platform::Group* DescriptionView::buildPage(const QString& taxonId) {
    auto* page = new platform::Group();
    page->name = "page:" + taxonId;
    // A page is centred on its x, so its left edge lies half a width to the left.
    const double left = -S().W / 2;
    DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::white(), .x = left, .y = 40, .parent = page});
    const QString sciName = data_ ? data_->getSciName(taxonId).value_or(QString()) : QString();
    DisplayFunctions::createDisplayText(
        {.text = sciName, .font = "HelveticaOblique", .size = 14, .x = left + 5, .y = 50, .parent = page})
        ->name = "sciName";

    // The top of the web view, which also sets its height: on a screen 480 points high it gets 480
    // - 70 - 40 = 370 points without a region and 480 - 170 - 40 = 270 with one.
    double webTop = 70;
    const QString location = vars().get(keys::curLocation);
    if (location != "noloc") {
        const QString lang = vars().get(keys::curLanguage).left(2);
        DisplayFunctions::createDisplayText({.text = LocalizableStrings::getTerm("seasonalAbundance", lang),
                                             .font = "Helvetica-Bold",
                                             .size = 12,
                                             .x = left + 5,
                                             .y = 70,
                                             .parent = page})
            ->name = "abundanceHeading";
        DisplayFunctions::createDisplayText(
            {.text = location, .font = "Helvetica", .size = 14, .x = left + 5, .y = 85, .parent = page})
            ->name = "abundanceRegion";
        auto values = data_ ? data_->getAbundanceData(taxonId, location) : std::nullopt;
        // The bar is centred on its x, and 0 is the middle of the page. A species without values
        // for the region still gets the empty frame, and the web view moves down all the same.
        auto* bar = AbundanceBar::create(values, 0, 105);
        bar->name = "abundance";
        page->insert(bar);
        webTop = 170;
    }

    auto* web = new platform::WebView(page, S().W - 20, S().H - webTop - 40);
    web->name = "description";
    DisplayFunctions::setObjPos(web, 0, 0, left + 10, webTop);
    web->setHasBackground(false);
    web->onUrlRequest = [this](const platform::UrlRequest& r) { onUrlRequest(r); };
    // Without data the page still appears, with a blank name and an empty web view.
    if (data_) {
        const DescriptionPageRef ref = data_->getDescriptionPage(taxonId);
        web->request(ref.fileName, ref.baseDir);
    }
    return page;
}

void DescriptionView::onUrlRequest(const platform::UrlRequest& r) {
    // The page's own load is no request of the user's.
    if (r.url.isEmpty() || r.type == platform::UrlRequest::Load || !pager_)
        return;
    // The address ends in the direction of the swipe: a swipe to the left brings in the next
    // species, one to the right the previous.
    if (r.url.endsWith("left")) {
        pager_->nextImage();
    } else if (r.url.endsWith("right")) {
        pager_->prevImage();
    } else if (const QString term = GlossaryView::termFromUrl(r.url); !term.isEmpty()) {
        // Only a term of the glossary opens it.
        if (!data_ || !data_->getGlossaryTerms().contains(term))
            return;
        // The term must be stored before the scene changes, because GlossaryView::willShow reads
        // it to choose its page.
        vars().set(keys::curGlossaryTerm, term);
        platform::composer().gotoScene(scenes::GlossaryView);
        shell::changeBanner(keys::topBannerGlossary);
    }
}
