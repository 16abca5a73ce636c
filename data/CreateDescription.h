#pragma once
// Turns a description text into a whole page for the species account's web view: the
// edition's link colour, a script that reports horizontal swipes by appending "#left" or
// "#right" to the page's address, and links on the glossary terms.
#include <QMap>
#include <QString>

namespace CreateDescription {

// A glossary link target: linkBase + "/startTerm" + the key with every blank written as
// "9", percent-encoded. The catcher percent-decodes it before turning "9" back to blanks.
QString glossaryLink(const QString& linkBase, const QString& key);

// A link with its target quoted and escaped, so no character of a term can end the attribute.
// linkText is markup and goes in as it is.
QString linkMarkup(const QString& target, const QString& linkText);

// glossary: term -> definition; only the terms are used, and "lateral" is never linked.
// linkColor: a CSS colour; linkBase: the glossary links' web address.
QString generate(const QString& description, const QMap<QString, QString>& glossary, const QString& linkColor,
                 const QString& linkBase);

// Only the link step (tests): every " key" followed by a character that is not an ASCII
// letter becomes a link, outside tags and outside links already made.
QString linkGlossaryTerms(const QString& text, const QMap<QString, QString>& glossary,
                          const QString& linkBase);

} // namespace CreateDescription
