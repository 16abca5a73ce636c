/*
 * Gives each scene name one constant, so that a misspelt name stops the build instead of failing
 * when a scene is opened.
 */
#pragma once
// The names under which the scenes are registered and opened.

namespace scenes {

// The values have to stay distinct, because a scene is identified by its text alone. They are
// plain character pointers, so == between two of them compares addresses; compare the text, for
// example through QString, instead. Being inline, each constant is a single object shared by all
// the sources that include it.
inline constexpr const char* SplashScreen = "SplashScreen";
inline constexpr const char* SpeciesView = "SpeciesView";
inline constexpr const char* ContentsView = "ContentsView";
inline constexpr const char* LifeListView = "LifeListView";
inline constexpr const char* SmartSearchView = "SmartSearchView";
inline constexpr const char* DescriptionView = "DescriptionView";
inline constexpr const char* GlossaryView = "GlossaryView";
inline constexpr const char* RangeView = "RangeView";
inline constexpr const char* SoundsView = "SoundsView";
inline constexpr const char* ImagesView = "ImagesView";
inline constexpr const char* IllustrationsView = "IllustrationsView";
inline constexpr const char* SingleIllustrationView = "SingleIllustrationView";
inline constexpr const char* SingleRangeView = "SingleRangeView";
inline constexpr const char* IntroductionView = "IntroductionView";
inline constexpr const char* TutorialView = "TutorialView";
inline constexpr const char* SettingsView = "SettingsView";
inline constexpr const char* SetLanguageView = "SetLanguageView";
inline constexpr const char* SetNameTypeView = "SetNameTypeView";
inline constexpr const char* SetOrderView = "SetOrderView";
inline constexpr const char* SubmitSightingView = "SubmitSightingView";
inline constexpr const char* SightingLocationView = "SightingLocationView";
inline constexpr const char* SubmissionsHelpView = "SubmissionsHelpView";
inline constexpr const char* ImageCropperView = "ImageCropperView";
inline constexpr const char* LogInView = "LogInView";
inline constexpr const char* ManageAccountView = "ManageAccountView";
inline constexpr const char* SimpleWebView = "SimpleWebView";
inline constexpr const char* UpdateContentView = "UpdateContentView";

} // namespace scenes
