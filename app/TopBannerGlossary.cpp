/*
 * Gives the glossary two ways out: a back action that the glossary replaces as it goes, and a home
 * button with a fixed target. The back action is a small wrapper around backFunc_, and does
 * nothing while that is empty.
 */
#include "app/TopBannerGlossary.h"
#include "app/Globals.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

// The wrapper calls a copy, so the running function may itself set a new backFunc_.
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
    homeButton_->setPosition(S().W - 25, 20);
}
