// The ScrollBar and Slider classes as compiled code sees them through the
// class registry (super, size, events after RectControl's, CreatePane, the
// property table with its kinds and entry names), and their accessors on an
// object without a pane: stored as asked, Booleans as 1 or 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/scrollers/RangeControlObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"

namespace range_control_class_test {

// Copies the text and leaves the reference count of the storage as it was.
std::string Text(stringStorage* s) { return stringStorage::CString(s); }

// What differs between the two classes; everything else is checked by the same loop. The entries
// of accessorNames have the form "name getter/setter parameter", which the table test builds again
// from the definition.
struct ClassCase {
  const char* name;
  ObjectDefinition* (*definition)();
  const EventDescriptor& (*event)(RangeControlEvent);
  void (*createPane)(RuntimeObject*);
  std::vector<std::string> accessorNames;
};

// Both classes share scrollerPropGetter and scrollerPropSetter, told apart by the kind given as
// the parameter, while LiveScroll has a setter for each class. AcceptFocus is listed for the
// ScrollBar alone.
const ClassCase kClasses[] = {
    {"ScrollBar", GetScrollBarDefinition, ScrollBarEventDescriptor, ScrollBarCreatePane,
     {"Minimum scrollerPropGetter/scrollerPropSetter 0", "Value scrollerPropGetter/scrollerPropSetter 1",
      "Maximum scrollerPropGetter/scrollerPropSetter 2", "LineStep scrollerPropGetter/scrollerPropSetter 3",
      "PageStep scrollerPropGetter/scrollerPropSetter 4", "LiveScroll boolGetter/ScrollerLiveScrollSetter 148",
      "AcceptFocus scrollerPropGetter/scrollerPropSetter 5"}},
    {"Slider", GetSliderDefinition, SliderEventDescriptor, SliderCreatePane,
     {"Minimum scrollerPropGetter/scrollerPropSetter 0", "Value scrollerPropGetter/scrollerPropSetter 1",
      "Maximum scrollerPropGetter/scrollerPropSetter 2", "LineStep scrollerPropGetter/scrollerPropSetter 3",
      "PageStep scrollerPropGetter/scrollerPropSetter 4", "LiveScroll boolGetter/SliderLiveScrollSetter 148"}},
};

class RangeControlClasses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
};

TEST_F(RangeControlClasses, TablesAsCompiledCodeReadsThem) {
  // One list serves both classes, in the order of RangeControlEvent, since its place is also the
  // offset from RectControl's event count.
  const char* events[] = {"ValueChanged", "GotFocus", "LostFocus", "MouseDown", "MouseDrag", "MouseUp"};
  for (const ClassCase& k : kClasses) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(FindIntrinsicClass(string(k.name)), k.definition());
    RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(k.definition());
    RuntimeClass* rect = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
    ASSERT_EQ(cls->super, rect);
#if defined(__i386__)
    EXPECT_EQ(cls->instanceSize, 152);
#endif
    // The same C++ struct lies behind both classes, so each registered size must be large enough
    // for it.
    EXPECT_GE(cls->instanceSize, int32_t(sizeof(RangeControlObject)));
    ASSERT_EQ(cls->eventCount, rect->eventCount + kRangeEventCount);
    for (int i = 0; i < kRangeEventCount; ++i) {
      EXPECT_EQ(Text(cls->eventTable[rect->eventCount + i].name), events[i]);
      // The descriptor used for firing and the class's event table must name the same slot.
      EXPECT_EQ(k.event(RangeControlEvent(i)).hook->eventIndex, rect->eventCount + i);
    }
    EXPECT_EQ(cls->eventTable[kControlCreatePane].vector, reinterpret_cast<void*>(k.createPane));
    EXPECT_EQ(std::string(k.event(kRangeMouseDown).returnTypeText), "Boolean");

    std::vector<std::string> accessors;
    // Walks the definition's linked list in its own order, so a property that moves fails as well
    // as one that is renamed.
    for (const InstanceVariable* v = k.definition()->instanceVariables; v; v = v->next)
      accessors.push_back(std::string(v->name.CString()) + " " + v->getterName + "/" + v->setterName + " " +
                          std::to_string(v->parameter));
#if defined(__i386__)
    EXPECT_EQ(accessors, k.accessorNames);
#else
    // The parameters are part of the text, so the full comparison is kept to i386 and other
    // targets compare only the number of properties.
    EXPECT_EQ(accessors.size(), k.accessorNames.size());
#endif
  }
  EXPECT_NE(ScrollBarEventDescriptor(kRangeValueChanged).hook, SliderEventDescriptor(kRangeValueChanged).hook)
      << "each class fires its own events";
}

TEST_F(RangeControlClasses, AccessorsStoreWhatWasAskedWithoutAPane) {
  for (const ClassCase& k : kClasses) {
    SCOPED_TRACE(k.name);
    // A fresh object for each class, so nothing stored by the ScrollBar can make the Slider's
    // checks pass.
    RuntimeObject* o = ObjectDefinition::NewInstance(k.definition());
    struct Case {
      int32_t kind, value, read;
    } cases[] = {
        {kRangeMinimum, 200, 200}, {kRangeMaximum, 100, 100},  // an inverted pair is stored as asked
        {kRangeValue, 150, 150},   {kRangeLineStep, -3, -3},
        {kRangePageStep, 0, 0},    {kRangeAcceptFocus, 256, 1},  // a Boolean True whatever its low byte
        {7, 9, 0},                                               // no such kind
    };
    // Each value is read back right after it is written, through the accessors both classes share.
    // AcceptFocus is therefore tried on the Slider too, although its table does not list it.
    for (const Case& c : cases) {
      scrollerPropSetter(o, c.kind, c.value);
      EXPECT_EQ(scrollerPropGetter(o, c.kind), c.read) << c.kind;
    }
    RangeControlObject* r = AsRangeControl(o);
    // Read from the fields after all the writes: the minimum is still 200 although the maximum
    // became 100, and the value 150 was not pulled into either bound.
    EXPECT_EQ(r->minimum, 200);
    EXPECT_EQ(r->value, 150);
    EXPECT_EQ(r->acceptFocus, 1);
    // Both setters work on the same field of either class. 512 has a low byte of 0 and must still
    // be stored as 1.
    ScrollerLiveScrollSetter(o, 0, 512);
    EXPECT_EQ(r->liveScroll, 1);
    SliderLiveScrollSetter(o, 0, 0);
    EXPECT_EQ(r->liveScroll, 0);
    // Without a window the pane is not made; the destructor has no router to free.
    k.createPane(o);
    EXPECT_EQ(AsControl(o)->pane, nullptr);
    EXPECT_EQ(r->router, nullptr);
    RuntimeUnlockObject(o);
  }
  EXPECT_EQ(scrollerPropGetter(nullptr, kRangeValue), 0);
  // There is nothing to read back here; the check is that setting a property on a nil object
  // returns at all.
  scrollerPropSetter(nullptr, kRangeValue, 1);
}

}  // namespace range_control_class_test
