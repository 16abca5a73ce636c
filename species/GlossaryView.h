#pragma once
// The glossary: the definition of one term as a generated page in which every other term
// of the glossary is a link to its own page. The banner's back button walks back through
// the terms visited and then returns to the description.
#include "platform/runtime/Scene.h"
#include "platform/controls/WebView.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <memory>

class GlossaryView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;

    const QStringList& history() const { return history_; }
    platform::WebView* webView() const { return web_; }

    // The term a URL asks for: what follows the first "startTerm", percent-decoded, with every
    // "9" turned back into a blank. Empty when nothing follows.
    static QString termFromUrl(const QString& url);
    // The page file of a term: the term with every blank written as "9", then ".html".
    static QString pageFileName(const QString& term);
    // The whole page of term: its definition with a link on every other term of the glossary.
    static QString pageText(const QString& term, const QMap<QString, QString>& glossary,
                            const QString& linkColor);

private:
    void show(const QString& term, bool fromBack);
    void back();
    void onUrlRequest(const platform::UrlRequest& r);
    void removeWebView();

    QStringList history_;
    QPointer<platform::WebView> web_;
    // Callbacks kept by the banner outlive nothing: they hold this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
