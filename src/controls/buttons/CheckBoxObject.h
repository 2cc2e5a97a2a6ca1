// The CheckBox language object (the RectControl part, then the box's own fields
// in the order compiled code and the mass-property block rely on), and the
// accessors of its caption and text style.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/binding/NotificationReceivers.h"
#include "windows/panes/ControlObject.h"

class RuntimeCheckBoxRouter;

struct CheckBoxObject {
  ControlObject control;
  stringStorage* dataSource;
  stringStorage* dataField;
  stringStorage* caption;
  RuntimeCheckBoxRouter* router;  // owned; nil until CreatePane
  ControlTextStyleBlock style;
  uint8_t value;
  uint8_t busy;  // set while a toggle is being delivered
  NotificationReceiverNode* dataReceivers;
  NotificationReceiverNode* checkedReceivers;
  NotificationReceiverNode* uncheckedReceivers;
};

// Compiled subclasses place their fields after this many bytes; the class keeps
// four bytes after the receivers that nothing here reads.
constexpr int32_t kCheckBoxInstanceSize = 172;

#if defined(__i386__)
static_assert(offsetof(CheckBoxObject, dataSource) == 124 && offsetof(CheckBoxObject, caption) == 132 &&
                  offsetof(CheckBoxObject, router) == 136,
              "check box strings and router");
static_assert(offsetof(CheckBoxObject, style) == 140 && offsetof(CheckBoxObject, value) == 152 &&
                  offsetof(CheckBoxObject, dataReceivers) == 156 && offsetof(CheckBoxObject, uncheckedReceivers) == 164,
              "check box style, value and receivers");
static_assert(sizeof(CheckBoxObject) <= kCheckBoxInstanceSize, "check box object size");
#endif

// The check box pane's text-style operation; its pane class installs it.
extern PaneTextStyleOperation gCheckBoxPaneTextStyle;

extern "C" {
stringStorage* checkBoxTitleGetter(RuntimeObject* box, int32_t);
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(checkBox)
}
