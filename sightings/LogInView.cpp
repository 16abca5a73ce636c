/*
 * Lays out the partner sign-in screen and carries a login from the two fields to the next scene.
 * create builds the controls, while willShow readies the screen for a visit and chooses where a
 * successful login leads. logIn hands the field texts to login_, and the outcome returns through
 * popup_, which gets either the scene change or a callback that empties the fields and shows them
 * again. The text fields are not children of the view, so setFieldsShown hides and shows them
 * separately. close takes its destination from a shared key, not from the scene shown before.
 */
#include "sightings/LogInView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "platform/controls/Button.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "sightings/SimpleWebView.h"

using platform::Color;
using platform::vars;

namespace {

struct LoginTexts {
    QString title, subtitle, emailDefault, passwordDefault, login, forgotButtonLabel, createAccount, footNote;
};

// The strings fill LoginTexts by position, so reordering the struct's members without reordering
// this list would swap texts without a compile error.
LoginTexts texts() {
    return {"Quillfern",
            "Sign in to Quillfern to submit sightings to Quillfern.",
            "Quillfern Username",
            "Quillfern Password",
            "Login to Quillfern",
            "Forgot QFN username or password?",
            "Create a Quillfern account",
            "A Quillfern account is required to submit your quillfern sightings."};
}

} // namespace

void LogInView::create(const platform::SceneParams&) {
    using DisplayFunctions::createDisplayText;
    const LoginTexts t = texts();
    auto* v = view();
    setViewTop(S().TOP);
    auto* bg = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::rgb(0.6, 0.6, 0.6), .parent = v});
    bg->name = "LogInView.background";
    // Focus is dropped when the touch ends, so a tap beside the fields puts the keyboard away.
    bg->addTouchListener([](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchEvent::Ended)
            platform::TextField::clearFocus();
        return true;
    });
    auto* title = createDisplayText({.text = t.title,
                                     .font = "HelveticaLight",
                                     .size = 34,
                                     .fill = Color::white(),
                                     .anchorX = 0.5,
                                     .x = S().W / 2,
                                     .y = 0.05 * S().H,
                                     .parent = v});
    auto* subtitle =
        new platform::Text(v, t.subtitle, "HelveticaLight", 12, 0.8 * S().W, 0, platform::TextAlign::Center);
    subtitle->setFillColor(Color::white());
    DisplayFunctions::setObjPos(subtitle, 0.5, 0, S().W / 2, title->y() + title->height() + 20);

    // The column hangs on measured heights: if the subtitle ends at 140, the user field starts at
    // 155, the password field at 190 and LOG IN at 270. A taller subtitle pushes all of them down.
    const double fieldW = 0.85 * S().W, fieldH = 30;
    const double userTop = subtitle->y() + subtitle->height() + 15;
    const double passwordTop = userTop + fieldH + 5;
    auto makeField = [&](double top, const QString& prompt) {
        // The tops are counted inside the view, which starts at S().TOP, but a field takes a
        // rectangle outside the view, so the offset is added here. With a width of 320 a field is
        // 272 wide and starts at 24.
        auto f = std::make_unique<platform::TextField>(
            QRectF((S().W - fieldW) / 2, S().TOP + top, fieldW, fieldH));
        f->setPlaceholder(prompt);
        f->setFontSize(12);
        f->setAutocorrection(false);
        return f;
    };
    user_ = makeField(userTop, t.emailDefault);
    user_->setReturnKey("next");
    password_ = makeField(passwordTop, t.passwordDefault);
    password_->setReturnKey("done");
    // Always masked: a password is never shown on screen.
    password_->setSecure(true);
    // Return in the user field moves on to the password. Return in the password field only drops
    // the focus; the login itself starts from the LOG IN button.
    user_->setListener([this](const platform::TextFieldEvent& e) {
        if (e.phase == platform::TextFieldEvent::Submitted && password_)
            password_->setFocus(true);
    });
    password_->setListener([](const platform::TextFieldEvent& e) {
        if (e.phase == platform::TextFieldEvent::Submitted)
            platform::TextField::clearFocus();
    });

    platform::ButtonOptions lo = editionButtonOptions("LOG IN", 80, 30, "HelveticaLight", 14);
    lo.onRelease = [this](const platform::ButtonEvent&) { logIn(); };
    auto* logInButton = new platform::Button(v, lo);
    logInButton->name = "LogInView.login";
    DisplayFunctions::setObjPos(logInButton, 0.5, 0, S().W / 2, passwordTop + fieldH + 50);

    platform::ButtonOptions fo;
    fo.width = 160;
    fo.height = 30;
    fo.label = t.forgotButtonLabel;
    fo.font = "HelveticaLight";
    fo.fontSize = 11;
    fo.labelDefault = fo.labelOver = Color::white();
    // onEvent reports other phases too, so everything but Ended is filtered out; otherwise one
    // press could open the page more than once.
    fo.onEvent = [](const platform::ButtonEvent& e) {
        if (e.phase != platform::ButtonEvent::Ended)
            return;
        openWebPage("Forgot Password", platform::device().setting("partnerForgotPasswordURL"),
                    scenes::LogInView, shell::noBanner, 200);
    };
    auto* forgot = new platform::Button(v, fo);
    forgot->name = "LogInView.forgot";
    // LOG IN is anchored at its top edge, so its y plus its height of 30 and a gap of 5 gives the
    // top of this button.
    DisplayFunctions::setObjPos(forgot, 0.5, 0, S().W / 2, logInButton->y() + 30 + 5);

    // Copying lo keeps the login button's font and styling. The copy also carries its onRelease,
    // which must be replaced below or this button would start a login.
    platform::ButtonOptions so = lo;
    so.width = 0.65 * S().W;
    so.height = 26;
    so.label = t.createAccount;
    so.fontSize = 12;
    so.onRelease = [](const platform::ButtonEvent&) {
        const QString profile = platform::device().setting("partnerProfileURL");
        // The callback compares each address it is given with the profile page. Reaching that page
        // leads back to this screen, where the user can sign in; other addresses are ignored.
        // profile is captured by value because the callback runs after this handler has returned.
        openWebPage("Create Account", platform::device().setting("partnerSignUpURL"), scenes::LogInView,
                    shell::noBanner, 200, [profile](const QString& url) {
                        if (url != profile)
                            return;
                        platform::composer().gotoScene(scenes::LogInView, platform::SceneEffect::FromLeft,
                                                       200);
                        shell::changeBanner(shell::noBanner);
                    });
    };
    auto* signUp = new platform::Button(v, so);
    signUp->name = "LogInView.signUp";
    signUp->setPosition(S().W / 2, S().H - 80);
    auto* foot =
        new platform::Text(v, t.footNote, "HelveticaLight", 10, 0.75 * S().W, 0, platform::TextAlign::Center);
    foot->setFillColor(Color::white());
    // The sign-up button is centred at H - 80 and 26 high, so 13 reaches its lower edge and 15 is
    // the gap. With a height of 568 the note starts at 516.
    DisplayFunctions::setObjPos(foot, 0.5, 0, S().W / 2, S().H - 80 + 13 + 15);

    platform::ButtonOptions co;
    co.width = co.height = 15;
    co.defaultFile = co.overFile = "Brantis-Images.xcassets/close-dialog.imageset/close-dialog.png";
    co.onRelease = [this](const platform::ButtonEvent&) { close(); };
    auto* closeButton = new platform::Button(v, co);
    closeButton->name = "LogInView.close";
    closeButton->setPosition(15, 15);
}

// Fields hidden by an earlier logIn or close are shown again here. The previous scene decides the
// route after signing in: settings returns to settings, and anything else continues to the
// sighting form.
void LogInView::willShow(const platform::SceneParams&) {
    vars().set(keys::onBackButton, [this] { close(); });
    shell::changeBanner(shell::noBanner);
    shell::hideTabBars();
    setFieldsShown(true);
    if (platform::composer().previousName() == scenes::SettingsView) {
        onSignedIn_ = [] {
            platform::composer().gotoScene(scenes::SettingsView, platform::SceneEffect::FromLeft, 200);
        };
    } else {
        onSignedIn_ = [] {
            // The taxon is read when the login succeeds, not when the screen opens, so the form
            // gets the value current at that moment.
            const QString taxon = vars().get(keys::curTaxon);
            platform::composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::FromRight, 200,
                                           {{"update", true}, {"updateSpecies", true}, {"taxon", taxon}});
            shell::changeBanner(keys::topBannerSubmit);
            platform::TextField::clearFocus();
        };
    }
}

// A successful login does not empty the fields itself, so this is what keeps the name and password
// from staying in them after the screen is left.
void LogInView::didHide() {
    user_->setText({});
    password_->setText({});
}

void LogInView::setFieldsShown(bool shown) {
    user_->setVisible(shown);
    password_->setVisible(shown);
}

void LogInView::logIn() {
    // isRunning covers the request and the credential writes after it. Without this check a second
    // press would replace popup_ and restart login_ while the first answer is still due.
    if (login_.isRunning())
        return;
    platform::TextField::clearFocus();
    // The popup has to exist before start, because the outcome callback uses popup_ without
    // checking it.
    popup_ =
        std::make_unique<RemoteLoadingPopup>(0.75 * S().W, 0.15 * S().H, S().W / 2, S().H / 2, texts().login);
    setFieldsShown(false);
    login_.start(user_->text(), password_->text(), [this](PartnerAccount::LoginOutcome outcome) {
        if (outcome == PartnerAccount::LoginOutcome::SignedIn) {
            // The scene change is handed to the popup as its success callback instead of being
            // made here.
            popup_->onSuccess([this] {
                if (onSignedIn_)
                    onSignedIn_();
            });
            return;
        }
        user_->setFocus(true);
        const bool storeFailed = outcome == PartnerAccount::LoginOutcome::StoreFailed;
        // Both kinds of failure empty the fields and bring them back. Only StoreFailed adds an
        // alert, since the server accepted that login and the user would otherwise not learn why
        // they are still signed out.
        popup_->onFailure([this, storeFailed] {
            user_->setText({});
            password_->setText({});
            setFieldsShown(true);
            if (storeFailed)
                platform::native().showAlert(
                    "Sign-In Not Saved",
                    "Your sign-in could not be saved on this device, so you are still "
                    "signed out. Please try again.",
                    {"Dismiss"});
        });
    });
}

// The native fields are hidden before the scene changes. sceneOnLogInExit then picks the exit:
// settings gets its own banner and the tab bar back, and any other value leads to the species
// scene with the main banner. A banner or bar that is not set is skipped.
void LogInView::close() {
    platform::TextField::clearFocus();
    setFieldsShown(false);
    if (vars().get(keys::sceneOnLogInExit) == scenes::SettingsView) {
        if (auto b = vars().get(keys::topBannerSettings))
            b->show();
        if (auto bar = vars().get(keys::tabBar))
            bar->show();
        platform::composer().gotoScene(scenes::SettingsView);
    } else {
        if (auto b = vars().get(keys::topBanner))
            b->show();
        platform::composer().gotoScene(scenes::SpeciesView);
    }
}
