#pragma once
// The sighting form's banner: Submit, help and Done buttons that follow the form's text
// editing, and a back button to the species list.
#include "shell/banners/TopBanner.h"

class TopBannerSubmit : public TopBanner, public SubmitBannerFace {
public:
    TopBannerSubmit();

    void setSubmitButtonFunc(std::function<void()> fn) override { submit_ = std::move(fn); }
    void setDoneButtonFunc(std::function<void()> fn) override { done_ = std::move(fn); }
    // Editing: Done shows; help, Submit and back hide.
    void onTextEditStart() override;
    // Not editing: the reverse, and the keyboard closes.
    void onTextEditEnd() override;

    platform::Button* submitButton() const { return submitButton_; }
    platform::Button* helpButton() const { return helpButton_; }
    platform::Button* doneButton() const { return doneButton_; }

private:
    std::function<void()> submit_;
    std::function<void()> done_;
    QPointer<platform::Button> submitButton_;
    QPointer<platform::Button> helpButton_;
    QPointer<platform::Button> doneButton_;
};
