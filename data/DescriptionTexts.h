#pragma once
// The description texts file of one language: each species' first text, kept as the file's
// bytes and decoded when its page is made, and the default text. Values are what Qt's JSON
// reader gives for the same file (see FastJson).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

class DescriptionTexts {
public:
    // A JSON object holding the array "taxa"; nullopt when the bytes do not decode or hold no
    // such array. An entry counts when its id (under taxonKey) is a whole number and the first
    // of its "text" list is a text that is not empty; of two for one id the later one stands.
    static std::optional<DescriptionTexts> read(const QByteArray& bytes, const QString& taxonKey);

    // The id's (canonical decimal text) first text; nullopt for an id without one.
    std::optional<QString> text(const QString& id) const;
    // How many species have a text.
    qsizetype size() const { return bytes_.isEmpty() ? texts_.size() : tokens_.size(); }
    // The "default" text (empty when it is not a text).
    const QString& defaultText() const { return default_; }

private:
    static std::optional<DescriptionTexts> readFast(const QByteArray& bytes, const QString& taxonKey,
                                                    bool* refused);
    static std::optional<DescriptionTexts> readWithQt(const QByteArray& bytes, const QString& taxonKey);

    struct Token { // a text's JSON token, quotes included, in bytes_
        qsizetype at = 0;
        qsizetype size = 0;
    };
    QByteArray bytes_;
    QHash<QString, Token> tokens_;
    QHash<QString, QString> texts_; // when Qt's parser read the file
    QString default_;
};
