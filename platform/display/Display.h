#pragma once
// The display tree: groups, images, texts, shapes and sprites on a 2D stage in content
// points. Every object's x and y place its anchor point (0..1 of its size) in the parent
// group. A group owns its children; removeSelf() deletes an object and all it holds.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsItem;
class QPainter;

namespace platform {

class Group;
class DisplayObject;

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static Color fromList(const QStringList& rgb, double a = 1);
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    bool operator==(const Color&) const = default;
};

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

struct TouchEvent {
    enum Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Began;
    int id = 0;
    double x = 0, y = 0;
    double xStart = 0, yStart = 0;
    qint64 time = 0;
    DisplayObject* target = nullptr;
};

// A touch phase by its lower-case name ("began", "moved", "ended", "cancelled"), as lists
// report it, and back; a name that is none of these gives nothing.
QString touchPhaseName(TouchEvent::Phase phase);
std::optional<TouchEvent::Phase> touchPhaseFromName(const QString& name);

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    DisplayObject* target = nullptr;
};

using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

class DisplayObject : public QObject {
    Q_OBJECT
public:
    ~DisplayObject() override;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Group* parent() const { return parent_; }

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);

    double anchorX() const { return anchorX_; }
    double anchorY() const { return anchorY_; }
    void setAnchor(double ax, double ay);
    void setAnchorX(double ax) { setAnchor(ax, anchorY_); }
    void setAnchorY(double ay) { setAnchor(anchorX_, ay); }

    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isVisible() const { return visible_; }
    void setVisible(bool v);
    bool isHitTestable() const { return hitTestable_; }
    void setHitTestable(bool h) { hitTestable_ = h; }

    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    void setScale(double sx, double sy);
    void setXScale(double s) { setScale(s, yScale_); }
    void setYScale(double s) { setScale(xScale_, s); }
    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    // Unscaled size in points; groups report the bounds of their children.
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    // Size after this object's own scale.
    double contentWidth() const { return width() * xScale_; }
    double contentHeight() const { return height() * yScale_; }

    void toFront();
    void toBack();
    // Deletes the object now; pointers to it must be QPointer or dropped.
    void removeSelf();

    // Coordinates: local (this object's anchor point is the origin) and content (stage).
    void localToContent(double lx, double ly, double* cx, double* cy) const;
    void contentToLocal(double cx, double cy, double* lx, double* ly) const;
    Bounds contentBounds() const;
    // Visible on screen: this object and every ancestor visible, and attached to the stage.
    bool isShownOnStage() const;

    int addTouchListener(TouchListener fn);
    int addTapListener(TapListener fn);
    void removeTouchListener(int id);
    void removeTapListener(int id);
    void removeAllListeners();
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    bool hasTapListeners() const { return !tapListeners_.empty(); }
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);

    // Free-form name, for tests and debugging.
    QString name;

    QGraphicsItem* graphicsItem() const { return item_; }

    // Controls (the app's lists, buttons) carry this flag: a group that is removed or
    // cleared first removes the controls inside it, at any depth of plain groups, the last
    // child first, so each runs its own finaliser before the other display objects go.
    bool isControl() const { return control_; }
    void setControl(bool on) { control_ = on; }

    // Whether a content point lies on this object (leaf shapes; groups never).
    virtual bool hitsPoint(double cx, double cy) const;
    virtual bool isGroup() const { return false; }

signals:
    void aboutToBeRemoved();

protected:
    DisplayObject();
    void attachItem(QGraphicsItem* item);
    // Local drawing rectangle, relative to the anchor point.
    double leftEdge() const { return -anchorX_ * width(); }
    double topEdge() const { return -anchorY_ * height(); }
    void geometryChanged();
    void updateTransform();
    // Called after the anchor point moved.
    virtual void anchorChanged() {}

private:
    void moveInStack(bool front);
    friend class Group;
    Group* parent_ = nullptr;
    QGraphicsItem* item_ = nullptr;
    double x_ = 0, y_ = 0;
    double anchorX_ = 0.5, anchorY_ = 0.5;
    double alpha_ = 1;
    bool visible_ = true;
    bool hitTestable_ = false;
    bool control_ = false;
    double xScale_ = 1, yScale_ = 1;
    double rotation_ = 0;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, TouchListener>> touchListeners_;
    std::vector<std::pair<int, TapListener>> tapListeners_;
};

class Group : public DisplayObject {
    Q_OBJECT
public:
    explicit Group(Group* parent = nullptr);
    ~Group() override;

    // Inserting an object that has a parent moves it; the new child goes on top.
    void insert(DisplayObject* child);
    void insertAt(int index, DisplayObject* child);
    int numChildren() const { return int(children_.size()); }
    DisplayObject* child(int i) const { return children_.at(size_t(i)); }
    int indexOf(const DisplayObject* child) const;
    // Deletes every child.
    void clear();

    double width() const override;
    double height() const override;
    bool isGroup() const override { return true; }
    // A group's anchor does not move its children: they sit relative to its origin.

protected:
    Bounds childBounds() const;

private:
    friend class DisplayObject;
    void detach(DisplayObject* child);
    void restack();
    void removeControlsInside();
    std::vector<DisplayObject*> children_;
    bool clearing_ = false;
};

// A group that clips its children to a width × height box centred on its anchor point.
class Container : public Group {
    Q_OBJECT
public:
    Container(Group* parent, double width, double height);
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setSize(double w, double h);
    bool clipsPoint(double cx, double cy) const;

private:
    double w_, h_;
};

class Shape : public DisplayObject {
    Q_OBJECT
public:
    void setFillColor(const Color& c);
    Color fillColor() const { return fill_; }
    void setStroke(const Color& c, double width);

protected:
    Shape() = default;
    Color fill_ = Color::white();
    Color stroke_;
    double strokeWidth_ = 0;
};

class Rect : public Shape {
    Q_OBJECT
public:
    Rect(Group* parent, double width, double height, double cornerRadius = 0);
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setSize(double w, double h);
    double cornerRadius() const { return radius_; }
    // A vertical gradient from the top colour to the bottom one, in place of the fill colour.
    void setFillGradient(const Color& top, const Color& bottom);
    bool hasFillGradient() const { return gradient_; }
    Color gradientTop() const { return gradientTop_; }
    Color gradientBottom() const { return gradientBottom_; }
    void paint(QPainter* p);

private:
    double w_, h_, radius_;
    bool gradient_ = false;
    Color gradientTop_, gradientBottom_;
};

class Circle : public Shape {
    Q_OBJECT
public:
    Circle(Group* parent, double radius);
    double width() const override { return 2 * r_; }
    double height() const override { return 2 * r_; }
    double radius() const { return r_; }
    bool hitsPoint(double cx, double cy) const override;
    void paint(QPainter* p);

private:
    double r_;
};

// A polyline through points given in the parent's coordinates of its first point.
class Line : public DisplayObject {
    Q_OBJECT
public:
    Line(Group* parent, double x1, double y1, double x2, double y2);
    void append(double x, double y);
    void setStroke(const Color& c, double width);
    double width() const override;
    double height() const override;
    bool hitsPoint(double, double) const override { return false; }
    void paint(QPainter* p);

private:
    QVector<QPair<double, double>> points_; // relative to the first point
    Color color_ = Color::black();
    double strokeWidth_ = 1;
};

class Image : public DisplayObject {
    Q_OBJECT
public:
    // path: absolute, or relative to the resource directory. width/height <= 0: natural size
    // in points (pixel size of the chosen variant divided by its scale).
    Image(Group* parent, const QString& path, double width = 0, double height = 0);
    ~Image() override;
    bool isLoaded() const;
    QString path() const { return path_; }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setSize(double w, double h);
    double naturalWidth() const;
    double naturalHeight() const;
    // Multiplies every pixel by the colour (a fill-colour tint).
    void setFillColor(const Color& c);
    // The tint shown now, if any.
    std::optional<Color> tint() const;
    // Maps dark pixels to `dark` and light ones to `light`, keeping alpha.
    void setDuotone(const Color& dark, const Color& light);
    void clearEffect();
    void paint(QPainter* p);

    // The app wrote the file at path anew: images made of it from now on read it again, even
    // when its size and time did not change. (A file changed otherwise is seen by those.)
    static void fileWritten(const QString& path);

    // Picks the "@2x"/"@4x" variant of a file by content scale; returns the path and its scale.
    static QString variantPath(const QString& path, double* variantScale);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString path_;
    double w_ = 0, h_ = 0;
};

// Frames cut from one image: rectangles in the image's own pixels.
struct ImageSheet {
    QString path;
    struct Frame {
        int x, y, width, height;
    };
    QVector<Frame> frames;
};

class Sprite : public DisplayObject {
    Q_OBJECT
public:
    // Shows one frame of the sheet (0-based) at width × height points.
    Sprite(Group* parent, std::shared_ptr<const ImageSheet> sheet, int frame, double width, double height);
    ~Sprite() override;
    void setFrame(int frame);
    int frame() const { return frame_; }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setSize(double w, double h);
    void paint(QPainter* p);

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::shared_ptr<const ImageSheet> sheet_;
    int frame_;
    double w_, h_;
};

enum class TextAlign { Left, Center, Right };

class Text : public DisplayObject {
    Q_OBJECT
public:
    // wrapWidth 0: one line. With a wrap width the text wraps into a box of that width
    // (and of wrapHeight when given, else as tall as the text needs). A box too short for
    // the text shows the lines that fit whole, the last one cut with an ellipsis.
    Text(Group* parent, const QString& text, const QString& font, double size, double wrapWidth = 0,
         double wrapHeight = 0, TextAlign align = TextAlign::Left);
    ~Text() override;
    QString text() const { return text_; }
    void setText(const QString& t);
    QString fontName() const { return font_; }
    double fontSize() const { return size_; }
    void setFont(const QString& font, double size);
    void setFillColor(const Color& c);
    Color fillColor() const { return color_; }
    void setEmbossed(bool on, const Color& highlight, const Color& shadow);
    double width() const override { return w_; }
    double height() const override { return h_; }
    // The height of the lines laid out from the box's top: within a box's height unless
    // not even one line fits.
    double linesHeight() const { return linesH_; }
    // The text as drawn: the lines that fit, with its line breaks.
    QString shownText() const { return shown_; }
    // The family the font name resolved to (for checks that fonts are installed).
    QString resolvedFamily() const;
    void paint(QPainter* p);

    // The font table: a name of the app ("Helvetica", "HelveticaBold", the system font...)
    // onto an installed family and weight.
    static QString systemFont();
    static QString systemFontBold();

private:
    void measure();
    struct Private;
    std::unique_ptr<Private> d;
    QString text_, font_, shown_;
    double size_, wrapW_, wrapH_;
    TextAlign align_;
    Color color_ = Color::black();
    double w_ = 0, h_ = 0, linesH_ = 0;
};

} // namespace platform
