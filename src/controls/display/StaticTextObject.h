// The StaticText language class: its object (the RectControl part, then a
// text-style record the pane is handed as it is, the text and its display
// settings, in the order compiled code and the generic accessors rely on), its
// definition and its entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

// The drawing contexts' text-style record as it lies in the object.
struct StaticTextStyleRecord {
  stringStorage* fontName;
  uint8_t bold;
  uint8_t italic;
  uint8_t underline;
  int16_t size;
};

struct StaticTextObject {
  ControlObject control;
  StaticTextStyleRecord style;
  stringStorage* text;  // Text and Caption
  int16_t alignment;    // 0 left, 1 centre, 2 right
  int32_t color;        // 0x00RRGGBB
  uint8_t multiLine;
  uint8_t mouseDownAnswer;  // what the last MouseDown answered
  stringStorage* dataSource;
  stringStorage* dataField;
};

constexpr int32_t kStaticTextInstanceSize = 160;

#if defined(__i386__)
static_assert(offsetof(StaticTextObject, style.bold) == 128 && offsetof(StaticTextObject, style.size) == 132 &&
                  offsetof(StaticTextObject, text) == 136 && offsetof(StaticTextObject, alignment) == 140 &&
                  offsetof(StaticTextObject, color) == 144 && offsetof(StaticTextObject, multiLine) == 148 &&
                  offsetof(StaticTextObject, dataSource) == 152,
              "static text fields");
static_assert(sizeof(StaticTextObject) == kStaticTextInstanceSize, "static text object size");
#endif

inline StaticTextObject* AsStaticText(RuntimeObject* o) { return reinterpret_cast<StaticTextObject*>(o); }

enum StaticTextEvent : int32_t {
  kStaticTextAcceleratorKey,
  kStaticTextMouseDown,
  kStaticTextMouseDrag,
  kStaticTextMouseUp,
  kStaticTextEventCount
};

ObjectDefinition* GetStaticTextDefinition();
const EventDescriptor& StaticTextEventDescriptor(StaticTextEvent event);

extern "C" {
void StaticTextCreatePane(RuntimeObject* label);
void StaticTextDestructor(RuntimeObject* label);
void staticCaptionSetter(RuntimeObject* label, int32_t, stringStorage* text);
void staticTextAlignSetter(RuntimeObject* label, int32_t offset, int32_t value);
void staticTextColorSetter(RuntimeObject* label, int32_t offset, int32_t value);
void staticTextFontSetter(RuntimeObject* label, int32_t offset, stringStorage* value);
void staticTextSizeSetter(RuntimeObject* label, int32_t offset, int32_t value);
void staticAttributeSetter(RuntimeObject* label, int32_t offset, int32_t value);
void StaticTextMultilineSetter(RuntimeObject* label, int32_t offset, int32_t value);
stringStorage* StaticTextDataSourceGetter(RuntimeObject* label, int32_t);
void StaticTextDataSourceSetter(RuntimeObject* label, int32_t, stringStorage* name);
void StaticTextDataFieldSetter(RuntimeObject* label, int32_t, stringStorage* name);
void StaticTextSetString(RuntimeObject* label, stringStorage* text);
}
