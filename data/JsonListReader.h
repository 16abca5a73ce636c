#pragma once
// Reads the elements of one list in a JSON text a piece at a time, so that the memory the
// reading takes follows the size of a piece, not of the text. The text around the list,
// and every value too long for a piece, is walked here; runs of whole values of up to a
// piece are parsed on their own by simdjson, or by Qt's reader where simdjson refuses one.
// Elements reach the caller as Qt's reader gives them, and the outcome is the one
// QJsonDocument::fromJson gives for the whole text. An element longer than a piece is
// parsed whole.
#include "data/FastJson.h"
#include "platform/Worker.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string_view>

class JsonListReader {
public:
    static constexpr qsizetype kPieceBytes = 1 << 20;

    // Key texts of the variant maps made by one reader, shared between its elements.
    class KeyTexts;

    // One element of the list, valid during the call that hands it over.
    class Element {
    public:
        // An object's member, the last one where the key repeats, as Qt's reader gives it;
        // Undefined when there is none or the element is no object.
        QJsonValue member(std::string_view key) const;
        QJsonValue toJson() const;
        // As QJsonValue::toVariant() gives it.
        QVariant toVariant() const;

    private:
        friend class JsonListReader;
        Element(const simdjson::dom::element* fast, const QJsonValue* qt, KeyTexts* keys)
            : fast_(fast), qt_(qt), keys_(keys) {}
        const simdjson::dom::element* fast_;
        const QJsonValue* qt_;
        KeyTexts* keys_;
    };

    enum class Outcome {
        NotJson, // the text does not decode
        NoList,  // it decodes, but holds no list where one was asked for
        List,    // it decodes, and the list's elements were handed over
        Stopped, // the stop token asked the reading to end
    };

    // listKey: the member of the top object that holds the list (where the key repeats, the
    // last one, as Qt's reader keeps it); empty: the top value is the list.
    explicit JsonListReader(QByteArray listKey = {}, qsizetype pieceBytes = kPieceBytes);
    ~JsonListReader();
    JsonListReader(const JsonListReader&) = delete;
    JsonListReader& operator=(const JsonListReader&) = delete;

    // Called where the list begins, and again where a repeated key begins a later list: the
    // elements handed over before that belong to a list Qt's reader does not keep.
    std::function<void()> onList;
    std::function<void(const Element&)> onElement;

    // Reads text, which may be handed over from any thread; elements are handed over on the
    // calling thread. Elements of a text that turns out not to decode are handed over too:
    // only the outcome List makes them the list.
    Outcome read(const QByteArray& text, const platform::StopToken& stop = {});

    // The most bytes parsed at once during the last read.
    qsizetype largestPiece() const { return largestPiece_; }

private:
    class Walk;
    QByteArray listKey_;
    qsizetype pieceBytes_;
    qsizetype largestPiece_ = 0;
    std::unique_ptr<KeyTexts> keys_;
};
