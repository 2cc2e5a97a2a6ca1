// The GroupBox language class: its object (the RectControl part, then its text
// style and caption), its definition and its entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct GroupBoxObject {
  ControlObject control;
  ControlTextStyleBlock style;
  stringStorage* caption;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kGroupBoxInstanceSize = 140;

#if defined(__i386__)
static_assert(offsetof(GroupBoxObject, style) == 124 && offsetof(GroupBoxObject, caption) == 136, "group box fields");
static_assert(sizeof(GroupBoxObject) == kGroupBoxInstanceSize, "group box object size");
#endif

// The group box pane's text-style operation; its pane class installs it.
extern PaneTextStyleOperation gGroupBoxPaneTextStyle;

inline GroupBoxObject* AsGroupBox(RuntimeObject* o) { return reinterpret_cast<GroupBoxObject*>(o); }

enum GroupBoxEvent : int32_t { kGroupBoxMouseDown, kGroupBoxMouseDrag, kGroupBoxMouseUp, kGroupBoxEventCount };

ObjectDefinition* GetGroupBoxDefinition();
const EventDescriptor& GroupBoxEventDescriptor(GroupBoxEvent event);

extern "C" {
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(group)
void GroupBoxCreatePane(RuntimeObject* box);
void groupBoxDestructor(RuntimeObject* box);
stringStorage* groupCaptionGetter(RuntimeObject* box, int32_t);
void groupCaptionSetter(RuntimeObject* box, int32_t, stringStorage* caption);
}
