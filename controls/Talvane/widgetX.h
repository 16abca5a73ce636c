#pragma once
// The front module of the app's own controls: makes the list control and the button that
// sits beside it, with the control theme chosen by the platform's name at first use.
// Every control it makes is built with the centre as its anchor point and carries the
// control flag, so removing any group that holds it finalises it first (the list's frame
// step, pinned header and scroll bar go before the display objects).
//
//   auto* list = widgetX::newTableView(group, {.top = 40, .height = 400,
//                                              .onRowRender = render, .onRowTouch = touched});
//   list->insertRow({.rowHeight = 70, .params = {{"taxonid", id}}});
//   list->_view->_bottomPadding = 40;
#include "controls/Talvane/widget_tableview.h"
#include "platform/controls/Button.h"
#include "platform/controls/ControlTheme.h"

namespace widgetX {

using talvane::ListEvent;
using talvane::RowColor;
using talvane::RowOptions;
using talvane::RowRenderEvent;
using talvane::RowTouchEvent;
using talvane::RowView;
using talvane::ScrollToYOptions;
using talvane::TableView;
using talvane::TableViewOptions;
using ScrollBarOptions = talvane::widget_momentumScrolling::ScrollBarOptions;

// A new list control in parent (may be null: insert it later), its top-left corner at
// (left, top).
TableView* newTableView(platform::Group* parent, TableViewOptions options);

// Button options pre-filled from the theme's button entry; change what you need.
platform::ButtonOptions buttonDefaults();
// The platform's ready-made button, centre-anchored, flagged as a control.
platform::Button* newButton(platform::Group* parent, platform::ButtonOptions options);

// The module's theme, chosen at first use: the Android Holo Light theme when the platform's
// name is exactly "android", else the iOS 7 theme.
const platform::ControlTheme& theme();
const platform::ControlTheme& themeForPlatform(const QString& platformName);
// Tests start a new platform per case; this makes the next use choose the theme again.
void resetForTest();

} // namespace widgetX
