// The RadioButton language object (the RectControl part, then the button's own
// fields in the order compiled code and the mass-property block rely on), and
// the accessors of its caption and text style.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/binding/NotificationReceivers.h"
#include "windows/panes/ControlObject.h"

class RuntimeRadioRouter;

struct RadioButtonObject {
  ControlObject control;
  stringStorage* caption;
  RuntimeRadioRouter* router;  // owned; nil until CreatePane
  ControlTextStyleBlock style;
  uint8_t value;
  uint8_t busy;  // set while a selection is being delivered
  NotificationReceiverNode* checkedReceivers;
  NotificationReceiverNode* uncheckedReceivers;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kRadioButtonInstanceSize = 156;

#if defined(__i386__)
static_assert(offsetof(RadioButtonObject, caption) == 124 && offsetof(RadioButtonObject, router) == 128 &&
                  offsetof(RadioButtonObject, style) == 132 && offsetof(RadioButtonObject, value) == 144 &&
                  offsetof(RadioButtonObject, checkedReceivers) == 148,
              "radio button fields");
static_assert(sizeof(RadioButtonObject) == kRadioButtonInstanceSize, "radio button object size");
#endif

// The radio button pane's text-style operation; its pane class installs it.
extern PaneTextStyleOperation gRadioButtonPaneTextStyle;

extern "C" {
stringStorage* radioTitleGetter(RuntimeObject* radio, int32_t);
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(radio)
}
