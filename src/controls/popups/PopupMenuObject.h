// The PopupMenu and ComboBox language classes (ComboBox is a PopupMenu with an
// editable entry; both share one object layout and one set of entry points),
// and the hidden row-tag provider that a popup hands out as a bound part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/ControlObject.h"

class ComboBox;
struct RuntimeArray;

struct PopupMenuObject {
  ControlObject control;
  stringStorage* dataSource;
  stringStorage* dataField;
  ControlTextStyleBlock style;
  uint8_t changeBusy;            // set while Change runs
  stringStorage* initialValue;   // rows before the pane, joined by end-of-line characters
  NotificationReceiverNode* dataReceivers;
  RuntimeObject* listProvider;   // one reference
  int32_t storedListIndex;       // ListIndex set before the pane; -1: none
  uint8_t autoComplete;
  uint8_t useFocusRing;
  ComboBox* comboPane;           // the pane's ComboBox part; nil until CreatePane
};

constexpr int32_t kPopupMenuInstanceSize = 172;

#if defined(__i386__)
static_assert(offsetof(PopupMenuObject, dataSource) == 124 && offsetof(PopupMenuObject, style) == 132,
              "popup strings and style");
static_assert(offsetof(PopupMenuObject, initialValue) == 148 && offsetof(PopupMenuObject, storedListIndex) == 160 &&
                  offsetof(PopupMenuObject, comboPane) == 168,
              "popup fields");
static_assert(sizeof(PopupMenuObject) <= kPopupMenuInstanceSize, "popup object size");
#endif

inline PopupMenuObject* AsPopupMenu(RuntimeObject* o) { return reinterpret_cast<PopupMenuObject*>(o); }

// The row-tag provider: the popup whose selected row's tag it answers (not
// counted; cleared when the popup dies) and its own receivers.
struct PopupRowTagObject {
  RuntimeObject header;
  RuntimeObject* popup;
  NotificationReceiverNode* receivers;
};
constexpr int32_t kPopupRowTagInstanceSize = 32;

// The events of PopupMenu, then those ComboBox adds, each kept by its own class.
enum PopupMenuEvent : int32_t {
  kPopupChange,
  kPopupMouseDown,
  kPopupMouseUp,
  kPopupGotFocus,
  kPopupLostFocus,
  kPopupEventCount
};
enum ComboBoxEvent : int32_t { kComboTextChanged, kComboKeyDown, kComboEventCount };

ObjectDefinition* GetPopupMenuDefinition();
ObjectDefinition* GetComboBoxDefinition();
ObjectDefinition* GetSysPopupRowTagDefinition();
const EventDescriptor& PopupMenuEventDescriptor(PopupMenuEvent event);
const EventDescriptor& ComboBoxEventDescriptor(ComboBoxEvent event);
bool IsComboBoxObject(RuntimeObject* o);
// The popup dies: the row-tag providers it made answer nil and false from now on.
void ForgetPopupRowTagProviders(RuntimeObject* popup);

extern "C" {
void PopupMenuCreatePane(RuntimeObject* popup);
void popupMenuDestructor(RuntimeObject* popup);
void popupInitialValueSetter(RuntimeObject* popup, int32_t offset, stringStorage* value);
void RuntimeComboBoxAddRow(RuntimeObject* popup, stringStorage* text);
void RuntimeComboBoxAddRows(RuntimeObject* popup, RuntimeArray* items);
void RuntimeComboBoxAddSeparator(RuntimeObject* popup);
void RuntimeComboBoxInsertRow(RuntimeObject* popup, int32_t row, stringStorage* text);
void RuntimeComboBoxRemoveRow(RuntimeObject* popup, int32_t row);
void RuntimeComboBoxEmpty(RuntimeObject* popup);
stringStorage* RuntimeComboBoxGetRow(RuntimeObject* popup, int32_t row);
int32_t RuntimeComboBoxCountGetter(RuntimeObject* popup, int32_t);
int32_t RuntimeComboBoxSelectionGetter(RuntimeObject* popup, int32_t);
void RuntimeComboBoxSelectionSetter(RuntimeObject* popup, int32_t, int32_t index);
stringStorage* RuntimeComboBoxTextGetter(RuntimeObject* popup, int32_t);
void RuntimeComboBoxTextSetter(RuntimeObject* popup, int32_t, stringStorage* text);
stringStorage* RuntimeComboBoxGetString(RuntimeObject* popup);
int32_t RuntimeComboBoxSelStartGetter(RuntimeObject* popup, int32_t);
int32_t RuntimeComboBoxSelLengthGetter(RuntimeObject* popup, int32_t);
void RuntimeComboBoxSelStartSetter(RuntimeObject* popup, int32_t, int32_t value);
void RuntimeComboBoxSelLengthSetter(RuntimeObject* popup, int32_t, int32_t value);
void RuntimeComboBoxAutoCompleteSetter(RuntimeObject* popup, int32_t, int32_t value);
stringStorage* RuntimeComboBoxTextFontGetter(RuntimeObject* o, int32_t);
int32_t RuntimeComboBoxTextSizeGetter(RuntimeObject* o, int32_t);
int32_t RuntimeComboBoxBoldGetter(RuntimeObject* o, int32_t);
int32_t RuntimeComboBoxItalicGetter(RuntimeObject* o, int32_t);
int32_t RuntimeComboBoxUnderlineGetter(RuntimeObject* o, int32_t);
void RuntimeComboBoxTextFontSetter(RuntimeObject* o, int32_t, stringStorage* v);
void RuntimeComboBoxTextSizeSetter(RuntimeObject* o, int32_t, int32_t v);
void RuntimeComboBoxBoldSetter(RuntimeObject* o, int32_t, int32_t v);
void RuntimeComboBoxItalicSetter(RuntimeObject* o, int32_t, int32_t v);
void RuntimeComboBoxUnderlineSetter(RuntimeObject* o, int32_t, int32_t v);
RuntimeObject* getPopupRowTag(RuntimeObject* popup, int32_t row);
void setPopupRowTag(RuntimeObject* popup, int32_t row, RuntimeObject* tag);

stringStorage* PopupDataSourceGetter(RuntimeObject* popup, int32_t);
void PopupDataSourceSetter(RuntimeObject* popup, int32_t, stringStorage* name);
void PopupDataFieldSetter(RuntimeObject* popup, int32_t, stringStorage* name);
void popupAddDNR(RuntimeObject* popup, RuntimeObject* receiver);
void popupRemoveDNR(RuntimeObject* popup, RuntimeObject* receiver);
int32_t popupDataAvailable(RuntimeObject* popup);
void popupBindList(RuntimeObject* popup, RuntimeObject* provider);
RuntimeObject* popupGetBoundPart(RuntimeObject* popup, stringStorage* name);

void popupRowTagDestructor(RuntimeObject* provider);
stringStorage* popupRowTagGetString(RuntimeObject* provider);
void popupRowTagAddDNR(RuntimeObject* provider, RuntimeObject* receiver);
void popupRowTagRemoveDNR(RuntimeObject* provider, RuntimeObject* receiver);
int32_t popupRowTagDataAvailable(RuntimeObject* provider);
void popupRowTagDataChanged(RuntimeObject* provider);
}
