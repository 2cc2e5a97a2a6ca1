// The PagePanel and TabPanel language objects (the RectControl part, the page
// panel's count and value, then the tab panel's own fields) and the tab panel's
// text-style setters; the class reads the style with the generic getters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "windows/panes/ControlObject.h"

class RuntimeTabPanelRouter;

struct PagePanelObject {
  ControlObject control;
  int32_t panelCount;  // pages of a PagePanel; a TabPanel's notebook counts its tabs
  int32_t value;       // the last Value given to a setter
};

struct TabPanelObject {
  PagePanelObject page;
  stringStorage* tabDefinition;
  RuntimeTabPanelRouter* router;  // owned; nil until CreatePane
  ControlTextStyleBlock style;
  uint8_t smallTabs;
  int32_t facing;  // 0 north, 1 south, 2 east, 3 west
};

// Compiled subclasses place their fields after these many bytes.
constexpr int32_t kPagePanelInstanceSize = 132;
constexpr int32_t kTabPanelInstanceSize = 160;

#if defined(__i386__)
static_assert(offsetof(PagePanelObject, panelCount) == 124 && sizeof(PagePanelObject) == kPagePanelInstanceSize,
              "page panel object");
static_assert(offsetof(TabPanelObject, tabDefinition) == 132 && offsetof(TabPanelObject, router) == 136 &&
                  offsetof(TabPanelObject, style) == 140 && offsetof(TabPanelObject, style.size) == 144 &&
                  offsetof(TabPanelObject, style.bold) == 146 && offsetof(TabPanelObject, smallTabs) == 152 &&
                  offsetof(TabPanelObject, facing) == 156,
              "tab panel fields");
static_assert(sizeof(TabPanelObject) == kTabPanelInstanceSize, "tab panel object size");
#endif

// The tab panel pane's text-style operation; its pane class installs it.
extern PaneTextStyleOperation gTabPanelPaneTextStyle;

class ObjectDefinition;

ObjectDefinition* GetPagePanelDefinition();
ObjectDefinition* GetTabPanelDefinition();
// Whether the object is a TabPanel (a PagePanel otherwise, or neither).
bool IsTabPanelObject(RuntimeObject* o);
bool IsPagePanelObject(RuntimeObject* o);
// PagePanel's Change event, fired without a pane lock by the callers that hold one.
void FirePagePanelChange(RuntimeObject* o);

// The TabPanel's own events, in table order.
enum TabPanelEvent : int32_t { kTabPanelGotFocus, kTabPanelLostFocus, kTabPanelMouseDown, kTabPanelMouseDrag,
                               kTabPanelMouseUp, kTabPanelEventCount };
void* TabPanelEventHandler(RuntimeObject* o, TabPanelEvent event);

extern "C" {
VQ_DECLARE_TEXT_STYLE_SETTERS(tabPanel)

void PagePanelCreatePane(RuntimeObject* panel);
int32_t PagePanelValueGetter(RuntimeObject* panel, int32_t);
void PagePanelValueSetter(RuntimeObject* panel, int32_t, int32_t value);
int32_t PagePanelCountGetter(RuntimeObject* panel, int32_t);
void PagePanelAppendPage(RuntimeObject* panel);
void PagePanelInsertPage(RuntimeObject* panel, int32_t index);
void PagePanelRemovePage(RuntimeObject* panel, int32_t index);
int32_t tabPanelValueGetter(RuntimeObject* panel, int32_t);
void tabPanelValueSetter(RuntimeObject* panel, int32_t, int32_t value);
stringStorage* tabPanelCaptionGetter(RuntimeObject* panel, int32_t index);
void tabPanelCaptionSetter(RuntimeObject* panel, int32_t index, stringStorage* caption);
void TabPanelAppendTab(RuntimeObject* panel, stringStorage* name);
void TabPanelInsertTab(RuntimeObject* panel, int32_t index, stringStorage* name);
void TabPanelRemoveTab(RuntimeObject* panel, int32_t index);
int32_t TabPanelTabClickedOn(RuntimeObject* panel, int32_t x, int32_t y);
void tabPanelDestructor(RuntimeObject* panel);
}
