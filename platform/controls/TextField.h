#pragma once
// A native text field (one line, or a multi-line box) laid over the stage at a rectangle in content points,
// like a phone's text field: it floats above every display object, follows the window's
// letterbox, and reports "began", "editing", "submitted" and "ended" events. Without a
// window (tests) the field keeps the same state and events and is driven by userEdit /
// userSubmit / setFocus.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace platform {

class TextField;

struct TextFieldEvent {
    enum Phase { Began, Editing, Submitted, Ended };
    Phase phase = Began;
    QString text;
    TextField* target = nullptr;
};

class TextField : public QObject {
    Q_OBJECT
public:
    // A multi-line box wraps its text and takes the return key as a line break (it sends no
    // "submitted").
    enum class Kind { SingleLine, MultiLine };
    explicit TextField(const QRectF& contentRect, Kind kind = Kind::SingleLine);
    bool isMultiLine() const { return multiLine_; }
    ~TextField() override;

    void setRect(const QRectF& contentRect);
    QRectF rect() const { return rect_; }

    // Setting the text from code sends no event, as on a phone.
    void setText(const QString& text);
    QString text() const;
    void setPlaceholder(const QString& text);
    QString placeholder() const;
    // Point size of the system font, in content points.
    void setFontSize(double size);
    double fontSize() const { return fontSize_; }
    // "default", "search", "done", "next": the keyboard's return key on a phone.
    void setReturnKey(const QString& key) { returnKey_ = key; }
    QString returnKey() const { return returnKey_; }
    void setAutocorrection(bool on);
    bool autocorrection() const { return autocorrection_; }
    void setSecure(bool on);
    bool isSecure() const { return secure_; }

    void setAlpha(double alpha);
    double alpha() const { return alpha_; }
    // Fades the field's opacity to alpha over ms, on the platform clock.
    void fadeTo(double alpha, int ms);
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // Keyboard focus: one field at a time holds it. Gaining it sends "began", losing it "ended".
    void setFocus(bool focus);
    bool hasFocus() const;
    // Takes the keyboard focus from whichever field holds it (the keyboard closes).
    static void clearFocus();
    static TextField* focused();

    void setListener(std::function<void(const TextFieldEvent&)> fn) { listener_ = std::move(fn); }

    // What the user does, for tests and the headless run: an edit that makes the text
    // `text` (focusing the field first, as a tap would), and the return key.
    void userEdit(const QString& text);
    void userSubmit();

    // Every live field, oldest first (tests).
    static QList<TextField*> all();

private:
    void emitEvent(TextFieldEvent::Phase phase);
    void place();
    void applyAlpha();
    void focusGained();
    void focusLost();

    QPointer<QWidget> widget_;
    QPointer<QLineEdit> edit_;
    QPointer<QPlainTextEdit> box_;
    bool settingText_ = false;
    bool multiLine_ = false;
    QRectF rect_;
    double fontSize_ = 12;
    double alpha_ = 1;
    bool visible_ = true;
    bool autocorrection_ = true;
    bool secure_ = false;
    QString returnKey_ = "default";
    quint64 fadeFrame_ = 0;
    std::function<void(const TextFieldEvent&)> listener_;
    QMetaObject::Connection letterbox_;
};

} // namespace platform
