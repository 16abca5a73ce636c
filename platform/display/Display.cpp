/*
 * Builds the tree of things shown on the stage and paints them through Qt's graphics scene. A
 * display object owns one graphics item, and that item calls back through two functions for its
 * rectangle and its painting. Position, scale, rotation, alpha and visibility go straight to the
 * item, while a change of size or anchor must pass through geometryChanged so that the item reads
 * its rectangle again. A Group owns its children, and their order in its list becomes their
 * stacking order. Constructors attach the item first and join the parent last, because insertion
 * uses the child's item at once. Changes of place, size or visibility are reported to the stage if
 * there is one.
 */
#include "platform/display/Display.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Device.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One graphics item class for every display object: it asks its object for the
// rectangle and the painting.
class ObjectItem : public QGraphicsItem {
public:
    // Reads the rectangle at once, so an object has to set its size fields before it builds its
    // item; Image and Text work out w_ and h_ first for this reason. A null rect leaves an empty
    // rectangle.
    ObjectItem(std::function<QRectF()> rect, std::function<void(QPainter*)> paint, bool clip = false)
        : rect_(std::move(rect)), paint_(std::move(paint)) {
        if (rect_)
            cached_ = rect_();
        // Without a paint function the item only carries a transform, opacity and children, and Qt
        // can skip painting it.
        if (!paint_)
            setFlag(ItemHasNoContents, true);
        if (clip)
            setFlag(ItemClipsChildrenToShape, true);
    }
    // Cached, so the item never calls into its object while that object is being destroyed.
    QRectF boundingRect() const override { return cached_; }
    // Child clipping works on the shape, so a clipping item cuts its children to exactly its
    // rectangle.
    QPainterPath shape() const override {
        QPainterPath p;
        p.addRect(boundingRect());
        return p;
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        if (paint_) {
            // Set on every call, because Rect turns anti-aliasing off on the painter for its
            // square corners.
            p->setRenderHint(QPainter::Antialiasing, true);
            p->setRenderHint(QPainter::SmoothPixmapTransform, true);
            paint_(p);
        }
    }
    void changed() {
        // Qt requires this call before the bounding rectangle changes; with the order reversed the
        // scene would keep looking for the item at its old extent.
        prepareGeometryChange();
        if (rect_)
            cached_ = rect_();
        update();
    }

private:
    QRectF cached_;
    std::function<QRectF()> rect_;
    std::function<void(QPainter*)> paint_;
};

QColor toQColor(const Color& c) {
    // Channels run from 0 to 1 and are clamped, so 1.2 counts as 1 and -0.1 as 0.
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
}

struct FontFace {
    QString family;
    // A QFont::Weight value held as an int; makeFont casts it back.
    int weight;
    bool italic;
};

// Font names the screens use, onto families that the set-up installs.
FontFace faceFor(const QString& name) {
    // Built once, on the first call. Lookup is exact and case-sensitive, so every spelling is a
    // key of its own. Removing a light, medium, oblique or serif row changes the face, since the
    // fallback below knows only upright regular and bold sans.
    static const QHash<QString, FontFace> table = {
        {"Helvetica", {"Liberation Sans", QFont::Normal, false}},
        {"HelveticaBold", {"Liberation Sans", QFont::Bold, false}},
        {"Helvetica-Bold", {"Liberation Sans", QFont::Bold, false}},
        {"Helevetica-Bold", {"Liberation Sans", QFont::Bold, false}},
        {"HelveticaLight", {"Liberation Sans", QFont::Light, false}},
        {"Helvetica-Light", {"Liberation Sans", QFont::Light, false}},
        {"HelveticaLightOblique", {"Liberation Sans", QFont::Light, true}},
        {"HelvetivaBold", {"Liberation Sans", QFont::Bold, false}},
        {"HelveticaNeueBold", {"Liberation Sans", QFont::Bold, false}},
        {"HelveticaNueueBold", {"Liberation Sans", QFont::Bold, false}},
        {"Helvetica-Oblique", {"Liberation Sans", QFont::Normal, true}},
        {"HelveticaOblique", {"Liberation Sans", QFont::Normal, true}},
        {"HelveticaNeue", {"Liberation Sans", QFont::Normal, false}},
        {"HelveticaNeue-Bold", {"Liberation Sans", QFont::Bold, false}},
        {"HelveticaNeue-Light", {"Liberation Sans", QFont::Light, false}},
        {"HelveticaNeue-Medium", {"Liberation Sans", QFont::Medium, false}},
        {"Helvetica Neue", {"Liberation Sans", QFont::Normal, false}},
        {"Arial", {"Liberation Sans", QFont::Normal, false}},
        {"Arial-BoldMT", {"Liberation Sans", QFont::Bold, false}},
        {"Baskerville", {"Liberation Serif", QFont::Normal, false}},
        {"Georgia", {"Liberation Serif", QFont::Normal, false}},
        {"native.systemFont", {"Liberation Sans", QFont::Normal, false}},
        {"native.systemFontBold", {"Liberation Sans", QFont::Bold, false}},
    };
    auto it = table.find(name);
    if (it != table.end())
        return *it;
    // Unknown names: a "Bold" in the name means the bold face.
    const bool bold = name.contains("Bold", Qt::CaseInsensitive);
    // An unknown name never comes out italic, light or serif: "Georgia-Italic" gives the upright
    // regular sans face.
    return {"Liberation Sans", bold ? QFont::Bold : QFont::Normal, false};
}

// Fonts are laid out at four times their size and drawn scaled down, so fractional
// sizes keep their metrics.
constexpr double kFontOversample = 4.0;

QFont makeFont(const QString& name, double size) {
    FontFace face = faceFor(name);
    QFont f(face.family);
    f.setWeight(QFont::Weight(face.weight));
    f.setItalic(face.italic);
    // Pixel sizes are whole numbers, so the oversampling keeps quarter points: 12.5 becomes 50
    // exactly, and 13.3 becomes 53, which draws as 13.25. The lower bound of 1 covers zero and
    // negative sizes, which Qt does not accept.
    f.setPixelSize(std::max(1, int(std::lround(size * kFontOversample))));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

// Takes the channels as text on a 0 to 1 scale. Missing or non-numeric entries become 0, so a list
// of "1" and "0.5" gives red 1, green 0.5 and blue 0.
Color Color::fromList(const QStringList& rgb, double a) {
    Color c;
    c.r = rgb.value(0).toDouble();
    c.g = rgb.value(1).toDouble();
    c.b = rgb.value(2).toDouble();
    c.a = a;
    return c;
}

// ---- DisplayObject ----

namespace {

// Whatever changes where or whether an object shows tells the stage's layout listeners.
void noteLayoutChange() {
    // Objects may be made or destroyed while no platform is installed or before a stage exists;
    // then there is nobody to tell.
    if (Platform::isInstalled())
        if (Stage* s = Platform::current().stageIfAny())
            s->layoutChanged();
}

} // namespace

DisplayObject::DisplayObject() = default;

// Leaves the parent's list first, then lets the stage drop its references, and deletes the item
// last. By now the derived parts of the object are gone, so nothing here may call back into its
// rectangle or paint functions.
DisplayObject::~DisplayObject() {
    if (parent_)
        parent_->detach(this);
    if (Platform::isInstalled())
        if (Stage* s = Platform::current().stageIfAny())
            s->objectDestroyed(this);
    // Deleting a graphics item also deletes its child items. A Group has unhooked its children's
    // items by this point, so none is deleted twice.
    delete item_;
}

void DisplayObject::attachItem(QGraphicsItem* item) {
    // Only stores the pointer; an earlier item has to be deleted by the caller, as Container does.
    // The update then copies onto the new item whatever position, scale, alpha and visibility the
    // object already holds.
    item_ = item;
    updateTransform();
}

void DisplayObject::setX(double x) {
    setPosition(x, y_);
}
void DisplayObject::setY(double y) {
    setPosition(x_, y);
}

void DisplayObject::setPosition(double x, double y) {
    x_ = x;
    y_ = y;
    if (item_)
        item_->setPos(x, y);
    noteLayoutChange();
}

void DisplayObject::setAnchor(double ax, double ay) {
    anchorX_ = ax;
    anchorY_ = ay;
    // The rectangle hangs from the anchor, so moving the anchor shifts the rectangle although x
    // and y stay the same.
    geometryChanged();
    anchorChanged();
}

void DisplayObject::setAlpha(double a) {
    alpha_ = std::clamp(a, 0.0, 1.0);
    if (item_)
        item_->setOpacity(alpha_);
    noteLayoutChange();
}

void DisplayObject::setVisible(bool v) {
    visible_ = v;
    if (item_)
        item_->setVisible(v);
    noteLayoutChange();
}

void DisplayObject::setScale(double sx, double sy) {
    xScale_ = sx;
    yScale_ = sy;
    updateTransform();
}

void DisplayObject::setRotation(double degrees) {
    rotation_ = degrees;
    updateTransform();
}

// Pushes the whole stored state to the item. Before an item exists it does nothing, and attachItem
// calls it again later, so values set early are not lost.
void DisplayObject::updateTransform() {
    if (!item_)
        return;
    QTransform t;
    // QTransform applies the last call to a point first, so scaling comes before rotation. With
    // scale (2, 1) and 90 degrees, local (1, 0) goes to (2, 0) and then to (0, 2). Swapping the
    // lines would skew rotated objects that have unequal scales.
    t.rotate(rotation_);
    t.scale(xScale_, yScale_);
    item_->setTransform(t);
    item_->setPos(x_, y_);
    item_->setOpacity(alpha_);
    item_->setVisible(visible_);
    noteLayoutChange();
}

// Call this after the size or anchor fields have their new values, because the item reads its
// rectangle again here and caches it.
void DisplayObject::geometryChanged() {
    if (item_) {
        if (auto* oi = dynamic_cast<ObjectItem*>(item_))
            oi->changed();
    }
    noteLayoutChange();
}

void DisplayObject::moveInStack(bool front) {
    if (!parent_)
        return;
    Group* p = parent_;
    auto& v = p->children_;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end())
        return;
    // Erasing comes first, so that begin and end below are taken from the shortened list and stay
    // valid for the insertion.
    v.erase(it);
    v.insert(front ? v.end() : v.begin(), this);
    p->restack();
}

void DisplayObject::toFront() {
    moveInStack(true);
}

void DisplayObject::toBack() {
    moveInStack(false);
}

// The signal goes out while the object is still whole and in its parent's list. The object has to
// be heap-allocated, and callers must not touch it after this returns.
void DisplayObject::removeSelf() {
    emit aboutToBeRemoved();
    delete this;
}

void DisplayObject::localToContent(double lx, double ly, double* cx, double* cy) const {
    // With no item attached, local and content coordinates are taken to be the same.
    QPointF p = item_ ? item_->mapToScene(QPointF(lx, ly)) : QPointF(lx, ly);
    *cx = p.x();
    *cy = p.y();
}

void DisplayObject::contentToLocal(double cx, double cy, double* lx, double* ly) const {
    QPointF p = item_ ? item_->mapFromScene(QPointF(cx, cy)) : QPointF(cx, cy);
    *lx = p.x();
    *ly = p.y();
}

Bounds DisplayObject::contentBounds() const {
    QRectF r;
    if (isGroup()) {
        Bounds b = static_cast<const Group*>(this)->childBounds();
        r = QRectF(QPointF(b.xMin, b.yMin), QPointF(b.xMax, b.yMax));
        // A Container is measured by its own box and not by its children, since it clips them to
        // that box.
        if (const auto* c = qobject_cast<const Container*>(this))
            r = QRectF(-c->anchorX() * c->width(), -c->anchorY() * c->height(), c->width(), c->height());
    } else {
        r = QRectF(leftEdge(), topEdge(), width(), height());
    }
    // Gives the upright rectangle around the mapped shape, so a turned object reports more than
    // its own size: a 10 by 10 square at 45 degrees is about 14.1 wide.
    QRectF s = item_ ? item_->mapRectToScene(r) : r;
    return {s.left(), s.top(), s.right(), s.bottom()};
}

// Climbs to the top of the tree. One hidden ancestor is enough for false, and so is a top that is
// not the stage's root, as with a detached group. Alpha plays no part: a fully transparent object
// still counts as shown.
bool DisplayObject::isShownOnStage() const {
    const DisplayObject* o = this;
    while (o) {
        if (!o->visible_)
            return false;
        if (!o->parent_)
            return o == &stage().root();
        o = o->parent_;
    }
    return false;
}

bool DisplayObject::hitsPoint(double cx, double cy) const {
    double lx, ly;
    // Testing in local coordinates lets rotation and scale work without extra code. The edges
    // themselves count as hits.
    contentToLocal(cx, cy, &lx, &ly);
    return lx >= leftEdge() && lx <= leftEdge() + width() && ly >= topEdge() && ly <= topEdge() + height();
}

int DisplayObject::addTouchListener(TouchListener fn) {
    // Touch and tap listeners draw from one counter, so an id is unique within the object, and
    // passing it to the other kind's remove method does nothing.
    int id = nextListenerId_++;
    touchListeners_.emplace_back(id, std::move(fn));
    return id;
}

int DisplayObject::addTapListener(TapListener fn) {
    int id = nextListenerId_++;
    tapListeners_.emplace_back(id, std::move(fn));
    return id;
}

void DisplayObject::removeTouchListener(int id) {
    // An unknown id is ignored. A listener removed while an event is being handed out can still be
    // called for that event, because the walk uses a copy of the list.
    std::erase_if(touchListeners_, [id](auto& p) { return p.first == id; });
}

void DisplayObject::removeTapListener(int id) {
    std::erase_if(tapListeners_, [id](auto& p) { return p.first == id; });
}

void DisplayObject::removeAllListeners() {
    touchListeners_.clear();
    tapListeners_.clear();
}

namespace {

struct PhaseName {
    TouchEvent::Phase phase;
    const char* name;
};
// Serves both directions, phase to name and name to phase, so the two stay in step.
constexpr PhaseName kPhaseNames[] = {{TouchEvent::Began, "began"},
                                     {TouchEvent::Moved, "moved"},
                                     {TouchEvent::Ended, "ended"},
                                     {TouchEvent::Cancelled, "cancelled"}};

// Hands the event, aimed at obj, to each listener it had when the walk began, in the order
// they were added; the walk ends at the first that takes the event or that removes obj.
template <typename Event, typename Listener>
bool dispatchToListeners(DisplayObject* obj, std::vector<std::pair<int, Listener>> listeners,
                         const Event& e) {
    // A listener may delete the object. The guarded pointer then turns null, and the list is a
    // copy, so the walk can stop without reading freed memory.
    QPointer<DisplayObject> self(obj);
    for (auto& [id, fn] : listeners) {
        // Each listener gets a fresh copy, so nothing one of them changes in its event reaches the
        // next.
        Event ev = e;
        ev.target = obj;
        if (fn(ev))
            return true;
        // Reports the event as taken, so the caller does not read it as still unhandled after the
        // object has gone.
        if (!self)
            return true;
    }
    return false;
}

} // namespace

QString touchPhaseName(TouchEvent::Phase phase) {
    for (const PhaseName& p : kPhaseNames)
        if (p.phase == phase)
            return QString::fromLatin1(p.name);
    return {};
}

std::optional<TouchEvent::Phase> touchPhaseFromName(const QString& name) {
    // The match is exact and case-sensitive; any other text gives no phase.
    for (const PhaseName& p : kPhaseNames)
        if (name == QLatin1String(p.name))
            return p.phase;
    return std::nullopt;
}

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    return dispatchToListeners(this, touchListeners_, e);
}

bool DisplayObject::dispatchTap(const TapEvent& e) {
    return dispatchToListeners(this, tapListeners_, e);
}

// ---- Group ----

Group::Group(Group* parent) {
    // A group's own item has neither rectangle nor painting; it passes its transform, opacity and
    // visibility down to the children's items.
    attachItem(new ObjectItem(nullptr, nullptr));
    if (parent)
        parent->insert(this);
}

Group::~Group() {
    // Has to happen here and not in the base destructor, by which time children_ no longer exists.
    clear();
}

// Removes controls at any depth, the last in each list first. It does not look inside a control,
// since removing that control takes its contents along.
void Group::removeControlsInside() {
    // Removing one control may delete or move its siblings. The guarded pointers and the parent
    // check below skip those that are gone or now belong elsewhere.
    std::vector<QPointer<DisplayObject>> snapshot(children_.begin(), children_.end());
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        DisplayObject* c = *it;
        if (!c || c->parent_ != this)
            continue;
        if (c->control_)
            c->removeSelf();
        else if (c->isGroup())
            static_cast<Group*>(c)->removeControlsInside();
    }
}

// Controls go first, while the tree around them is still intact, and then the remaining children
// from the top of the stack down.
void Group::clear() {
    removeControlsInside();
    clearing_ = true;
    while (!children_.empty()) {
        DisplayObject* c = children_.back();
        // The child leaves the list and loses its parent before its signal and deletion. Its
        // destructor therefore does not call detach, and the loop sees a correct list even if a
        // listener changes the group.
        children_.pop_back();
        c->parent_ = nullptr;
        if (c->graphicsItem())
            c->graphicsItem()->setParentItem(nullptr);
        emit c->aboutToBeRemoved();
        delete c;
    }
    clearing_ = false;
}

void Group::insert(DisplayObject* child) {
    insertAt(int(children_.size()), child);
}

// Moves the child here from whatever parent it had, this group included. A null child or the group
// itself is ignored.
void Group::insertAt(int index, DisplayObject* child) {
    if (!child || child == this)
        return;
    if (child->parent_)
        child->parent_->detach(child);
    // Clamped after the detach, since the list may have just become shorter. With three children,
    // moving the first to index 3 leaves two in the list, so the index becomes 2 and the child
    // lands at the end.
    index = std::clamp(index, 0, int(children_.size()));
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    // Needs the child's item to exist already, which is why constructors attach it before they
    // insert.
    child->graphicsItem()->setParentItem(graphicsItem());
    restack();
    noteLayoutChange();
}

int Group::indexOf(const DisplayObject* child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : int(it - children_.begin());
}

// Gives up ownership without deleting the child. The siblings need no restacking: with the middle
// one gone, z values 0 and 2 still sort in list order.
void Group::detach(DisplayObject* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
    child->parent_ = nullptr;
    if (child->graphicsItem())
        child->graphicsItem()->setParentItem(nullptr);
    noteLayoutChange();
}

void Group::restack() {
    // The index in the list is the z value, so later children are drawn over earlier ones.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->graphicsItem()->setZValue(double(i));
}

// The union of the children's rectangles in this group's own coordinates, with each child's
// transform applied. Hidden children count too. Without children all four edges are 0.
Bounds Group::childBounds() const {
    bool any = false;
    QRectF all;
    for (DisplayObject* c : children_) {
        QRectF r;
        if (c->isGroup()) {
            Bounds b = static_cast<Group*>(c)->childBounds();
            // A group without children has no extent, and counting it would stretch the bounds to
            // wherever it happens to stand.
            if (b.xMax <= b.xMin && b.yMax <= b.yMin && static_cast<Group*>(c)->numChildren() == 0)
                continue;
            r = QRectF(QPointF(b.xMin, b.yMin), QPointF(b.xMax, b.yMax));
        } else {
            r = QRectF(-c->anchorX() * c->width(), -c->anchorY() * c->height(), c->width(), c->height());
        }
        QRectF mapped = c->graphicsItem()->mapRectToParent(r);
        all = any ? all.united(mapped) : mapped;
        any = true;
    }
    return {all.left(), all.top(), all.right(), all.bottom()};
}

double Group::width() const {
    Bounds b = childBounds();
    return b.xMax - b.xMin;
}

double Group::height() const {
    Bounds b = childBounds();
    return b.yMax - b.yMin;
}

// ---- Container ----

Container::Container(Group* parent, double width, double height) : Group(nullptr), w_(width), h_(height) {
    // The Group constructor has already attached a plain item. It is swapped for a clipping one
    // before anything is parented to it, which is why the base gets a null parent and the
    // insertion waits until the end. The stored pointer dangles until attachItem replaces it, so
    // nothing may come in between.
    delete graphicsItem();
    attachItem(
        new ObjectItem([this] { return QRectF(-anchorX() * w_, -anchorY() * h_, w_, h_); }, nullptr, true));
    if (parent)
        parent->insert(this);
}

void Container::setSize(double w, double h) {
    w_ = w;
    h_ = h;
    geometryChanged();
}

bool Container::clipsPoint(double cx, double cy) const {
    double lx, ly;
    contentToLocal(cx, cy, &lx, &ly);
    // True outside the box, with the edges counted as inside. A width of 100 with anchor 0.5
    // accepts local x from -50 to 50.
    return !(lx >= -anchorX() * w_ && lx <= (1 - anchorX()) * w_ && ly >= -anchorY() * h_ &&
             ly <= (1 - anchorY()) * h_);
}

// ---- Shapes ----

void Shape::setFillColor(const Color& c) {
    fill_ = c;
    if (graphicsItem())
        graphicsItem()->update();
}

void Shape::setStroke(const Color& c, double width) {
    stroke_ = c;
    strokeWidth_ = width;
    if (graphicsItem())
        graphicsItem()->update();
}

Rect::Rect(Group* parent, double width, double height, double cornerRadius)
    : w_(width), h_(height), radius_(cornerRadius) {
    // Both functions capture this, which holds because the object deletes its item when it is
    // destroyed.
    attachItem(new ObjectItem([this] { return QRectF(leftEdge(), topEdge(), w_, h_); },
                              [this](QPainter* p) { paint(p); }));
    if (parent)
        parent->insert(this);
}

void Rect::setSize(double w, double h) {
    w_ = w;
    h_ = h;
    geometryChanged();
}

void Rect::setFillGradient(const Color& top, const Color& bottom) {
    gradient_ = true;
    gradientTop_ = top;
    gradientBottom_ = bottom;
    if (graphicsItem())
        graphicsItem()->update();
}

void Rect::paint(QPainter* p) {
    QRectF r(leftEdge(), topEdge(), w_, h_);
    // Once a gradient is set it takes precedence over the plain fill colour.
    if (gradient_) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, toQColor(gradientTop_));
        g.setColorAt(1, toQColor(gradientBottom_));
        p->setBrush(g);
    } else {
        p->setBrush(toQColor(fill_));
    }
    if (strokeWidth_ > 0)
        p->setPen(QPen(toQColor(stroke_), strokeWidth_));
    else
        p->setPen(Qt::NoPen);
    if (radius_ > 0) {
        p->drawRoundedRect(r, radius_, radius_);
    } else {
        // Square corners without anti-aliasing, so rectangles laid edge to edge leave no seam.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->drawRect(r);
    }
}

Circle::Circle(Group* parent, double radius) : r_(radius) {
    attachItem(new ObjectItem([this] { return QRectF(leftEdge(), topEdge(), 2 * r_, 2 * r_); },
                              [this](QPainter* p) { paint(p); }));
    if (parent)
        parent->insert(this);
}

// Narrower than the box test: with radius 10, a point 8 across and 8 down from the centre lies in
// the box, but 128 exceeds 100 and it misses. A scaled circle is still tested by its drawn
// outline, since the sum is done in local coordinates.
bool Circle::hitsPoint(double cx, double cy) const {
    double lx, ly;
    contentToLocal(cx, cy, &lx, &ly);
    const double dx = lx - (leftEdge() + r_), dy = ly - (topEdge() + r_);
    return dx * dx + dy * dy <= r_ * r_;
}

void Circle::paint(QPainter* p) {
    p->setBrush(toQColor(fill_));
    if (strokeWidth_ > 0)
        p->setPen(QPen(toQColor(stroke_), strokeWidth_));
    else
        p->setPen(Qt::NoPen);
    p->drawEllipse(QRectF(leftEdge(), topEdge(), 2 * r_, 2 * r_));
}

Line::Line(Group* parent, double x1, double y1, double x2, double y2) {
    // Points are kept relative to the first one, and the object is placed at that point. A line
    // from (10, 20) to (30, 25) stores (0, 0) and (20, 5) and sits at (10, 20).
    points_ = {{0, 0}, {x2 - x1, y2 - y1}};
    setAnchor(0, 0);
    attachItem(new ObjectItem(
        [this] {
            // Starting from 0 is right because the first point is always (0, 0).
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            for (auto& pt : points_) {
                minX = std::min(minX, pt.first);
                maxX = std::max(maxX, pt.first);
                minY = std::min(minY, pt.second);
                maxY = std::max(maxY, pt.second);
            }
            // The margin makes room for the thickness of the stroke; without it a horizontal line
            // would have a rectangle of no height.
            const double m = strokeWidth_;
            return QRectF(minX - m, minY - m, maxX - minX + 2 * m, maxY - minY + 2 * m);
        },
        [this](QPainter* p) { paint(p); }));
    setPosition(x1, y1);
    if (parent)
        parent->insert(this);
}

// Takes the point in the parent's coordinates, like the constructor, and subtracts the line's
// present position.
void Line::append(double x, double y) {
    points_.append({x - this->x(), y - this->y()});
    geometryChanged();
}

void Line::setStroke(const Color& c, double width) {
    color_ = c;
    strokeWidth_ = width;
    // The item's rectangle includes the stroke width as a margin, so a repaint alone would not be
    // enough.
    geometryChanged();
}

// Spans the points only, without the stroke, so a vertical line has width 0.
double Line::width() const {
    double minX = 0, maxX = 0;
    for (auto& pt : points_) {
        minX = std::min(minX, pt.first);
        maxX = std::max(maxX, pt.first);
    }
    return maxX - minX;
}

double Line::height() const {
    double minY = 0, maxY = 0;
    for (auto& pt : points_) {
        minY = std::min(minY, pt.second);
        maxY = std::max(maxY, pt.second);
    }
    return maxY - minY;
}

void Line::paint(QPainter* p) {
    p->setPen(QPen(toQColor(color_), strokeWidth_, Qt::SolidLine, Qt::FlatCap));
    for (int i = 1; i < points_.size(); ++i)
        p->drawLine(QPointF(points_[i - 1].first, points_[i - 1].second),
                    QPointF(points_[i].first, points_[i].second));
}

// ---- Image ----

namespace {

// Absolute paths pass unchanged; others are taken as relative to the resource folder.
QString resolvePath(const QString& path) {
    if (QFileInfo(path).isAbsolute())
        return path;
    return device().resourceDir() + "/" + path;
}

// Files the app wrote anew, by absolute path: each write starts a new generation.
QHash<QString, quint64>& writtenGenerations() {
    static QHash<QString, quint64> generations;
    return generations;
}

// The cache knows a file by its path, size, time and generation: a file that changed shows
// as it is now (a photo slot's file keeps its name from one photo to the next).
QPixmap loadPixmap(const QString& file) {
    const QFileInfo info(file);
    // The generation separates two writes that leave the same size and the same time stamp. A file
    // never reported as written has generation 0.
    const QString key = QString("%1|%2|%3|%4")
                            .arg(file)
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(writtenGenerations().value(info.absoluteFilePath()));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    // Read through QImage: QPixmap::load keeps its own cache, which knows a file's time only
    // to the second.
    const QImage image(file);
    // A failed read is not cached, so a file that appears later is picked up by the next load.
    if (image.isNull())
        return pm;
    pm = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pm);
    return pm;
}

// Multiplies every channel by the colour's: a red of 200 with c.r at 0.5 becomes 100, and white
// leaves the picture as it is. ARGB32 keeps colour apart from alpha, so the channels can be scaled
// independently.
QImage applyTint(const QImage& src, const Color& c) {
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb px = line[x];
            line[x] = qRgba(int(qRed(px) * c.r), int(qGreen(px) * c.g), int(qBlue(px) * c.b),
                            int(qAlpha(px) * c.a));
        }
    }
    return img;
}

QImage applyDuotone(const QImage& src, const Color& dark, const Color& light) {
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb px = line[x];
            // Brightness from 0 to 1, weighted by channel; it picks the place between dark and
            // light. Pure green gives 0.587, so with dark.r 0 and light.r 1 the new red is
            // int(149.685), or 149. Alpha is kept.
            const double l = (0.299 * qRed(px) + 0.587 * qGreen(px) + 0.114 * qBlue(px)) / 255.0;
            auto mix = [l](double a, double b) { return int(255 * (a + (b - a) * l)); };
            line[x] = qRgba(mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b), qAlpha(px));
        }
    }
    return img;
}

} // namespace

struct Image::Private {
    // The picture as loaded. Effects are computed from it and stored in shown, which is what gets
    // painted, so one effect never builds on another.
    QPixmap source;
    QPixmap shown;
    // Pixels per point of the file that was loaded: 1, 2 or 4.
    double variantScale = 1;
    std::optional<Color> tint;
};

QString Image::variantPath(const QString& path, double* variantScale) {
    const QString full = resolvePath(path);
    const double scale = device().contentScale();
    QFileInfo fi(full);
    const QString base = fi.path() + "/" + fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : "." + fi.suffix();
    struct Candidate {
        double minScale;
        QString suffix;
        double factor;
    };
    const Candidate candidates[] = {{3.0, "@4x", 4.0}, {1.5, "@2x", 2.0}};
    for (const auto& c : candidates) {
        if (scale >= c.minScale) {
            QString p = base + c.suffix + ext;
            if (QFileInfo::exists(p)) {
                if (variantScale)
                    *variantScale = c.factor;
                return p;
            }
        }
    }
    if (variantScale)
        *variantScale = 1;
    return full;
}

Image::Image(Group* parent, const QString& path, double width, double height) : d(new Private), path_(path) {
    const QString file = variantPath(path, &d->variantScale);
    d->source = loadPixmap(file);
    d->shown = d->source;
    // Each side falls back to its natural size separately: a 200 by 80 picture given width 100 and
    // height 0 becomes 100 by 80, not 100 by 40.
    w_ = width > 0 ? width : naturalWidth();
    h_ = height > 0 ? height : naturalHeight();
    attachItem(new ObjectItem([this] { return QRectF(leftEdge(), topEdge(), w_, h_); },
                              [this](QPainter* p) { paint(p); }));
    if (parent)
        parent->insert(this);
}

Image::~Image() = default;

void Image::fileWritten(const QString& path) {
    // Uses the same absolute path that loadPixmap looks up. Only later loads notice the new
    // generation; images already built keep the pixmap they hold.
    ++writtenGenerations()[QFileInfo(resolvePath(path)).absoluteFilePath()];
}

bool Image::isLoaded() const {
    return !d->source.isNull();
}

double Image::naturalWidth() const {
    // In points, so a "@2x" file 200 pixels wide has a natural width of 100. A picture that failed
    // to load gives 0.
    return d->source.isNull() ? 0 : d->source.width() / d->variantScale;
}
double Image::naturalHeight() const {
    return d->source.isNull() ? 0 : d->source.height() / d->variantScale;
}

void Image::setSize(double w, double h) {
    w_ = w;
    h_ = h;
    geometryChanged();
}

void Image::setFillColor(const Color& c) {
    if (d->source.isNull())
        return;
    d->tint = c;
    // Starts again from the source, so a second tint replaces the first and does not darken it
    // further.
    d->shown = QPixmap::fromImage(applyTint(d->source.toImage(), c));
    graphicsItem()->update();
}

void Image::setDuotone(const Color& dark, const Color& light) {
    if (d->source.isNull())
        return;
    // The two effects exclude each other; after this tint() reports none.
    d->tint.reset();
    d->shown = QPixmap::fromImage(applyDuotone(d->source.toImage(), dark, light));
    graphicsItem()->update();
}

std::optional<Color> Image::tint() const {
    return d->tint;
}

void Image::clearEffect() {
    d->tint.reset();
    d->shown = d->source;
    graphicsItem()->update();
}

void Image::paint(QPainter* p) {
    if (!d->shown.isNull())
        p->drawPixmap(QRectF(leftEdge(), topEdge(), w_, h_), d->shown, QRectF(d->shown.rect()));
}

// ---- Sprite ----

struct Sprite::Private {
    QPixmap sheet;
};

Sprite::Sprite(Group* parent, std::shared_ptr<const ImageSheet> sheet, int frame, double width, double height)
    : d(new Private), sheet_(std::move(sheet)), frame_(frame), w_(width), h_(height) {
    // Loads the named file without looking for a scaled variant, so the frame rectangles are
    // pixels of that very file. The sheet pointer must not be null.
    d->sheet = loadPixmap(resolvePath(sheet_->path));
    attachItem(new ObjectItem([this] { return QRectF(leftEdge(), topEdge(), w_, h_); },
                              [this](QPainter* p) { paint(p); }));
    if (parent)
        parent->insert(this);
}

Sprite::~Sprite() = default;

void Sprite::setFrame(int frame) {
    frame_ = frame;
    graphicsItem()->update();
}

void Sprite::setSize(double w, double h) {
    w_ = w;
    h_ = h;
    geometryChanged();
}

void Sprite::paint(QPainter* p) {
    // A frame number outside the sheet draws nothing, and setFrame accepts one without complaint.
    if (d->sheet.isNull() || frame_ < 0 || frame_ >= sheet_->frames.size())
        return;
    const auto& f = sheet_->frames[frame_];
    p->drawPixmap(QRectF(leftEdge(), topEdge(), w_, h_), d->sheet, QRectF(f.x, f.y, f.width, f.height));
}

// ---- Text ----

struct Text::Private {
    // Built at the oversampled size, so whatever it measures has to be divided by kFontOversample
    // to give points.
    QFont font;
    Color highlight, shadow;
    bool embossed = false;
};

Text::Text(Group* parent, const QString& text, const QString& font, double size, double wrapWidth,
           double wrapHeight, TextAlign align)
    : d(new Private), text_(text), font_(font), size_(size), wrapW_(wrapWidth), wrapH_(wrapHeight),
      align_(align) {
    d->font = makeFont(font_, size_);
    measure();
    attachItem(new ObjectItem([this] { return QRectF(leftEdge(), topEdge(), w_, h_); },
                              [this](QPainter* p) { paint(p); }));
    if (parent)
        parent->insert(this);
}

Text::~Text() = default;

QString Text::systemFont() {
    return "native.systemFont";
}
QString Text::systemFontBold() {
    return "native.systemFontBold";
}

QString Text::resolvedFamily() const {
    // The family Qt really chose, which differs from the requested one when that is not installed.
    return QFontInfo(d->font).family();
}

namespace {

// The lines of a text wrapped at width, as the painter breaks them; each keeps its
// trailing spaces, so together they give the whole text.
QStringList wrappedLines(const QFont& font, QString text, double width) {
    // A text layout breaks lines at this separator. It replaces one character with one, so
    // positions in the layout still match the text.
    text.replace('\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line takes in its characters only once its width is set, so this has to come before
        // its start and length are read.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// Works out the size in points and the text to draw, shown_, which differs from text_ only when
// the text had to be shortened. Run it whenever text or font changes, and before geometryChanged,
// which reads w_ and h_.
void Text::measure() {
    QFontMetricsF fm(d->font);
    shown_ = text_;
    if (wrapW_ > 0) {
        const int flags = Qt::TextWordWrap | Qt::AlignTop |
                          (align_ == TextAlign::Center  ? Qt::AlignHCenter
                           : align_ == TextAlign::Right ? Qt::AlignRight
                                                        : Qt::AlignLeft);
        // Measured in oversampled pixels, with a height so large that it never limits the layout.
        const QRectF area(0, 0, wrapW_ * kFontOversample, 1e7);
        QRectF r = fm.boundingRect(area, flags, text_);
        const double boxH = wrapH_ * kFontOversample;
        if (wrapH_ > 0 && r.height() > boxH) {
            // A part of a line would show under the box's edge: keep the lines that fit
            // whole (at least one) and end the last on an ellipsis.
            const QStringList lines = wrappedLines(d->font, text_, area.width());
            // Tries fewer and fewer lines: n - 1 are kept whole and the rest goes, shortened, into
            // the last. With five lines and room for three, n = 4 is too high, and n = 3 keeps two
            // lines and ends the third on the ellipsis. At n = 1 the result stays even if it is
            // still too high.
            for (qsizetype n = lines.size() - 1; n >= 1; --n) {
                QStringList kept = lines.mid(0, n - 1);
                // The join adds its own line breaks, so a separator left at the end of a line
                // would produce an empty line.
                for (QString& line : kept)
                    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
                        line.chop(1);
                // Everything left over becomes one line, because eliding cuts a single line to the
                // width.
                QString rest = lines.mid(n - 1).join(QString());
                rest.replace(QChar::LineSeparator, ' ');
                kept << fm.elidedText(rest.trimmed(), Qt::ElideRight, area.width());
                shown_ = kept.join('\n');
                r = fm.boundingRect(area, flags, shown_);
                if (r.height() <= boxH)
                    break;
            }
        }
        w_ = wrapW_;
        // A given box height is kept whatever the text needs. Otherwise the height follows the
        // lines, and empty text still gets the height of one.
        h_ = wrapH_ > 0 ? wrapH_ : std::max(r.height(), fm.height()) / kFontOversample;
        // The height of the lines themselves, which may be less than that of the box.
        linesH_ = std::max(r.height(), fm.height()) / kFontOversample;
    } else {
        w_ = fm.horizontalAdvance(text_) / kFontOversample;
        h_ = fm.height() / kFontOversample;
        linesH_ = h_;
    }
}

void Text::setText(const QString& t) {
    text_ = t;
    // Measured first, since the item then reads the new size.
    measure();
    geometryChanged();
}

void Text::setFont(const QString& font, double size) {
    font_ = font;
    size_ = size;
    d->font = makeFont(font_, size_);
    measure();
    geometryChanged();
}

void Text::setFillColor(const Color& c) {
    color_ = c;
    graphicsItem()->update();
}

void Text::setEmbossed(bool on, const Color& highlight, const Color& shadow) {
    d->embossed = on;
    d->highlight = highlight;
    d->shadow = shadow;
    graphicsItem()->update();
}

// Draws in oversampled units under a scale of one quarter, so positions and sizes here are four
// times those in points.
void Text::paint(QPainter* p) {
    p->save();
    p->translate(leftEdge(), topEdge());
    p->scale(1 / kFontOversample, 1 / kFontOversample);
    p->setFont(d->font);
    const QRectF box(0, 0, w_ * kFontOversample, h_ * kFontOversample);
    int flags = Qt::AlignTop;
    // Has to wrap as measure did, or the lines drawn would not match the measured size.
    if (wrapW_ > 0)
        flags |= Qt::TextWordWrap;
    flags |= align_ == TextAlign::Center  ? Qt::AlignHCenter
             : align_ == TextAlign::Right ? Qt::AlignRight
                                          : Qt::AlignLeft;
    if (d->embossed) {
        p->setPen(toQColor(d->shadow));
        // Moves by 4 oversampled units, which is one point: the shadow sits a point above the text
        // and the highlight a point below. The text itself is drawn last, over both.
        p->drawText(box.translated(0, -kFontOversample), flags, shown_);
        p->setPen(toQColor(d->highlight));
        p->drawText(box.translated(0, kFontOversample), flags, shown_);
    }
    p->setPen(toQColor(color_));
    p->drawText(box, flags, shown_);
    p->restore();
}

} // namespace platform
