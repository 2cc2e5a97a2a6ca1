// Services that compiled code uses on control and window objects: event
// handlers installed on one object, the exchange of self and me in handlers a
// window implements for its controls, per-control menu handlers, the generic
// property accessors backed by a field of the control's pane, and the text style
// of a control's text fields.
#pragma once

#include <cstdint>

#include "graphics/context/TextStyle.h"
#include "runtime/objects/RuntimeObject.h"

// The text fields a control class keeps in its object, in this order.
struct ControlTextStyleBlock {
  stringStorage* fontName;
  int16_t size;
  uint8_t bold;
  uint8_t italic;
  uint8_t underline;
};

// A default text style with the block's font name, size and flags.
TextStyle GetControlTextStyle(const ControlTextStyleBlock* block);

// The three byte offsets packed in the parameter of a pane-backed accessor.
inline int32_t PaneAccessorObjectOffset(int32_t packed) { return packed & 0x3FF; }
inline int32_t PaneAccessorPaneOffset(int32_t packed) { return (packed >> 20) & 0x3FF; }

extern "C" {
void RuntimeInstallInstanceEventHandler(RuntimeObject* target, stringStorage* eventName, void* handler);
RuntimeObject* RuntimeExchangeSelfAndMe(RuntimeObject** selfVar, RuntimeObject** meVar);
void RuntimeExchangeSelfAndMeClass(RuntimeObject** selfVar, RuntimeObject** meVar, RuntimeClass* cls);
void RuntimeExchangeSelfAndMeObj(RuntimeObject** selfVar, RuntimeObject** meVar, RuntimeObject* object);
void ControlAddMenuHandler(RuntimeObject* control, stringStorage* name, void* handler);
void NilCreatePane(RuntimeObject* control);

stringStorage* paneStringGetter(RuntimeObject* object, int32_t packed);
int32_t paneBoolGetter(RuntimeObject* object, int32_t packed);
int32_t paneIntGetter(RuntimeObject* object, int32_t packed);
int32_t paneShortGetter(RuntimeObject* object, int32_t packed);
RuntimeObject* paneObjGetter(RuntimeObject* object, int32_t packed);
void paneStringSetter(RuntimeObject* object, int32_t packed, stringStorage* value);
void paneBoolSetter(RuntimeObject* object, int32_t packed, int32_t value);
void paneIntSetter(RuntimeObject* object, int32_t packed, int32_t value);
void paneShortSetter(RuntimeObject* object, int32_t packed, int32_t value);
void paneObjSetter(RuntimeObject* object, int32_t packed, RuntimeObject* value);
}
