/*
 * Lays slides out in three slots, left, centre and right, and moves them by setting or tweening x.
 * Both constructors fill slides_, then setUp places the slides and starts listening for touches.
 * touch drags the current slide with its neighbours and, on release, calls nextImage, prevImage or
 * cancelMove; the first two end in initImage, which parks the neighbours and reports the new
 * index. That callback may call replaceGroup, which changes slides_ and imgNum_, so pointers into
 * slides_ do not survive a page change.
 */
#include "species/Slideshow.h"
#include "core/Globals.h"
#include "controls/ZoomableImage.h"
#include "platform/runtime/Device.h"
#include "platform/display/Stage.h"
#include "species/PageTouch.h"

#include <QFileInfo>
#include <algorithm>

using platform::TouchEvent;
namespace transition = platform::transition;

namespace {

// The content area fills the window, so the top of the visible screen is content y 0.
constexpr double kScreenOriginY = 0;

double areaWidth() {
    return platform::device().content().width;
}

QString findZoomable(const QString& file) {
    const QString found = findMediaFile(file);
    return found.isEmpty() ? platform::device().resourceDir() + "/" + file : found;
}

} // namespace

Slideshow::Slideshow(const QStringList& imageFiles, ChangeCallback onChange, const QStringList& baseDirs,
                     bool zoomable, double y, double restY)
    : onChange_(std::move(onChange)), zoomable_(zoomable) {
    const auto& area = platform::device().content();
    for (int i = 0; i < imageFiles.size(); ++i) {
        const QString& file = imageFiles[i];
        const QString dir = baseDirs.value(i, platform::device().resourceDir());
        auto* img = new platform::Image(this, zoomable ? findZoomable(file) : dir + "/" + file);
        img->setX(0);
        // An area of 400 x 800 and a picture of 800 x 800 give 0.95 * min(0.5, 1) = 0.475, so it
        // is shown 380 wide. This comes before addSlide, which records the current scale as the
        // rest scale.
        if (img->width() > area.width || img->height() > area.height) {
            const double s = 0.95 * std::min(area.width / img->width(), area.height / img->height());
            img->setScale(s, s);
        }
        addSlide(img);
    }
    setUp(y, restY);
    if (zoomable)
        makeZoomable();
}

// Needs setUp to have run, because the oY copied to each image is set there.
void Slideshow::makeZoomable() {
    for (Slide& sl : slides_) {
        // The spring-back of a pinch goes to the centre slot, where a current slide rests.
        sl.oX = centreX();
        ZoomableImage* z = ZoomableImage::makePinchZoom(sl.obj);
        z->oX = sl.oX;
        z->oY = sl.oY;
        z->oXS = sl.oXS;
        z->oYS = sl.oYS;
        z->wasTwoTouches = false;
        QPointer<platform::DisplayObject> img = sl.obj;
        // Returning false leaves the start of the touch to the pager's own listener too, which
        // needs it to set the focus.
        sl.obj->addTouchListener([img](const TouchEvent& e) {
            if (img && e.phase == TouchEvent::Began)
                ZoomableImage::addTouch(img, e);
            return false;
        });
    }
    QPointer<Slideshow> self(this);
    // The handler is set on the class, not on one image, so a call may still come after this pager
    // is gone; self then stops it.
    ZoomableImage::setOnSlide([self](const TouchEvent& e, int count) {
        if (self)
            self->touch(e, true, count);
    });
}

Slideshow::Slideshow(const std::vector<platform::Group*>& pages, ChangeCallback onChange, double y,
                     double restY)
    : onChange_(std::move(onChange)) {
    // Pages of the left-edge layout draw their content from x 0.
    if (y < 0)
        shift_ = -S().W / 2;
    for (platform::Group* page : pages) {
        if (!page)
            continue;
        insert(page);
        addSlide(page);
    }
    setUp(y, restY);
}

void Slideshow::addSlide(platform::DisplayObject* obj) {
    Slide sl;
    sl.obj = obj;
    sl.oXS = obj->xScale();
    sl.oYS = obj->yScale();
    slides_.push_back(sl);
}

void Slideshow::setUp(double y, double restY) {
    setPosition(0, y >= 0 ? kScreenOriginY : 0);
    slideY_ = y >= 0 ? y : 0;
    for (size_t i = 0; i < slides_.size(); ++i) {
        Slide& sl = slides_[i];
        sl.oX = sl.obj->x() + sl.obj->width() / 4;
        sl.oY = y < 0 ? 0 : restY;
        // The first slide is current; the others wait on the right until a move or jump parks
        // them.
        sl.obj->setPosition(i == 0 ? centreX() : rightX(), slideY_);
    }
    imgNum_ = 1;
    listenerId_ = addTouchListener([this](const TouchEvent& e) { return touch(e, false, 1); });
}

Slideshow::~Slideshow() {
    for (Slide& sl : slides_)
        if (sl.obj)
            transition::cancelAll(sl.obj);
}

// With the area and S().W both 400 wide, the centre, left and right slots are 200, -200 and 600;
// pages laid out from the left edge are shifted by -200 and get 0, -400 and 400.
double Slideshow::centreX() const {
    return areaWidth() / 2 + shift_;
}
double Slideshow::leftX() const {
    return -areaWidth() / 2 + shift_;
}
double Slideshow::rightX() const {
    return 3 * areaWidth() / 2 + shift_;
}

// Null for a number outside the row and for a slide whose object is gone, so callers can ask for
// imgNum_ - 1 or imgNum_ + 1 without a range check.
Slideshow::Slide* Slideshow::at(int n) {
    if (n < 1 || n > int(slides_.size()) || !slides_[size_t(n - 1)].obj)
        return nullptr;
    return &slides_[size_t(n - 1)];
}

const Slideshow::Slide* Slideshow::slide(int n) const {
    return const_cast<Slideshow*>(this)->at(n);
}

platform::DisplayObject* Slideshow::image(int n) const {
    const Slide* sl = slide(n);
    return sl ? sl->obj.data() : nullptr;
}

bool Slideshow::touch(const TouchEvent& e, bool handOn, int) {
    // A zoomable image hands over the drags it does not use; only the start comes directly.
    if (zoomable_ && !handOn && e.phase != TouchEvent::Began)
        return false;
    Slide* cur = at(imgNum_);
    if (!cur)
        return false;
    switch (e.phase) {
    case TouchEvent::Began:
        cur->isFocus = true;
        touchSlide_ = cur->obj;
        startPos_ = prevPos_ = e.x;
        return true;
    case TouchEvent::Moved: {
        if (!cur->isFocus)
            return false;
        // A slide still gliding into the centre would pull against the finger.
        transition::cancel(tween_);
        tween_ = 0;
        const double dx = e.x - prevPos_;
        prevPos_ = e.x;
        for (int n : {imgNum_ - 1, imgNum_, imgNum_ + 1})
            if (Slide* sl = at(n))
                sl->obj->setX(sl->obj->x() + dx);
        return true;
    }
    case TouchEvent::Ended:
    case TouchEvent::Cancelled: {
        if (!cur->isFocus)
            return false;
        // The whole way from the start, not the last step. A touch begun at 300 and released at
        // 239 gives -61 and goes to the next slide; released at 240 it gives -60 and springs back.
        const double d = e.x - startPos_;
        // Undoes a pinch before the slide leaves. It uses cur, so it must run before nextImage or
        // prevImage, whose callback may rearrange slides_.
        auto resetCurrent = [cur] {
            cur->obj->setScale(cur->oXS, cur->oYS);
            cur->obj->setY(cur->oY);
        };
        if (d < -kMoveDistance && imgNum_ < numImages()) {
            resetCurrent();
            nextImage();
        } else if (d > kMoveDistance && imgNum_ > 1) {
            resetCurrent();
            prevImage();
        } else {
            cancelMove();
        }
        if (e.phase == TouchEvent::Cancelled)
            cancelMove();
        platform::stage().setFocus(nullptr, e.id);
        // cur may now point at another slide, so the touched one is found by its object; none
        // matches if it was destroyed meanwhile.
        for (Slide& sl : slides_)
            if (sl.obj && sl.obj == touchSlide_)
                sl.isFocus = false;
        touchSlide_ = nullptr;
        return true;
    }
    }
    return false;
}

void Slideshow::slideTo(int n, double x, bool withRestY, transition::Handle* handle) {
    Slide* sl = at(n);
    if (!sl)
        return;
    platform::TweenParams p;
    p.x = x;
    if (withRestY)
        p.y = sl->oY;
    p.time = kSlideMs;
    p.easing = platform::Easing::OutExpo;
    const transition::Handle h = transition::to(sl->obj, p);
    if (handle)
        *handle = h;
}

void Slideshow::nextImage() {
    if (!at(imgNum_) || !at(imgNum_ + 1))
        return;
    slideTo(imgNum_, leftX(), true, nullptr);
    slideTo(imgNum_ + 1, centreX(), false, &tween_);
    // The index moves before the callback runs, because replaceGroup corrects imgNum_ from the new
    // value.
    ++imgNum_;
    initImage(imgNum_);
}

void Slideshow::prevImage() {
    if (!at(imgNum_) || !at(imgNum_ - 1))
        return;
    slideTo(imgNum_, rightX(), true, nullptr);
    slideTo(imgNum_ - 1, centreX(), false, &tween_);
    --imgNum_;
    initImage(imgNum_);
}

void Slideshow::cancelMove() {
    slideTo(imgNum_, centreX(), false, nullptr);
    slideTo(imgNum_ - 1, leftX(), false, nullptr);
    slideTo(imgNum_ + 1, rightX(), false, nullptr);
}

void Slideshow::initImage(int n) {
    if (Slide* next = at(n + 1))
        next->obj->setX(rightX());
    if (Slide* prev = at(n - 1))
        prev->obj->setX(leftX());
    // Last: the owner may swap slides from inside the callback.
    if (onChange_)
        onChange_(n);
}

// Sets the positions without a tween; the callback runs even when n was already current.
void Slideshow::jumpToImage(int n) {
    if (n < 1 || n > numImages())
        return;
    for (int i = 1; i <= numImages(); ++i)
        if (Slide* sl = at(i))
            sl->obj->setX(i < n ? leftX() : i > n ? rightX() : centreX());
    imgNum_ = n;
    initImage(n);
}

void Slideshow::replaceGroup(int oldIndex, int newIndex, platform::Group* group) {
    Slide* old = at(oldIndex);
    if (!old || !group)
        return;
    Slide sl;
    sl.obj = group;
    sl.oX = old->obj->x();
    sl.oY = old->oY;
    // Taking a slide from the left lowers the current one's number: on slide 3 of 3,
    // replaceGroup(1, 3, group) makes it slide 2. The other direction mirrors this, and slide 1
    // becomes 2.
    if (oldIndex < newIndex) {
        group->setX(rightX());
        --imgNum_;
    } else if (newIndex < oldIndex) {
        group->setX(leftX());
        ++imgNum_;
    } else {
        group->setX(old->obj->x());
    }
    group->setY(slideY_);
    // The one place a page leaves the window: it is destroyed here and nowhere else.
    platform::DisplayObject* gone = old->obj;
    if (touchSlide_ == gone)
        touchSlide_ = nullptr;
    // old points into slides_ and is not valid after this erase; gone was copied for the steps
    // below.
    slides_.erase(slides_.begin() + (oldIndex - 1));
    transition::cancelAll(gone);
    gone->removeSelf();
    // The position is taken in the shortened row: with three slides, newIndex 3 gives 2, which is
    // now its end.
    const int pos = std::clamp(newIndex - 1, 0, int(slides_.size()));
    slides_.insert(slides_.begin() + pos, sl);
    insert(group);
}

void Slideshow::cleanUp() {
    if (listenerId_)
        removeTouchListener(listenerId_);
    listenerId_ = 0;
}
