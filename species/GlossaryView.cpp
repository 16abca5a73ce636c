/*
 * Turns a glossary term into an HTML file in the temporary directory and shows it in a fresh web
 * view. A term arrives from the shared current-term variable, from a link on the page or from the
 * back button, and show() handles all three. The last entry of history_ is the term on screen;
 * back() drops it and shows the one before, or leaves for the description when none is left.
 */
#include "species/GlossaryView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "data/CreateDescription.h"
#include "data/Data.h"
#include "platform/runtime/Device.h"

#include <QUrl>
#include <algorithm>

using platform::vars;

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "hind wing" becomes "startTermhind9wing"; termFromUrl undoes this, so the marker and the "9"
// must stay the same in both.
QString linkTarget(const QString& key) {
    return "startTerm" + QString(key).replace(' ', '9');
}

// Links every blank + key + non-letter in the text outside tags and outside links made
// before, so a key found inside another key's link text does not nest a second link.
QString linkKey(const QString& text, const QString& key) {
    // The leading blank keeps "wing" from matching inside "forewing". The comparison is
    // case-sensitive.
    const QString needle = " " + key;
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    int anchorDepth = 0;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Markup is copied through untouched, so a key inside an attribute is never linked.
        if (inTag) {
            out += c;
            if (c == '>')
                inTag = false;
            ++i;
            continue;
        }
        if (c == '<') {
            // The blank or ">" after "<a" keeps other tags that start with the same letter from
            // counting as links. The depth never goes below 0, because a negative value would
            // block linking for the rest of the text.
            const QStringView rest = QStringView(text).mid(i);
            if (rest.startsWith(u"<a ", Qt::CaseInsensitive) || rest.startsWith(u"<a>", Qt::CaseInsensitive))
                ++anchorDepth;
            else if (rest.startsWith(u"</a", Qt::CaseInsensitive) && anchorDepth > 0)
                --anchorDepth;
            inTag = true;
            out += c;
            ++i;
            continue;
        }
        // The bounds test comes before text[after] is read. It also means that a key at the very
        // end is not linked, but pageText closes with "</body>", so a "<" follows even the last
        // word.
        const int after = i + int(needle.size());
        if (anchorDepth == 0 && after < text.size() && QStringView(text).mid(i, needle.size()) == needle &&
            !isAsciiLetter(text[after])) {
            out += CreateDescription::linkMarkup(linkTarget(key), needle);
            // If that character is a blank it can begin the next match, so both words of " wing
            // wing " are linked.
            i = after; // the non-letter follows unchanged
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString GlossaryView::termFromUrl(const QString& url) {
    static const QString kMarker = "startTerm";
    const int at = url.indexOf(kMarker);
    if (at < 0 || at + kMarker.size() >= url.size())
        return {};
    return QUrl::fromPercentEncoding(url.mid(at + kMarker.size()).toUtf8()).replace('9', ' ');
}

QString GlossaryView::pageFileName(const QString& term) {
    // A slash in a term must not turn the page into a path.
    return QString(term).replace(' ', '9').replace('/', "%2F") + ".html";
}

QString GlossaryView::pageText(const QString& term, const QMap<QString, QString>& glossary,
                               const QString& linkColor) {
    // The en dash becomes a hyphen before linking, so keys are compared with the hyphenated text.
    // An unknown term gives an empty body.
    QString text = "<body>" + QString(glossary.value(term)).replace(QChar(0x2013), '-') + "</body>";
    // Longer keys first, so "hind wing" is linked whole before "wing" is looked for.
    QStringList keys = glossary.keys();
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // The term does not link to itself, and an empty key would match bare blanks. Each pass scans
    // the result of the one before, links included.
    for (const QString& key : keys)
        if (key != term && !key.isEmpty())
            text = linkKey(text, key);
    // The style goes in front after linking, so its words are not searched for keys. The charset
    // matches the UTF-8 bytes that show() writes.
    const QString style =
        QString("<meta charset=\"utf-8\"><style>a:link, a:visited { color: %1; "
                "text-decoration: none; } body { font-family: HelveticaNeue; font-size: 24pt; }"
                "</style>")
            .arg(linkColor);
    return style + text;
}

void GlossaryView::willShow(const platform::SceneParams&) {
    show(vars().get(keys::curGlossaryTerm), false);
}

// A history kept past this point would send the back button through the terms of an earlier visit.
void GlossaryView::willHide() {
    removeWebView();
    history_.clear();
}

void GlossaryView::removeWebView() {
    if (web_)
        web_->removeSelf();
}

void GlossaryView::show(const QString& term, bool fromBack) {
    auto banner = shell::banner<GlossaryBannerFace>(keys::topBannerGlossary);
    if (banner) {
        // The banner may still hold this callback when the scene is gone; the expired token then
        // stops it before it touches the scene. It is set ahead of the term check, so back also
        // works when no page can be shown.
        std::weak_ptr<int> alive = alive_;
        banner->setBackButtonFunc([this, alive] {
            if (alive.lock())
                back();
        });
    }
    DataPtr data = vars().get(keys::data);
    // Only a term of the glossary is shown; anything else writes nothing.
    if (!data || !data->getGlossaryTerms().contains(term))
        return;
    // On the way back the term is already last in history_. Adding it again would make the next
    // back show the same term: from [wing, vein], back leaves [wing], and another back leaves the
    // glossary.
    if (!fromBack)
        history_ << term;
    if (banner)
        banner->setTitle(term.toLower());

    const QString file = pageFileName(term);
    const QString dir = platform::device().temporaryDir();
    Utils::writeFileAtomic(
        dir + "/" + file,
        pageText(term, data->getGlossaryTerms(), Specs::get().text("colorSchemeHex")).toUtf8());

    removeWebView();
    web_ = new platform::WebView(view(), S().W, S().H - 40);
    web_->name = "glossary";
    DisplayFunctions::setObjPos(web_, 0, 0, 0, S().TOP + 40);
    web_->onUrlRequest = [this](const platform::UrlRequest& r) { onUrlRequest(r); };
    web_->request(file, dir);
}

void GlossaryView::back() {
    if (history_.size() > 1) {
        removeWebView();
        history_.removeLast();
        const QString term = history_.last();
        // Keeps the shared term in step with the page, since willShow starts from it.
        vars().set(keys::curGlossaryTerm, term);
        show(term, true);
        return;
    }
    history_.clear();
    platform::composer().gotoScene(scenes::DescriptionView);
    shell::changeBanner(keys::topBannerSpecies);
}

void GlossaryView::onUrlRequest(const platform::UrlRequest& r) {
    if (r.type == platform::UrlRequest::Load)
        return;
    const QString term = GlossaryView::termFromUrl(r.url);
    if (term.isEmpty())
        return;
    DataPtr data = vars().get(keys::data);
    if (!data || !data->getGlossaryTerms().contains(term))
        return;
    vars().set(keys::curGlossaryTerm, term);
    removeWebView();
    show(term, false);
}
