/*
 * Shows each species' recordings as a tappable list inside a species pager and plays one at a
 * time. willShow builds the pager, which calls buildPage for its pages; a SoundsPage hangs under
 * each page's group and holds the recordings, loaded sounds and play flags. Touches on a list go
 * to its page, which passes horizontal drags to the pager, while a released row toggles its
 * recording. The playing channel is kept by the scene, so a swipe alone does not stop it but
 * leaving the tab does.
 */
#include "species/SoundsView.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/LocalizableStrings.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/Specs.h"
#include "data/Data.h"
#include "species/PageTouch.h"

#include <cmath>

using platform::Color;
using platform::TouchEvent;
using platform::vars;

namespace {

constexpr const char* kPlayIcon = "Brantis-Images.xcassets/controls_play.imageset/controls_play.png";
constexpr const char* kPauseIcon = "Brantis-Images.xcassets/controls_pause.imageset/controls_pause.png";

} // namespace

// One species' page: its recordings, their loaded sounds and play states, and the list.
class SoundsPage : public QObject {
public:
    SoundsPage(platform::Group* page, SoundsView* scene) : QObject(page), scene_(scene) {}
    // A recording outlives its page: the scene still holds its channel, which the next
    // tap, the idle stop or leaving the tab stops.
    ~SoundsPage() override { alive_ = false; }

    // items, sounds and audioStates run in parallel: one index means the same recording in all
    // three.
    QList<SoundItem> items;
    std::vector<platform::SoundPtr> sounds;
    std::vector<bool> audioStates;
    QPointer<platform::TableView> list;
    QString taxonId;

    void reload() {
        if (list)
            list->reloadData();
    }

    void release(int item) {
        if (item < 0 || item >= int(items.size()))
            return;
        // Read before the flags are cleared below: it decides whether this tap stops a recording
        // or starts one.
        const bool wasPlaying = audioStates[size_t(item)];
        SoundsView* scene = scene_;
        if (scene)
            scene->stopAll();
        if (!alive_)
            return;
        const platform::SoundPtr sound = sounds[size_t(item)];
        std::fill(audioStates.begin(), audioStates.end(), false);
        // An item without a loaded sound has nothing to play and stays off.
        if (!wasPlaying && sound) {
            // The recording can end after the page is gone, so the callback checks a guarded
            // pointer.
            QPointer<SoundsPage> self(this);
            const int channel = platform::audio().play(sound, [self, item](const platform::AudioCompletion&) {
                if (!self || !self->alive_)
                    return;
                if (item < int(self->audioStates.size()))
                    self->audioStates[size_t(item)] = false;
                self->reload();
            });
            if (scene)
                scene->channel_ = channel;
            // Channel 0 means nothing started, so the row keeps its play icon.
            audioStates[size_t(item)] = channel != 0;
        }
        reload();
    }

    // The raw touches of the list: horizontal drags go to the pager, vertical ones scroll.
    void touch(const TouchEvent& e) {
        TouchEvent ev = e;
        // A second start while a touch is in progress counts as a move of it.
        if (ev.phase == TouchEvent::Began && inProgress_)
            ev.phase = TouchEvent::Moved;
        if (ev.phase == TouchEvent::Began)
            inProgress_ = true;
        else if (ev.phase == TouchEvent::Ended || ev.phase == TouchEvent::Cancelled)
            inProgress_ = false;
        QPointer<platform::TableView> table = list;
        const bool toPager = drag_.handle(ev, [table](bool on) {
            if (table)
                table->setIsLocked(on);
        });
        // This pager is not zoomable, so it accepts every phase passed on here, not just the
        // start.
        if (toPager && scene_ && scene_->pager())
            scene_->pager()->touch(ev);
    }

private:
    SoundsView* scene_; // owns the view that holds the page
    // A QPointer is cleared only in ~QObject, after this class's destructor body; the flag covers
    // the time between.
    bool alive_ = true;
    bool inProgress_ = false;
    PageDrag drag_;
};

void SoundsView::willShow(const platform::SceneParams&) {
    if (auto bar = vars().get(keys::tabBarSpecies))
        bar->setSelected("Sounds");
    view()->clear();
    // Must be set before create, which builds the first pages and so reads data_ in buildPage.
    data_ = vars().get(keys::data);
    content_ = new platform::Group(view());
    content_->setPosition(0, S().TOP);
    const double y = S().H / 2 + S().TOP;
    // The last function runs 40 s after each swipe and stops whatever is playing then, even a
    // recording started a moment before.
    pager_ = SlideshowSpecies::create(
        [this](const QString& taxon, const QString&) { return buildPage(taxon); }, false, {}, y, y, [this] {
            if (content_)
                for (SoundsPage* page : content_->findChildren<SoundsPage*>())
                    page->reload();
            stopAll();
        });
    content_->insert(pager_);
}

void SoundsView::willHide() {
    stopAll();
}

void SoundsView::stopAll() {
    if (channel_)
        platform::audio().stop(channel_);
    // Cleared so that a later call does not stop a channel that is no longer this scene's.
    channel_ = 0;
    platform::audio().stopAll();
}

platform::Group* SoundsView::buildPage(const QString& taxonId) {
    // Made without a parent; the pager takes it in when it inserts the page.
    auto* group = new platform::Group();
    group->name = "page:" + taxonId;
    auto* page = new SoundsPage(group, this);
    page->taxonId = taxonId;
    page->items = data_ ? data_->getSounds(taxonId) : QList<SoundItem>{};
    for (const SoundItem& item : page->items) {
        const QString file = findMediaFile(item.soundFile);
        // A missing file still gets an entry, which keeps the indexes in step with items.
        page->sounds.push_back(file.isEmpty() ? nullptr : platform::audio().loadSound(file));
    }
    page->audioStates.assign(size_t(page->items.size()), false);

    QPointer<SoundsPage> guard(page);
    platform::TableViewOptions o;
    // The page sits at its slide's y (half the screen below the content group's top).
    o.left = -S().W / 2;
    // With H 800 and TOP 40 this is 80 - 440 - 40 = -400. The content group stands at 40 and the
    // slide at 440, so the list begins at 40 + 440 - 400 = 80 on the screen, 40 below TOP.
    o.top = S().TOP + 40 - (S().H / 2 + S().TOP) - S().TOP;
    o.width = S().W;
    o.height = S().H - 80;
    o.backgroundColor = Color::rgb(0.92, 0.92, 0.92);
    o.listener = [guard](const TouchEvent& e) {
        if (guard)
            guard->touch(e);
    };
    o.onRowTouch = [guard](const platform::TableRowTouchEvent& e) {
        if (!guard || e.phase != "release" || !e.row)
            return;
        // The header and the "nosound" row carry no item, so they give -1 and taps on them do
        // nothing.
        const int item = e.row->params.value("item", -1).toInt();
        if (item >= 0)
            guard->release(item);
    };
    // Rows are drawn from the page's state at that moment, so reloading the list is enough to
    // change the icons and the recordist.
    o.onRowRender = [guard](platform::TableRow* row) {
        if (!guard)
            return;
        const QString kind = row->params.value("kind").toString();
        const double W = S().W;
        const Color lineGrey = Color::rgb(0.75, 0.75, 0.75);
        if (kind == "header") {
            const auto data = vars().get(keys::data);
            const std::optional<QString> thumb = data ? data->getThumbnail(guard->taxonId) : std::nullopt;
            QString file = thumb ? findMediaFile(*thumb) : QString();
            if (file.isEmpty())
                file = "essentialImages/noPhoto" + Specs::get().app + ".png";
            auto* img = DisplayFunctions::createDisplayImg(file, 0, 0, 0.5, 0, W / 2, 20, row);
            img->name = "thumbnail";
            // Brings the thumbnail to a height of 160: one 320 high gets the scale 0.5. The test
            // avoids a division by zero.
            if (img->height() > 0)
                img->setScale(160 / img->height(), 160 / img->height());
            // release leaves at most one flag set, so one recordist is drawn at most, and none
            // while every flag is off.
            for (size_t i = 0; i < guard->audioStates.size(); ++i)
                if (guard->audioStates[i]) {
                    auto* author = DisplayFunctions::createDisplayText(guard->items[qsizetype(i)].author,
                                                                       platform::Text::systemFont(), 14, 1, 0.5,
                                                                       W - 10, 180, row);
                    author->name = "recordist";
                }
            DisplayFunctions::createRect(W, 1, 0, 0, 0, 199, lineGrey, row);
            return;
        }
        if (kind == "nosound") {
            DisplayFunctions::createRect(0.6 * W, 0.2 * S().H, 0.5, 0, W / 2, 80, Color::white(), row);
            const QString lang = vars().get(keys::curLanguage).left(2);
            auto* t = new platform::Text(row, LocalizableStrings::getTerm("noSounds", lang), "Helvetica", 16,
                                         0.5 * W, 0.1 * S().H, platform::TextAlign::Center);
            t->setPosition(W / 2, 0.25 * S().H);
            t->name = "noSounds";
            return;
        }
        const int i = row->params.value("item").toInt();
        const SoundItem& item = guard->items[i];
        const double h = row->params.value("h").toDouble();
        // Rows taller than 50 hold a title too wide for one line, which gets a height of 36
        // instead of 18.
        auto* title = new platform::Text(row, item.title, "Helvetica", 14, 0.75 * W, h > 50 ? 36 : 18);
        title->name = "title";
        if (item.subssp) {
            DisplayFunctions::setObjPos(title, 0, 0, 30, 8);
            // The subspecies goes below the title: at 28 under a title 18 high.
            const double y = 10 + title->height();
            auto* label = DisplayFunctions::createDisplayText("subssp: ", "Helvetica", 14, 0, 0, 30, y, row);
            label->name = "subsspLabel";
            DisplayFunctions::createDisplayText(*item.subssp, "HelveticaOblique", 14, 0, 0, 30 + label->width() + 5,
                                                y, row)
                ->name = "subssp";
        } else {
            DisplayFunctions::setObjPos(title, 0, 0.5, 30, h / 2);
        }
        const bool playing = guard->audioStates[size_t(i)];
        auto* icon = DisplayFunctions::createDisplayImg(playing ? kPauseIcon : kPlayIcon, 20, 20, 0, 0.5, W - 40,
                                                        h / 2, row);
        icon->name = playing ? "pause" : "play";
        DisplayFunctions::createRect(W, 1, 0, 0, 0, h - 1, lineGrey, row);
    };
    auto* list = new platform::TableView(group, o);
    list->name = "sounds";
    page->list = list;

    list->insertRow({.rowHeight = kHeaderHeight,
                     .rowColor = Color::white(),
                     .rowColorOver = Color::white(),
                     .params = {{"kind", "header"}}});
    for (int i = 0; i < page->items.size(); ++i) {
        // The limit is the width the title gets in its row. With W 400 that is 300: a title 310
        // wide gets a row of 70, one 290 wide a row of 50. The height travels along as h, because
        // the drawing of the row depends on it.
        const platform::Text measure(nullptr, page->items[i].title, "Helvetica", 14);
        const double h = measure.width() > 0.75 * S().W ? 70 : 50;
        list->insertRow({.rowHeight = h,
                         .rowColor = Color::white(),
                         .rowColorOver = Color::rgb(0.75, 0.75, 0.75, 0.5),
                         .params = {{"kind", "item"}, {"item", i}, {"h", h}}});
    }
    if (page->items.isEmpty())
        list->insertRow({.rowHeight = S().H - 290,
                         .rowColor = Color::rgb(0.9, 0.9, 0.9),
                         .rowColorOver = Color::rgb(0.9, 0.9, 0.9),
                         .params = {{"kind", "nosound"}}});
    return group;
}
