// The EditField language object (the RectControl part, then the field's own
// members in the order compiled code and the mass-property block rely on), and
// the accessors that only read or store its fields or its text style. The edit
// pane lives in a higher library, which installs the pane's style operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "windows/panes/ControlObject.h"

class RuntimeEditRouter;

struct EditFieldObject {
  ControlObject control;
  stringStorage* dataSource;
  stringStorage* dataField;
  ControlTextStyleBlock style;
  RuntimeEditRouter* router;  // owned; nil until the pane is made
  uint8_t border;
  uint8_t multiLine;
  uint8_t horizontalScrollBar;
  uint8_t verticalScrollBar;  // ScrollBarVertical and ScrollBar
  uint8_t readOnly;
  stringStorage* text;
  int32_t limitText;  // characters; 0 for no limit
  uint32_t backColor;
  uint32_t textColor;
  uint8_t textChangeGuard;
  uint8_t selectionChangeGuard;
  uint8_t password;
  uint8_t styled;
  uint8_t acceptTabs;
  uint8_t liveUpdate;
  uint8_t useFocusRing;
  RuntimeObject* dataNotifier;  // not counted
  int32_t alignment;
  int32_t rememberedSelectionStart;
  int32_t rememberedSelectionEnd;
  stringStorage* format;
  stringStorage* formattedText;
  stringStorage* mask;
  RuntimeObject* styledText;  // counted
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kEditFieldInstanceSize = 212;

#if defined(__i386__)
static_assert(offsetof(EditFieldObject, style) == 132 && offsetof(EditFieldObject, router) == 144 &&
                  offsetof(EditFieldObject, border) == 148 && offsetof(EditFieldObject, readOnly) == 152,
              "edit field style, router and flags");
static_assert(offsetof(EditFieldObject, text) == 156 && offsetof(EditFieldObject, limitText) == 160 &&
                  offsetof(EditFieldObject, textChangeGuard) == 172 && offsetof(EditFieldObject, dataNotifier) == 180 &&
                  offsetof(EditFieldObject, format) == 196 && offsetof(EditFieldObject, styledText) == 208,
              "edit field text, limit and the rest");
static_assert(sizeof(EditFieldObject) == kEditFieldInstanceSize, "edit field object size");
#endif

// The edit pane's text-style operation; the edit field library installs it.
extern PaneTextStyleOperation gEditFieldPaneTextStyle;

extern "C" {
int32_t editBorderGetter(RuntimeObject* field, int32_t);
void editBorderSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editMultiLineGetter(RuntimeObject* field, int32_t);
void editMultiLineSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editScrollBarGetter(RuntimeObject* field, int32_t);
void editScrollBarSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editReadOnlyGetter(RuntimeObject* field, int32_t);
int32_t editLimitTextGetter(RuntimeObject* field, int32_t);
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(edit)
}
