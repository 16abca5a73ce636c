/*
 * Draws the opening page over a plain background: a splash image scaled to the screen width if the
 * specs name one, otherwise the edition's credits, otherwise nothing more. create() works from the
 * global screen metrics, which must be set before it runs. The credits are laid out from both
 * ends: title, authors and cover run down from the top, and the subtitles are stacked up from the
 * bottom.
 */
#include "shell/SplashScreen.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/Specs.h"
#include "platform/runtime/Device.h"

#include <QHash>
#include <vector>

namespace {

using platform::Color;

struct Line {
    QString text, font;
    double size;
    Color color;
};

struct Credits {
    Color background;
    QString cover;
    double coverWidth, coverHeight; // fractions of _W
    Line title;
    bool hasTitlePosition = false;
    double titleX = 0, titleY = 0;
    std::vector<Line> authors, subtitles;
};

// The 255.0 keeps the division in floating point: 109 / 255.0 is about 0.427, where two integers
// would give 0.
const Color kOlive = Color::rgb(109 / 255.0, 126 / 255.0, 71 / 255.0);
const Color kBrown = Color::rgb(77 / 255.0, 41 / 255.0, 42 / 255.0);

// The book-cover page this edition shares with its sibling.
Credits bookCover() {
    Credits c;
    c.background = Color::white();
    c.cover = "essentialImages/cover.png";
    c.coverWidth = 0.9;
    // Width and height are both multiplied by the screen width, so the cover keeps its shape: the
    // factor here is about 0.842, which at a width of 320 gives 288 by about 269.
    c.coverHeight = 0.9 * 1716.0 / 1834.0;
    c.title = {"Quillfern", "Baskerville", 34, kOlive};
    c.authors = {{"Mira Okonkwo and Tobias Lindqvist", "Baskerville", 18, kBrown},
                 {"Illustrated by", "Baskerville", 12, kOlive},
                 {"Hana Sato and Idris Mabuza", "Baskerville", 16, kOlive}};
    // The offline map's coastlines are LGPL data that asks for its credit.
    c.subtitles = {{"Map outlines: GSHHG, P. Wessel and W. H. F. Smith (LGPL)", "Baskerville", 9, kBrown},
                   {"Sounds Provided by", "Baskerville", 11, kBrown},
                   {"The Fernbrook Sound Archive", "Baskerville", 14, kBrown},
                   {"This electronic title is published by", "Baskerville", 12, kBrown},
                   {"Quillfern Labs", "Baskerville", 18, kBrown},
                   {"in association with", "Baskerville", 12, kBrown},
                   {"Greenleaf Press", "Baskerville", 18, kBrown}};
    return c;
}

// Returns a pointer into a table built on first use and kept until exit, so it stays valid; an
// edition without an entry gives null.
const Credits* creditsFor(const QString& edition) {
    static const QHash<QString, Credits> entries = {{"quillfern", bookCover()}};
    auto it = entries.find(edition);
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

bool SplashScreen::isIPhoneXClass() {
    const auto& p = platform::device().profile();
    // The model identifier or the exact pixel size is enough, so a device with another identifier
    // but a 1125 by 2436 screen counts too.
    return p.architecture.contains("iPhone10,3") || p.architecture.contains("iPhone10,6") ||
           (p.pixelWidth == 1125 && p.pixelHeight == 2436);
}

void SplashScreen::create(const platform::SceneParams&) {
    const Specs& specs = Specs::get();
    const Credits* credits = creditsFor(specs.app);
    const Color background = credits ? credits->background : Color::white();

    auto* bg = DisplayFunctions::createRect(
        {.width = S().W, .height = 1.5 * S().H, .fill = background, .parent = view()});
    bg->addTouchListener([](const platform::TouchEvent&) { return true; });
    bg->addTapListener([](const platform::TapEvent&) { return true; });

    const QString splash = specs.text("splashImage");
    if (!splash.isEmpty() && splash != "none") {
        auto* img = new platform::Image(view(), splash);
        // Guards the division below against an image without a width. A 640 by 1136 image on a
        // 320-wide screen gets k = 0.5 and becomes 320 by 568.
        if (img->naturalWidth() > 0) {
            const double k = S().W / img->naturalWidth();
            img->setSize(S().W, img->naturalHeight() * k);
        }
        DisplayFunctions::setObjPos(img, 0, 0.5, 0, S().CENTERY - (isIPhoneXClass() ? 4 : 0));
        return;
    }
    if (!credits)
        return;

    const auto& t = credits->title;
    auto* title =
        DisplayFunctions::createDisplayText({.text = t.text,
                                             .font = t.font,
                                             .size = t.size,
                                             .fill = t.color,
                                             .anchorX = 0.5,
                                             .x = credits->hasTitlePosition ? credits->titleX : S().W * 0.5,
                                             .y = credits->hasTitlePosition ? credits->titleY : S().H * 0.02,
                                             .parent = view()});
    double y = title->y() + title->height() + 10;
    for (const Line& l : credits->authors) {
        auto* box =
            new platform::Text(view(), l.text, l.font, l.size, S().W * 0.9, 0, platform::TextAlign::Center);
        box->setFillColor(l.color);
        DisplayFunctions::setObjPos(box, 0.5, 0, S().W * 0.5, y);
        y = box->y() + box->height();
    }
    DisplayFunctions::createDisplayImg(credits->cover, S().W * credits->coverWidth,
                                       S().W * credits->coverHeight, 0.5, 0, S().W * 0.5, y + 5, view());
    // The cover was added after the title and could otherwise be drawn over it.
    title->toFront();

    double bottom = S().H * 0.97;
    for (auto it = credits->subtitles.rbegin(); it != credits->subtitles.rend(); ++it) {
        auto* line = new platform::Text(view(), it->text, it->font, it->size, S().W * 0.9, 0,
                                        platform::TextAlign::Center);
        line->setFillColor(it->color);
        DisplayFunctions::setObjPos(line, 0.5, 1, S().W * 0.5, bottom);
        bottom -= line->height() + (it->size < 13 ? 8 : 2);
    }
}

void SplashScreen::willShow(const platform::SceneParams&) {
    view()->toFront();
}
