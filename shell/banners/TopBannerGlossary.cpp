/*
 * Adds a replaceable back function and a home button to the base banner. The base holds one fixed
 * action that looks up backFunc_, so changing the function needs no new show().
 */
#include "shell/banners/TopBannerGlossary.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerGlossary::TopBannerGlossary()
    : TopBanner(keys::topBannerGlossary, 40, TitleSpec::common("Glossary"),
                BackSpec{[this] {
                             // Read at press time, so the back key also runs the function set last.
                             if (auto fn = backFunc_)
                                 fn();
                         },
                         true}) {
    platform::ButtonOptions o;
    o.width = 20;
    o.height = 20;
    o.defaultFile = "essentialImages/home.png";
    o.overFile = "essentialImages/home.png";
    o.onRelease = [](const platform::ButtonEvent&) {
        platform::composer().gotoScene(scenes::DescriptionView, platform::SceneEffect::FromLeft, 300,
                                       platform::backParams());
        shell::changeBanner(keys::topBannerSpecies);
    };
    homeButton_ = new platform::Button(group_, o);
    homeButton_->name = "topBannerGlossary.home";
    // A 20-wide button centred 25 from the right edge leaves a margin of 15.
    homeButton_->setPosition(S().W - 25, 20);
}
