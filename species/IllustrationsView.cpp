/*
 * Builds one scrolling column of illustrations for each species page. Files found in the documents
 * folder are placed first, then those in the app's resources, and what is left gets placeholders
 * while downloads run. Each picture goes in at the Layout's cursor and adds itself to the
 * GalleryPage lists, which the viewer is later opened with. Layout and GalleryPage belong to the
 * page's group, so a download that finishes late can find out whether its page still exists.
 */
#include "species/IllustrationsView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/TaxonId.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/runtime/Device.h"
#include "species/GalleryPage.h"

#include <QFileInfo>
#include <QUrl>

using platform::Color;
using platform::TouchEvent;
using platform::vars;

// The column of one page: where the next picture goes and the index it gets.
struct IllustrationsView::Layout : QObject {
    // The first caption's bottom edge thus lies at -15 + 45 = 30 and the first picture's top at
    // -15 + 50 = 35.
    double cursor = -15;
    // Counts from 1 like GalleryPage::tapIndex; picture n is entry n - 1 of the page's lists.
    int nextIndex = 1;
};

namespace {

// Places a picture (or, without a caption, a placeholder) at the page's layout cursor.
// path is the picture's file; listPath the name the viewer looks up (documents, then resources).
platform::Image* place(platform::ScrollView* scroll, GalleryPage* page, double* cursor, int* nextIndex,
                       const QString& path, const QString& listPath, const GalleryCaption* caption) {
    const double c = *cursor;
    if (caption)
        drawGalleryCaption(*caption, 10, c + 45, scroll->content());
    auto* img = DisplayFunctions::createDisplayImg(path, 0, 0, 0, 0, 10, c + 50, scroll->content());
    // Fits the picture to nine tenths of the screen width: at 320 points a picture 600 wide is
    // scaled by 288 / 600 = 0.48. An image of no width skips the division.
    if (img->width() > 0) {
        const double s = 0.9 * S().W / img->width();
        img->setScale(s, s);
    }
    *cursor = img->y() + img->contentHeight();
    // The scroll height only grows here, so a picture that lands in room already covered by
    // placeholders does not shorten the column.
    if (*cursor > scroll->scrollHeight())
        scroll->setScrollHeight(*cursor);
    const int index = *nextIndex;
    QPointer<GalleryPage> guard(page);
    // Returning false lets the touch go on to the column's listener, where GalleryPage::touch
    // opens the viewer at the index stored here. The index is captured by value, so each picture
    // keeps its own number.
    img->addTouchListener([guard, index](const TouchEvent&) {
        if (guard)
            guard->tapIndex = index;
        return false;
    });
    // The three lists and the index advance together, and a placeholder leaves them alone. After 3
    // pictures a placeholder carries index 4, which openViewer refuses while the list holds 3.
    if (caption) {
        ++*nextIndex;
        page->images << listPath;
        page->titles << caption->text();
        page->dirs << platform::device().documentsDir();
    }
    return img;
}

} // namespace

platform::Group* IllustrationsView::buildPage(const QString& taxonId) {
    auto* group = new platform::Group();
    group->name = "page:" + taxonId;
    auto* page = new GalleryPage(group, scenes::IllustrationsView);
    auto* layout = new Layout;
    layout->setParent(group);
    platform::ScrollView* scroll = addColumn(group, page);

    // The list of missing entries made below holds pointers into items, so items must stay alive
    // and unchanged until placeMissing returns.
    const QList<ImageItem> items =
        data_ ? data_->getIllustrationsAndTitles(taxonId, "illustrations") : QList<ImageItem>{};
    if (items.isEmpty()) {
        showNoIllustrations(scroll);
        return group;
    }
    const QList<const ImageItem*> missing = placeStored(scroll, page, layout, items);
    placeMissing(scroll, page, layout, taxonId, missing);
    return group;
}

platform::ScrollView* IllustrationsView::addColumn(platform::Group* group, GalleryPage* page) {
    // The page is centred on its slot; the pager's slides sit at half the screen height.
    platform::ScrollViewOptions o;
    // Positions count from the centre of the slide, so half the screen's width and height are
    // taken off to reach its top left corner.
    o.left = -S().W / 2;
    o.top = S().TOP + 40 - 0.5 * S().H;
    o.width = S().W;
    o.height = S().H - 80;
    QPointer<GalleryPage> guard(page);
    o.hideScrollBar = true;
    o.backgroundColor = Color::white();
    o.listener = [guard](const TouchEvent& e) {
        if (guard)
            guard->touch(e);
    };
    auto* scroll = new platform::ScrollView(group, o);
    scroll->name = "column";
    // The page state and the scroll view are both children of the group and one may go before the
    // other, hence a guarded pointer in each direction.
    page->lockScrolling = [scroll = QPointer<platform::ScrollView>(scroll)](bool on) {
        if (scroll)
            scroll->setIsLocked(on);
    };
    return scroll;
}

void IllustrationsView::showNoIllustrations(platform::ScrollView* scroll) {
    const QString lang = vars().get(keys::curLanguage).left(2);
    auto* t = new platform::Text(scroll->content(), LocalizableStrings::getTerm("noIllustrations", lang),
                                 "Helvetica", 16, 0.5 * S().W, 0.1 * S().H, platform::TextAlign::Center);
    t->setFillColor(Color::rgb(0.5, 0.5, 0.5));
    t->setPosition(0.5 * S().W, 0.25 * S().H);
    t->name = "noIllustrations";
}

QList<const ImageItem*> IllustrationsView::placeStored(platform::ScrollView* scroll, GalleryPage* page,
                                                       Layout* layout, const QList<ImageItem>& items) {
    const auto& dev = platform::device();
    const ContentFolder folder =
        Specs::get().contentFolders.value("illustrations", {"illustrations", "illustrations"});
    QList<const ImageItem*> inResources, missing;
    // Entries stored in documents are placed at once and the rest wait for the second pass, so the
    // column need not follow the list: with A in resources and B in documents, B comes first and
    // gets index 1.
    for (const ImageItem& item : items) {
        const QString documents = dev.documentsDir() + "/" + folder.documents + "/" + item.path;
        if (QFileInfo::exists(documents)) {
            const GalleryCaption c = GalleryCaption::of(item);
            // The full path loads the picture here; the list gets the path relative to the
            // documents directory.
            place(scroll, page, &layout->cursor, &layout->nextIndex, documents, folder.documents + "/" + item.path,
                  &c);
        } else {
            inResources << &item;
        }
    }
    for (const ImageItem* item : std::as_const(inResources)) {
        const QString resource = dev.resourceDir() + "/" + folder.resource + "/" + item->path;
        if (QFileInfo::exists(resource)) {
            const GalleryCaption c = GalleryCaption::of(*item);
            place(scroll, page, &layout->cursor, &layout->nextIndex, resource, folder.resource + "/" + item->path,
                  &c);
        } else {
            missing << item;
        }
    }
    return missing;
}

void IllustrationsView::placeMissing(platform::ScrollView* scroll, GalleryPage* page, Layout* layout,
                                     const QString& taxonId, const QList<const ImageItem*>& missing) {
    const auto& dev = platform::device();
    QPointer<GalleryPage> guard(page);
    const QString placeholder = "essentialImages/noPhoto" + Specs::get().app + ".png";
    // The taxon id names the downloaded files: only its canonical digits go into a file name.
    const std::optional<TaxonId> safeId = TaxonId::parse(taxonId);
    for (int n = 1; n <= missing.size(); ++n) {
        const ImageItem& item = *missing[n - 1];
        // The cursor is copied back so that placeholders stack below each other, while the index
        // copy is dropped because a placeholder uses up no number.
        double cursor = layout->cursor;
        int index = layout->nextIndex;
        QPointer<platform::Image> holder = place(scroll, page, &cursor, &index, placeholder, {}, nullptr);
        holder->name = "placeholder";
        layout->cursor = cursor;
        // Without a valid id there is no file name to save under, so the placeholder stays and
        // nothing is downloaded.
        if (!safeId)
            continue;

        // n is the position among the missing entries: id 123 with the second one gives
        // "1232.jpg".
        const QString name = safeId->text() + QString::number(n) + ".jpg";
        const QString file = dev.documentsDir() + "/" + name;
        const GalleryCaption caption = GalleryCaption::of(item);
        platform::Http::Request r;
        r.url = QUrl(item.url);
        r.maxBytes = kMaxDownloadBytes;
        QPointer<platform::ScrollView> scrollGuard(scroll);
        QPointer<Layout> layoutGuard(layout);
        // The callback runs after items is gone, so it holds its own copies of the caption and
        // names and guarded pointers to the page's objects. The handle is kept with the page.
        page->downloads.push_back(platform::http().download(
            r, file, [guard, scrollGuard, layoutGuard, holder, file, name, caption](const platform::Http::DownloadEvent& e) {
                if (e.phase != platform::Http::DownloadEvent::Phase::Ended || !guard || !scrollGuard ||
                    !layoutGuard)
                    return;
                // A failed download returns before the placeholder is removed, so the column keeps
                // showing it.
                if (e.response.isError || !e.savedToFile)
                    return;
                // A file that does not load as an image keeps its placeholder.
                if (!platform::Image(nullptr, file).isLoaded())
                    return;
                if (holder)
                    holder->removeSelf();
                // Pictures are placed in the order in which downloads finish, not in list order:
                // if the second missing one arrives first, it takes the upper place and the lower
                // index. The caption makes place() add it to the lists, so it can then be opened
                // in the viewer.
                place(scrollGuard, guard, &layoutGuard->cursor, &layoutGuard->nextIndex, file, name, &caption);
            }));
    }
    // The placeholders' room is given back: pictures that arrive take their places.
    layout->cursor -= missing.size() * kPlaceholderStep;
}
