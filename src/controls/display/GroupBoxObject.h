// The GroupBox language object (the RectControl part, then its text style and
// caption) and the accessors of its text style.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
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

extern "C" {
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(group)
}
