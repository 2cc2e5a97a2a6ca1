// The EditField language object (the RectControl part, then the field's own
// members in the order compiled code and the mass-property block rely on), its
// events, its definition and its entry points. The accessors that only read or
// store a field or the text style are shared with other classes
// (SharedAccessors.cpp); the rest live in this folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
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

inline EditFieldObject* AsEditField(RuntimeObject* o) { return reinterpret_cast<EditFieldObject*>(o); }

// The edit pane's text-style operation; the edit field library installs it.
extern PaneTextStyleOperation gEditFieldPaneTextStyle;

// The events in table order; their indexes follow RectControl's.
enum EditFieldEvent : int32_t {
  kEditGotFocus,
  kEditLostFocus,
  kEditMouseDown,
  kEditMouseUp,
  kEditSelChange,
  kEditTextChange,
  kEditEnableMenuItems,
  kEditValidationError,
  kEditEventCount
};

ObjectDefinition* GetEditFieldDefinition();
// The event's descriptor, whose hook the router fires; set once the class is built.
const EventDescriptor& EditFieldEventDescriptor(EditFieldEvent event);

// The field's value for a data binding: the text as typed. A field with a
// display format shows, while it lacks the focus, the formatted form (what
// Text answers then); the value the user typed is kept beside it.
stringStorage* EditFieldBoundText(RuntimeObject* field);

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

void EditCreatePane(RuntimeObject* field);
void RuntimeEditDestructor(RuntimeObject* field);
void EditFieldSetDataNotifier(RuntimeObject* field, RuntimeObject* notifier);
void EditFieldReloadFromNotifier(RuntimeObject* field);
void EditFieldPushTextToNotifier(RuntimeObject* field);

stringStorage* editTextGetter(RuntimeObject* field, int32_t);
void editTextSetter(RuntimeObject* field, int32_t, stringStorage* text);
stringStorage* editTextStyleDataGetter(RuntimeObject* field, int32_t);
void editReadOnlySetter(RuntimeObject* field, int32_t, int32_t value);
void editLimitTextSetter(RuntimeObject* field, int32_t, int32_t limit);
int32_t editPasswordGetter(RuntimeObject* field, int32_t);
void editPasswordSetter(RuntimeObject* field, int32_t, int32_t value);
void EditAlignmentSetter(RuntimeObject* field, int32_t, int32_t kind);
void editBackColorSetter(RuntimeObject* field, int32_t, int32_t color);
void editTextColorSetter(RuntimeObject* field, int32_t, int32_t color);
void EditMaskSetter(RuntimeObject* field, int32_t, stringStorage* mask);
void editSetString(RuntimeObject* field, stringStorage* text);
void editSetTextAndStyle(RuntimeObject* field, stringStorage* text, stringStorage* style);
void editAppendText(RuntimeObject* field, stringStorage* text);

int32_t editSelStartGetter(RuntimeObject* field, int32_t);
void editSelStartSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelLengthGetter(RuntimeObject* field, int32_t);
void editSelLengthSetter(RuntimeObject* field, int32_t, int32_t value);
stringStorage* editSelTextGetter(RuntimeObject* field, int32_t);
void editSelTextSetter(RuntimeObject* field, int32_t, stringStorage* text);
void editSelectAll(RuntimeObject* field);
void editCopyToClipboard(RuntimeObject* field);
void editPasteFromClipboard(RuntimeObject* field);
int32_t EditSelAlignmentGetter(RuntimeObject* field, int32_t);
void EditSelAlignmentSetter(RuntimeObject* field, int32_t, int32_t kind);

int32_t editSelBoldGetter(RuntimeObject* field, int32_t);
void editSelBoldSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelUnderlineGetter(RuntimeObject* field, int32_t);
void editSelUnderlineSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelItalicGetter(RuntimeObject* field, int32_t);
void editSelItalicSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelOutlineGetter(RuntimeObject* field, int32_t);
void editSelOutlineSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelShadowGetter(RuntimeObject* field, int32_t);
void editSelShadowSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelCondenseGetter(RuntimeObject* field, int32_t);
void editSelCondenseSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelExtendGetter(RuntimeObject* field, int32_t);
void editSelExtendSetter(RuntimeObject* field, int32_t, int32_t value);
int32_t editSelPlainGetter(RuntimeObject* field, int32_t);
void editSelPlainSetter(RuntimeObject* field, int32_t, int32_t value);
stringStorage* editSelTextFontGetter(RuntimeObject* field, int32_t);
void editSelTextFontSetter(RuntimeObject* field, int32_t, stringStorage* font);
int32_t editSelTextSizeGetter(RuntimeObject* field, int32_t);
void editSelTextSizeSetter(RuntimeObject* field, int32_t, int32_t size);
int32_t editSelTextColorGetter(RuntimeObject* field, int32_t);
void editSelTextColorSetter(RuntimeObject* field, int32_t, int32_t color);
void editToggleSelectionBold(RuntimeObject* field);
void editToggleSelectionUnderline(RuntimeObject* field);
void editToggleSelectionItalic(RuntimeObject* field);
void editToggleSelectionShadow(RuntimeObject* field);
void editToggleSelectionOutline(RuntimeObject* field);
void editToggleSelectionCondense(RuntimeObject* field);
void editToggleSelectionExtend(RuntimeObject* field);

int32_t editScrollPositionGetter(RuntimeObject* field);
void editScrollPositionSetter(RuntimeObject* field, int32_t line);
int32_t EditScrollPositionXGetter(RuntimeObject* field);
void EditScrollPositionXSetter(RuntimeObject* field, int32_t pixels);
int32_t editLineNumAtCharPos(RuntimeObject* field, int32_t position);
int32_t editCharPosAtLineNum(RuntimeObject* field, int32_t line);
int32_t editCharPosAtXY(RuntimeObject* field, int32_t x, int32_t y);
int32_t editInsertionPosAtXY(RuntimeObject* field, int32_t x, int32_t y);
RuntimeObject* editStyleTextPrinter(RuntimeObject* field, RuntimeObject* graphics, int32_t width);

RuntimeObject* StyledTextObjectGetter(RuntimeObject* field, int32_t);
void StyledTextObjectSetter(RuntimeObject* field, int32_t, RuntimeObject* value);
stringStorage* EditDataSourceGetter(RuntimeObject* field, int32_t);
void EditDataSourceSetter(RuntimeObject* field, int32_t, stringStorage* source);
void EditDataFieldSetter(RuntimeObject* field, int32_t, stringStorage* dataField);
}
