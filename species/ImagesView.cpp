/*
 * Builds one species' page for the pager: a list whose rows hold a caption with a scaled picture
 * below it. The row callback draws from the parameters stored with the row, while the page object
 * collects the paths and titles of the same pictures in the same order. Touches on the list go to
 * the page object, which gets a function to lock the list's scrolling.
 */
#include "species/ImagesView.h"
#include "controls/Talvane/widgetX.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "data/Data.h"
#include "platform/runtime/Device.h"
#include "species/GalleryPage.h"

using platform::Color;
using platform::TouchEvent;
using platform::vars;

platform::Group* ImagesView::buildPage(const QString& taxonId) {
    auto* group = new platform::Group();
    group->name = "page:" + taxonId;
    auto* page = new GalleryPage(group, scenes::ImagesView);
    // The callbacks hold this guarded pointer, so a late event finds null and does nothing once
    // the page object is gone.
    QPointer<GalleryPage> guard(page);

    widgetX::TableViewOptions o;
    // The page is centred on its slot; the pager's slides sit at half the screen height.
    o.left = -S().W / 2;
    // Measured from the slot's centre: with TOP = 20 and H = 568 this is 60 - 284 = -224, which is
    // 60 points below the screen's top.
    o.top = S().TOP + 40 - 0.5 * S().H;
    o.width = S().W;
    o.height = S().H - 80;
    o.hideScrollBar = true;
    o.noLines = true;
    o.listener = [guard](const widgetX::ListEvent& e) {
        const std::optional<TouchEvent> t = e.toTouch();
        if (t && guard)
            guard->touch(*t);
    };
    o.onRowRender = [guard](const widgetX::RowRenderEvent& e) {
        widgetX::RowView* row = e.row;
        const ImageItem item = row->params.value("data").value<ImageItem>();
        const int index = row->params.value("index").toInt();
        const GalleryCaption caption = GalleryCaption::of(item);
        const double h = drawGalleryCaption(caption, 10, 30, row);
        auto* photo =
            DisplayFunctions::createDisplayImg(findMediaFile(item.path), 0, 0, 0, 0, 10, 30 + h, row);
        photo->name = "photo";
        // A picture without width keeps its scale, which avoids a division by zero. One 600 wide
        // on a 320-point screen gets 0.9 * 320 / 600 = 0.48 and shows 288 wide.
        if (photo->width() > 0) {
            const double s = 0.9 * S().W / photo->width();
            photo->setScale(s, s);
        }
        photo->addTouchListener([guard, index](const TouchEvent&) {
            if (guard)
                guard->tapIndex = index;
            return false;
        });
    };
    o.onRowTouch = [](const widgetX::RowTouchEvent&) {};
    widgetX::TableView* list = widgetX::newTableView(group, o);
    list->name = "photos";
    page->lockScrolling = [list = QPointer<widgetX::TableView>(list)](bool on) {
        if (list)
            list->setIsLocked(on);
    };

    const QList<ImageItem> items =
        data_ ? data_->getIllustrationsAndTitles(taxonId, "photos") : QList<ImageItem>{};
    // Rows count from 1 but the page's lists from 0: index 1 belongs to images[0].
    int index = 1;
    for (const ImageItem& item : items) {
        page->images << item.path;
        page->titles << GalleryCaption::of(item).text();
        widgetX::RowOptions row;
        row.rowHeight = kRowHeight;
        row.rowColor = widgetX::RowColor{Color::white(), Color::white()};
        row.params = {{"data", QVariant::fromValue(item)}, {"index", index++}};
        list->insertRow(row);
    }
    return group;
}
