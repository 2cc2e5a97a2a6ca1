// The accessors that check boxes, radio buttons, group boxes, tab panels, edit
// fields and progress bars share, on object records laid out as the classes
// lay them out: each entry point reads and writes its own class's field, the
// text-style setters send the whole stored style through their own class's pane
// operation only when the object has a pane, sizes keep 16 bits, Booleans are
// 0 or 1 widened to 32 bits, and strings keep their references balanced.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/RadioButtonObject.h"
#include "controls/display/GroupBoxObject.h"
#include "controls/display/ProgressBarObject.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/buttons/PushButtonObject.h"
#include "controls/panels/TabPanelObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObject.h"

namespace shared_accessors_test {

// The class's instance size; the 64-bit build's records are larger.
template <class Object>
constexpr size_t RecordSize(int32_t instanceSize) {
  return sizeof(Object) > size_t(instanceSize) ? sizeof(Object) : size_t(instanceSize);
}

// A zeroed record of the class's instance size, as a new object starts.
class ObjectRecord {
 public:
  explicit ObjectRecord(size_t size) : m_words((size + 7) / 8, 0) {}
  RuntimeObject* Object() { return reinterpret_cast<RuntimeObject*>(m_words.data()); }
  char* Bytes() { return reinterpret_cast<char*>(m_words.data()); }
  void GivePane(SubPane* pane) { AsControl(Object())->pane = pane; }

 private:
  std::vector<uint64_t> m_words;
};

// What the installed pane operation was given (the font name copied out, so
// the record holds no reference of its own).
struct SentStyle {
  int calls = 0;
  SubPane* pane = nullptr;
  std::string fontName;
  TextStyle style;
};
SentStyle gSent;
void RecordSentStyle(SubPane* pane, const TextStyle& style) {
  ++gSent.calls;
  gSent.pane = pane;
  gSent.fontName = style.fontName.CString();
  gSent.style.size = style.size;
  gSent.style.bold = style.bold;
  gSent.style.italic = style.italic;
  gSent.style.underline = style.underline;
}

struct StyleFamily {
  const char* name;
  size_t instanceSize;
  size_t styleOffset;
  PaneTextStyleOperation* operation;
  stringStorage* (*fontGet)(RuntimeObject*, int32_t);  // nil: the class reads with the generic getters
  void (*fontSet)(RuntimeObject*, int32_t, stringStorage*);
  int32_t (*sizeGet)(RuntimeObject*, int32_t);
  void (*sizeSet)(RuntimeObject*, int32_t, int32_t);
  int32_t (*flagGet[3])(RuntimeObject*, int32_t);  // bold, italic, underline
  void (*flagSet[3])(RuntimeObject*, int32_t, int32_t);
};

#define SHARED_ACCESSORS_FAMILY(prefix, Object, size, hook)                                                        \
  StyleFamily {                                                                                                    \
    #prefix, RecordSize<Object>(size), offsetof(Object, style), &hook, prefix##TextFontGetter, prefix##TextFontSetter,                \
        prefix##TextSizeGetter, prefix##TextSizeSetter,                                                            \
        {prefix##BoldGetter, prefix##ItalicGetter, prefix##UnderlineGetter},                                       \
        {prefix##BoldSetter, prefix##ItalicSetter, prefix##UnderlineSetter},                                       \
  }

std::vector<StyleFamily> Families() {
  std::vector<StyleFamily> families = {
      SHARED_ACCESSORS_FAMILY(checkBox, CheckBoxObject, kCheckBoxInstanceSize, gCheckBoxPaneTextStyle),
      SHARED_ACCESSORS_FAMILY(radio, RadioButtonObject, kRadioButtonInstanceSize, gRadioButtonPaneTextStyle),
      SHARED_ACCESSORS_FAMILY(group, GroupBoxObject, kGroupBoxInstanceSize, gGroupBoxPaneTextStyle),
      SHARED_ACCESSORS_FAMILY(edit, EditFieldObject, kEditFieldInstanceSize, gEditFieldPaneTextStyle),
  };
  families.push_back({"tabPanel", RecordSize<TabPanelObject>(kTabPanelInstanceSize), offsetof(TabPanelObject, style),
                      &gTabPanelPaneTextStyle, nullptr, tabPanelTextFontSetter, nullptr, tabPanelTextSizeSetter,
                      {nullptr, nullptr, nullptr},
                      {tabPanelBoldSetter, tabPanelItalicSetter, tabPanelUnderlineSetter}});
  return families;
}

PaneTextStyleOperation* const kAllOperations[] = {&gCheckBoxPaneTextStyle, &gRadioButtonPaneTextStyle,
                                                  &gGroupBoxPaneTextStyle, &gTabPanelPaneTextStyle,
                                                  &gEditFieldPaneTextStyle};

class SharedAccessors : public ::testing::Test {
 protected:
  void SetUp() override { gSent = SentStyle(); }
  void TearDown() override {
    for (PaneTextStyleOperation* operation : kAllOperations) *operation = nullptr;
  }
  // Only the family's own operation records, so a family reaching another
  // class's pane operation is seen sending nothing.
  static void InstallOnly(PaneTextStyleOperation* operation) {
    for (PaneTextStyleOperation* each : kAllOperations) *each = nullptr;
    *operation = RecordSentStyle;
  }
};

TEST_F(SharedAccessors, TextStyleFamiliesStoreInTheirBlockAndSendOnlyWithAPane) {
  stringStorage* serif = string("Serif").ExtractStringStorage();
  stringStorage* mono = string("Monospace").ExtractStringStorage();
  for (const StyleFamily& f : Families()) {
    SCOPED_TRACE(f.name);
    ASSERT_LE(f.styleOffset + sizeof(ControlTextStyleBlock), f.instanceSize);
    InstallOnly(f.operation);
    gSent = SentStyle();
    ObjectRecord record(f.instanceSize);
    RuntimeObject* o = record.Object();
    const ControlTextStyleBlock* block = reinterpret_cast<const ControlTextStyleBlock*>(record.Bytes() + f.styleOffset);

    // Nothing set yet: nil font, size 0, false flags.
    if (f.fontGet) {
      EXPECT_EQ(f.fontGet(o, 0), nullptr);
      EXPECT_EQ(f.sizeGet(o, 0), 0);
    }

    // Without a pane every setter only stores, in the class's own block.
    f.fontSet(o, 0, serif);
    EXPECT_EQ(block->fontName, serif);
    EXPECT_EQ(serif->refCount, 2);
    struct SizeCase {
      int32_t value, stored;
    };
    for (SizeCase c : {SizeCase{70000, 4464}, SizeCase{-1, -1}, SizeCase{32768, -32768}, SizeCase{12, 12}}) {
      f.sizeSet(o, 0, c.value);
      EXPECT_EQ(block->size, c.stored) << c.value;
      if (f.sizeGet) EXPECT_EQ(f.sizeGet(o, 0), c.stored) << c.value;
    }
    const uint8_t ControlTextStyleBlock::*flags[] = {&ControlTextStyleBlock::bold, &ControlTextStyleBlock::italic,
                                                     &ControlTextStyleBlock::underline};
    for (int i = 0; i < 3; ++i) {
      for (int32_t value : {256, -1, 2, 0, 1}) {
        f.flagSet[i](o, 0, value);
        EXPECT_EQ(block->*flags[i], value ? 1 : 0) << i << " " << value;
        if (f.flagGet[i]) EXPECT_EQ(f.flagGet[i](o, 0), value ? 1 : 0) << i << " " << value;
      }
    }
    EXPECT_EQ(gSent.calls, 0) << "no pane: nothing sent";
    if (f.fontGet) {
      stringStorage* read = f.fontGet(o, 0);
      EXPECT_EQ(read, serif);
      EXPECT_EQ(serif->refCount, 3) << "a getter hands out one reference";
      stringStorage::RemoveReference(read);
    }

    // With a pane each setter sends the whole stored style to that pane.
    int pane = 0;
    record.GivePane(reinterpret_cast<SubPane*>(&pane));
    f.flagSet[0](o, 0, 0);  // bold off; italic and underline stay on
    ASSERT_EQ(gSent.calls, 1);
    EXPECT_EQ(gSent.pane, reinterpret_cast<SubPane*>(&pane));
    EXPECT_EQ(gSent.fontName, "Serif");
    EXPECT_EQ(gSent.style.size, 12);
    EXPECT_EQ(gSent.style.bold, 0);
    EXPECT_EQ(gSent.style.italic, 1);
    EXPECT_EQ(gSent.style.underline, 1);
    f.fontSet(o, 0, mono);
    EXPECT_EQ(serif->refCount, 1) << "the old font name was released";
    EXPECT_EQ(mono->refCount, 2);
    EXPECT_EQ(gSent.fontName, "Monospace");
    f.sizeSet(o, 0, 70000);
    EXPECT_EQ(gSent.style.size, 4464);
    f.flagSet[1](o, 0, 0);
    f.flagSet[2](o, 0, 0);
    EXPECT_EQ(gSent.calls, 5) << "every change sends, even one that changes nothing visible";
    EXPECT_EQ(gSent.style.underline, 0);

    // Without the pane class's operation a pane is given nothing, and nothing breaks.
    *f.operation = nullptr;
    f.flagSet[0](o, 0, 1);
    EXPECT_EQ(gSent.calls, 5);
    EXPECT_EQ(block->bold, 1);

    f.fontSet(o, 0, nullptr);
    EXPECT_EQ(mono->refCount, 1);
    EXPECT_EQ(block->fontName, nullptr);
  }
  for (stringStorage* s : {serif, mono}) stringStorage::RemoveReference(s);
}

TEST_F(SharedAccessors, NilObjectsReadAsNothingAndTakeNothing) {
  for (const StyleFamily& f : Families()) {
    SCOPED_TRACE(f.name);
    InstallOnly(f.operation);
    f.fontSet(nullptr, 0, nullptr);
    f.sizeSet(nullptr, 0, 3);
    for (auto set : f.flagSet) set(nullptr, 0, 1);
    if (f.fontGet) {
      EXPECT_EQ(f.fontGet(nullptr, 0), nullptr);
      EXPECT_EQ(f.sizeGet(nullptr, 0), 0);
      for (auto get : f.flagGet) EXPECT_EQ(get(nullptr, 0), 0);
    }
    EXPECT_EQ(gSent.calls, 0);
  }
  EXPECT_EQ(checkBoxTitleGetter(nullptr, 0), nullptr);
  EXPECT_EQ(radioTitleGetter(nullptr, 0), nullptr);
  EXPECT_EQ(editBorderGetter(nullptr, 0), 0);
  editBorderSetter(nullptr, 0, 1);
  EXPECT_EQ(editLimitTextGetter(nullptr, 0), 0);
  EXPECT_EQ(progressValueGetter(nullptr, 0), 0);
}

TEST_F(SharedAccessors, CaptionGettersReadTheirClassesCaption) {
  struct CaptionCase {
    const char* name;
    size_t instanceSize;
    size_t captionOffset;
    stringStorage* (*get)(RuntimeObject*, int32_t);
  };
  const CaptionCase cases[] = {
      {"checkBox", RecordSize<CheckBoxObject>(kCheckBoxInstanceSize), offsetof(CheckBoxObject, caption), checkBoxTitleGetter},
      {"radio", RecordSize<RadioButtonObject>(kRadioButtonInstanceSize), offsetof(RadioButtonObject, caption), radioTitleGetter},
  };
  stringStorage* caption = string("&Keep").ExtractStringStorage();
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectRecord record(c.instanceSize);
    EXPECT_EQ(c.get(record.Object(), 0), nullptr) << "never set: nil";
    std::memcpy(record.Bytes() + c.captionOffset, &caption, sizeof caption);
    stringStorage* read = c.get(record.Object(), 0);
    EXPECT_EQ(read, caption);
    EXPECT_EQ(caption->refCount, 2);
    stringStorage::RemoveReference(read);
  }
  EXPECT_EQ(caption->refCount, 1);
  stringStorage::RemoveReference(caption);
}

TEST_F(SharedAccessors, EditFieldFlagsAndProgressBarValuesAreTheirFields) {
  ObjectRecord field(RecordSize<EditFieldObject>(kEditFieldInstanceSize));
  RuntimeObject* o = field.Object();
  EditFieldObject* e = reinterpret_cast<EditFieldObject*>(o);
  struct FlagCase {
    const char* name;
    int32_t (*get)(RuntimeObject*, int32_t);
    void (*set)(RuntimeObject*, int32_t, int32_t);
    uint8_t EditFieldObject::*field;
  };
  const FlagCase flags[] = {
      {"Border", editBorderGetter, editBorderSetter, &EditFieldObject::border},
      {"MultiLine", editMultiLineGetter, editMultiLineSetter, &EditFieldObject::multiLine},
      {"ScrollBar", editScrollBarGetter, editScrollBarSetter, &EditFieldObject::verticalScrollBar},
  };
  for (const FlagCase& c : flags) {
    SCOPED_TRACE(c.name);
    for (int32_t value : {256, 0, -1, 1}) {
      c.set(o, 0, value);
      EXPECT_EQ(e->*c.field, value ? 1 : 0) << value;
      EXPECT_EQ(c.get(o, 0), value ? 1 : 0) << value;
    }
    c.set(o, 0, 0);
  }
  // Each flag has its own byte: setting one leaves the neighbours alone.
  editMultiLineSetter(o, 0, 1);
  EXPECT_EQ(e->border + e->horizontalScrollBar + e->verticalScrollBar + e->readOnly, 0);
  // The setter-less getters read what the class's own setters store.
  e->readOnly = 1;
  e->limitText = -7;
  EXPECT_EQ(editReadOnlyGetter(o, 0), 1);
  EXPECT_EQ(editLimitTextGetter(o, 0), -7);
  EXPECT_EQ(e->horizontalScrollBar, 0) << "ScrollBar is the vertical bar";

  ObjectRecord bar(RecordSize<ProgressBarObject>(kProgressBarInstanceSize));
  ProgressBarObject* p = reinterpret_cast<ProgressBarObject*>(bar.Object());
  p->value = 40;
  p->maximum = -1;
  EXPECT_EQ(progressValueGetter(bar.Object(), 0), 40);
  EXPECT_EQ(progressMaximumGetter(bar.Object(), 0), -1);
}

// The window and control accessors built with the windows keep the same rules:
// Booleans stored as 0 or 1 whatever the low byte, integers as they are, and
// the Backdrop getter handing out one reference per call.
TEST_F(SharedAccessors, WindowAndControlAccessorsFollowTheSameRules) {
  InitIntrinsicClasses();
  RegisterControlClasses();
  ObjectRecord windowRecord(sizeof(WindowObject));
  RuntimeObject* window = windowRecord.Object();
  struct Case {
    const char* name;
    void (*set)(RuntimeObject*, int32_t, int32_t);
    int32_t (*get)(RuntimeObject*, int32_t);
    bool boolean;
  };
  const Case windowCases[] = {
      {"CloseBox", windowCloseBoxSetter, windowCloseBoxGetter, true},
      {"GrowIcon", windowGrowIconSetter, windowGrowIconGetter, true},
      {"ZoomIcon", windowZoomIconSetter, windowZoomIconGetter, true},
      {"Placement", windowPlacementSetter, windowPlacementGetter, false},
      {"Frame", windowFrameSetter, windowFrameGetter, false},
  };
  const Case controlCases[] = {
      {"LockLeft", controlLockLeftSetter, controlLockLeftGetter, true},
      {"LockTop", controlLockTopSetter, controlLockTopGetter, true},
      {"LockRight", controlLockRightSetter, controlLockRightGetter, true},
      {"LockBottom", controlLockBottomSetter, controlLockBottomGetter, true},
  };
  ObjectRecord controlRecord(sizeof(ControlObject));
  auto check = [](RuntimeObject* object, const Case& c) {
    for (int32_t value : {256, -1, 0, 7}) {
      c.set(object, 0, value);
      EXPECT_EQ(c.get(object, 0), c.boolean ? (value ? 1 : 0) : value) << c.name << " " << value;
    }
  };
  for (const Case& c : windowCases) check(window, c);
  for (const Case& c : controlCases) check(controlRecord.Object(), c);

  RuntimeObject* picture = ObjectDefinition::NewInstance(GetPushButtonDefinition());
  EXPECT_EQ(windowBackdropGetter(window, 0), nullptr);
  AsWindowObject(window)->backdrop = picture;  // the window's own reference
  RuntimeLockObject(picture);
  int32_t held = picture->refCount;
  EXPECT_EQ(windowBackdropGetter(window, 0), picture);
  EXPECT_EQ(windowBackdropGetter(window, 0), picture);
  EXPECT_EQ(picture->refCount, held + 2) << "one reference per call, for the caller to release";
  AsWindowObject(window)->backdrop = nullptr;
  for (int i = 0; i < 4; ++i) RuntimeUnlockObject(picture);  // the calls', the window's and our own
}

}  // namespace shared_accessors_test
