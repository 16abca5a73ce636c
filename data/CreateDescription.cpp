/*
 * Wraps a piece of HTML in a full page with styles and a swipe script, and links the glossary
 * terms in it. generate() first evens out the dashes, then clears the first paragraph's top
 * margin, then links the terms. For linking, the text is cut into tags and free pieces; each key,
 * longest first, is searched in the free pieces, and a hit splits its piece into text, link and
 * text. Joining the pieces in order gives the finished text.
 */
#include "data/CreateDescription.h"
#include "app/Utils.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <vector>

namespace CreateDescription {

namespace {

// The swipe report. Touch events as on a phone; pointer events from a mouse or a pen as
// well, since a desktop web view gets no touch events from them. Only the first move of a
// touch (of a mouse press: the first that leaves 5 px) is judged; a report blocks further
// ones until the press ends.
const char* const kSwipeScript = R"JS(<script>
(function () {
    var startX = null, startY = null, canSwipe = true;
    function begin(x, y) { startX = x; startY = y; }
    function move(x, y) {
        if (startX === null || !canSwipe) return;
        var dx = startX - x, dy = startY - y;
        if (Math.abs(dx) > Math.abs(dy)) {
            if (dx > 5) { canSwipe = false; window.location.href = window.location.href + "#left"; }
            else if (dx < -5) { canSwipe = false; window.location.href = window.location.href + "#right"; }
        }
        startX = null; startY = null;
    }
    function end() { canSwipe = true; }
    document.addEventListener("touchstart", function (e) {
        begin(e.touches[0].pageX, e.touches[0].pageY);
    }, false);
    document.addEventListener("touchmove", function (e) {
        move(e.touches[0].pageX, e.touches[0].pageY);
    }, false);
    document.addEventListener("touchend", end, false);
    document.addEventListener("touchcancel", end, false);
    document.addEventListener("pointerdown", function (e) {
        if (e.pointerType !== "touch") begin(e.pageX, e.pageY);
    }, false);
    document.addEventListener("pointermove", function (e) {
        if (e.pointerType === "touch" || startX === null) return;
        // A mouse reports each small step of a drag: judge the first move that leaves the
        // 5 px square around the press, as the first move of a finger would be judged.
        if (Math.abs(startX - e.pageX) <= 5 && Math.abs(startY - e.pageY) <= 5) return;
        move(e.pageX, e.pageY);
    }, false);
    function pointerEnd(e) {
        if (e.pointerType === "touch") return;
        startX = null; startY = null; end();
    }
    document.addEventListener("pointerup", pointerEnd, false);
    document.addEventListener("pointercancel", pointerEnd, false);
})();
</script>
)JS";

// Joined in order, the segments must give the whole text; splitting and linking both keep to that.
struct Segment {
    QString text;
    bool free; // plain text where a term may be linked; tags and links are not free
};

std::vector<Segment> splitTags(const QString& text) {
    std::vector<Segment> out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf('<', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf('>', open);
        // A "<" that no ">" follows is plain text, so in "5 < 6 mm" everything becomes one free
        // segment. A bold "wing" gives three segments: the opening tag, the free word and the
        // closing tag.
        if (open < 0 || close < 0) {
            out.push_back({text.mid(i), true});
            break;
        }
        if (open > i)
            out.push_back({text.mid(i, open - i), true});
        out.push_back({text.mid(open, close - open + 1), false});
        i = close + 1;
    }
    return out;
}

bool isAsciiLetter(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The character after position pos of segment s in the whole text, if any.
std::optional<QChar> charAfter(const std::vector<Segment>& segs, size_t s, qsizetype pos) {
    if (pos < segs[s].text.size())
        return segs[s].text[pos];
    // Linking can leave an empty segment, so the search goes on to the next one that has text.
    // Tags count too: for a term right before a closing tag the character found is "<".
    for (size_t k = s + 1; k < segs.size(); ++k)
        if (!segs[k].text.isEmpty())
            return segs[k].text[0];
    return std::nullopt;
}

void linkKey(std::vector<Segment>& segs, const QString& key, const QString& linkBase) {
    // The leading space marks the start of a word, so the key "wing" does not match in "forewing".
    const QString needle = " " + key;
    for (size_t s = 0; s < segs.size(); ++s) {
        if (!segs[s].free)
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = segs[s].text.indexOf(needle, from);
            if (at < 0)
                break;
            const std::optional<QChar> next = charAfter(segs, s, at + needle.size());
            // The next character must exist and must not be a letter: "wing," is linked, while
            // "wings" and a term that ends the whole text are not.
            if (!next || isAsciiLetter(*next)) {
                from = at + 1;
                continue;
            }
            // For "wing" in "the wing, red" the match is at 3: before is "the", the link holds "
            // wing" and after is ", red". The space goes into the link, so no text is lost.
            const QString before = segs[s].text.left(at);
            const QString after = segs[s].text.mid(at + needle.size());
            const QString link = linkMarkup(glossaryLink(linkBase, key), needle);
            segs[s].text = before;
            // The insert can move the vector's storage, so segments are reached by index and not
            // through a kept reference.
            segs.insert(segs.begin() + qsizetype(s) + 1, {{link, false}, {after, true}});
            // The text after the link now stands two places on; the search continues there from
            // its first character.
            s += 2;
            from = 0;
        }
    }
}

// The first paragraph's top margin set to zero. A second style attribute would be ignored,
// so a paragraph's own style gets the margin added to it.
QString withoutTopMargin(QString text) {
    // The lookahead keeps out tags that merely begin with p, such as pre.
    static const QRegularExpression firstParagraph("<p(?=[\\s>/])", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch p = firstParagraph.match(text);
    if (!p.hasMatch())
        return text;
    const qsizetype tagEnd = text.indexOf('>', p.capturedEnd());
    if (tagEnd < 0)
        return text;
    static const QRegularExpression style(R"RE(\sstyle\s*=\s*("[^"]*"|'[^']*'|[^\s>]*))RE",
                                          QRegularExpression::CaseInsensitiveOption);
    // The search ends with this tag, so a style in a later tag is not taken. Positions still count
    // from the start of text, as the replace below needs.
    const QRegularExpressionMatch m =
        style.match(QStringView(text).left(tagEnd), p.capturedEnd());
    if (!m.hasMatch()) {
        text.insert(p.capturedEnd(), " style=\"margin-top:0\"");
        return text;
    }
    QString value = m.captured(1);
    // A quoted value keeps its kind of quote, so quotes of the other kind inside it stay valid. An
    // unquoted one gets double quotes: style=color:red becomes style="color:red;margin-top:0".
    const QChar quote = value.startsWith('"') || value.startsWith('\'') ? value[0] : QChar('"');
    if (value.startsWith(quote))
        value = value.mid(1, value.size() - 2);
    value = value.trimmed();
    if (!value.isEmpty() && !value.endsWith(';'))
        value += ';';
    // It goes last, where it overrides an earlier margin of equal weight in the same style.
    value += "margin-top:0";
    text.replace(m.capturedStart(1), m.capturedLength(1), quote + value + quote);
    return text;
}

} // namespace

QString linkMarkup(const QString& target, const QString& linkText) {
    return "<a href=\"" + target.toHtmlEscaped() + "\">" + linkText + "</a>";
}

QString glossaryLink(const QString& linkBase, const QString& key) {
    // The key "hind wing" is passed to joinUrl as "startTermhind9wing"; percent encoding leaves
    // letters and digits as they are.
    QString nines = key;
    nines.replace(' ', '9');
    return Utils::joinUrl(linkBase, "startTerm" + QString::fromLatin1(QUrl::toPercentEncoding(nines)));
}

QString linkGlossaryTerms(const QString& text, const QMap<QString, QString>& glossary,
                          const QString& linkBase) {
    // Longer keys first, and never inside a link already made, so "hind wing" is not
    // linked again inside by "wing".
    QStringList keys;
    // An empty key would make a lone space the search text. Only the glossary's keys matter here,
    // not its values.
    for (auto it = glossary.keyBegin(); it != glossary.keyEnd(); ++it)
        if (!it->isEmpty() && *it != "lateral")
            keys << *it;
    // The sort is stable, so keys of equal length stay in the map's order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    std::vector<Segment> segs = splitTags(text);
    for (const QString& key : keys)
        linkKey(segs, key, linkBase);
    QString out;
    out.reserve(text.size());
    for (const Segment& seg : segs)
        out += seg.text;
    return out;
}

QString generate(const QString& description, const QMap<QString, QString>& glossary, const QString& linkColor,
                 const QString& linkBase) {
    QString text = description;
    // Done before linking, so a key written with a hyphen also matches where the text had an en
    // dash.
    text.replace(QChar(0x2013), '-');
    text = withoutTopMargin(text);
    text = linkGlossaryTerms(text, glossary, linkBase);

    QString page;
    page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, height=device-height, initial-scale=1, "
            "maximum-scale=1, minimum-scale=1, user-scalable=no, target-densitydpi=device-dpi\">\n";
    page += "<meta name=\"format-detection\" content=\"telephone=no\">\n";
    // A swipe shows up as a change of address: pressed at x 100 and first moved to x 90 at the
    // same height, dx is 10 and "#left" is added.
    page += kSwipeScript;
    page += "<style>\n";
    // linkColor goes in as written, so it must be a valid CSS colour.
    page += "a:link, a:visited { color: " + linkColor + "; text-decoration: none; }\n";
    page += "body { font-family: HelveticaNeue; font-size: 13pt; }\n";
    page += ".comname { font-weight: bold; margin: 0; padding: 0; }\n";
    page += ".sciname { font-style: italic; margin: 0; padding: 0; }\n";
    page += "</style>\n</head>\n<body>\n<div style=\"background-color: #FFFFFF\">\n";
    page += text;
    page += "\n</div>\n</body>\n</html>\n";
    page.replace("&le;", " in");
    return page;
}

} // namespace CreateDescription
