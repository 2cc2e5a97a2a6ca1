// The PushButton class as compiled code sees it, read back through the class
// registry: event indexes after RectControl's, the property table with its
// entry points, the methods, the actionSource interface and the instance
// size; and the accessors on an object that has no pane yet (stored values,
// the 16-bit size, Boolean bytes, string references, the destructor).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/PushButtonObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"

namespace push_button_class_test {

// Makes a copy, so the result does not depend on how long the storage lives.
std::string Text(stringStorage* s) { return stringStorage::CString(s); }

class PushButtonClass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  // Goes through the registry by name, so the lookup itself is tested along with the class it
  // finds.
  RuntimeClass* Class() { return ObjectDefinition::GetRuntimeClass(FindIntrinsicClass(string("PushButton"))); }
};

TEST_F(PushButtonClass, TablesAsCompiledCodeReadsThem) {
  ASSERT_EQ(FindIntrinsicClass(string("PushButton")), GetPushButtonDefinition());
  RuntimeClass* cls = Class();
  RuntimeClass* rect = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  // The positions below are counted from the end of RectControl's tables, so they mean nothing
  // unless it is the direct super.
  ASSERT_EQ(cls->super, rect);
#if defined(__i386__)
  EXPECT_EQ(cls->instanceSize, 152);
#endif
  // The registered size must hold the whole C++ struct, or its accessors would reach past the end
  // of an instance.
  EXPECT_GE(cls->instanceSize, int32_t(sizeof(PushButtonObject)));

  // In the order of PushButtonEvent: the name at place i, the enum value i and the index in the
  // hook must agree, or firing one event would run the handler of another.
  const char* events[] = {"Action", "MouseDown", "MouseUp", "GotFocus", "LostFocus"};
  ASSERT_EQ(cls->eventCount, rect->eventCount + 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Text(cls->eventTable[rect->eventCount + i].name), events[i]);
    EXPECT_EQ(PushButtonEventDescriptor(PushButtonEvent(i)).hook->eventIndex, rect->eventCount + i);
  }
  // CreatePane is handled by the class itself.
  EXPECT_EQ(cls->eventTable[kControlCreatePane].vector, reinterpret_cast<void*>(&PushButtonCreatePane));

  // The entry points are compared as plain addresses because the getters and setters differ in
  // signature.
  struct Property {
    const char* name;
    void* getter;
    void* setter;
  };
  const Property properties[] = {
      {"Caption%", (void*)&pushButtonTitleGetter, (void*)&pushButtonTitleSetter},
      {"Default%", (void*)&pushButtonDefaultGetter, (void*)&pushButtonDefaultSetter},
      {"Cancel%", (void*)&pushButtonCancelGetter, (void*)&pushButtonCancelSetter},
      {"TextFont%", (void*)&pushButtonTextFontGetter, (void*)&pushButtonTextFontSetter},
      {"TextSize%", (void*)&pushButtonTextSizeGetter, (void*)&pushButtonTextSizeSetter},
      {"Bold%", (void*)&pushButtonBoldGetter, (void*)&pushButtonBoldSetter},
      {"Italic%", (void*)&pushButtonItalicGetter, (void*)&pushButtonItalicSetter},
      {"Underline%", (void*)&pushButtonUnderlineGetter, (void*)&pushButtonUnderlineSetter},
  };
  // Inherited properties come first, so the button's own eight start at RectControl's count.
  ASSERT_EQ(cls->propertyCount, rect->propertyCount + 8);
  for (int i = 0; i < 8; ++i) {
    const RuntimeProperty& p = cls->properties[rect->propertyCount + i];
    // A prefix test: rfind from position 0 succeeds only when the registered name begins with the
    // text up to the percent sign. Whatever follows it is left open.
    EXPECT_EQ(Text(p.name).rfind(properties[i].name, 0), 0u) << Text(p.name);
    EXPECT_EQ(p.getter, properties[i].getter) << properties[i].name;
    EXPECT_EQ(p.setter, properties[i].setter) << properties[i].name;
  }
  // The entry names that compiled code binds by.
  std::vector<std::string> getterNames;
  // Follows the definition's linked list. The vectors are compared in order, so a pair that moves
  // fails just as a renamed one does.
  for (const InstanceVariable* v = GetPushButtonDefinition()->instanceVariables; v; v = v->next)
    getterNames.push_back(std::string(v->getterName) + "/" + v->setterName);
  EXPECT_EQ(getterNames, (std::vector<std::string>{
                             "pushButtonTitleGetter/pushButtonTitleSetter",
                             "pushButtonDefaultGetter/pushButtonDefaultSetter",
                             "pushButtonCancelGetter/pushButtonCancelSetter",
                             "pushButtonTextFontGetter/pushButtonTextFontSetter",
                             "pushButtonTextSizeGetter/pushButtonTextSizeSetter",
                             "pushButtonBoldGetter/pushButtonBoldSetter",
                             "pushButtonItalicGetter/pushButtonItalicSetter",
                             "pushButtonUnderlineGetter/pushButtonUnderlineSetter",
                         }));

  std::vector<std::string> methods;
  // Joins the name a program calls and the entry name behind it, so that a method bound to the
  // wrong entry shows up.
  for (const ObjectMethod* m = GetPushButtonDefinition()->methods; m; m = m->next)
    methods.push_back(std::string(m->name.CString()) + "=" + m->record.function.entryName);
  EXPECT_EQ(methods, (std::vector<std::string>{"addActionNotificationReceiver=pbAddActionNotificationReceiver",
                                               "removeActionNotificationReceiver=pbRemoveActionNotificationReceiver",
                                               "Push=pushButtonPush"}));

  // The interface's methods are the button's own.
  RuntimeObject* button = ObjectDefinition::NewInstance(GetPushButtonDefinition());
  EXPECT_TRUE(ObjectIsInstanceOf(button, GetActionSourceDefinition()));
  // Asked for with a capital A although the class's method list spells it with a small one; the
  // lookup must still find the button's own function.
  EXPECT_EQ(FindInterfaceMethod(button, GetActionSourceDefinition(), string("AddActionNotificationReceiver")),
            reinterpret_cast<void*>(&pbAddActionNotificationReceiver));
  EXPECT_EQ(FindInterfaceMethod(button, GetActionSourceDefinition(), string("removeActionNotificationReceiver")),
            reinterpret_cast<void*>(&pbRemoveActionNotificationReceiver));
  RuntimeUnlockObject(button);
}

TEST_F(PushButtonClass, AccessorsStoreWithoutAPane) {
  RuntimeObject* button = ObjectDefinition::NewInstance(GetPushButtonDefinition());
  // Nothing set: nil strings, false flags, size 0.
  EXPECT_EQ(pushButtonTitleGetter(button, 0), nullptr);
  EXPECT_EQ(pushButtonTextFontGetter(button, 0), nullptr);
  // A nil object is answered with nil too, so the getters have to check the object before they
  // read a field.
  EXPECT_EQ(pushButtonTitleGetter(nullptr, 0), nullptr);
  EXPECT_EQ(pushButtonTextFontGetter(nullptr, 0), nullptr);

  // Value is what goes in and read what must come back; they differ where the field is narrower
  // than the 32-bit argument.
  struct Case {
    void (*set)(RuntimeObject*, int32_t, int32_t);
    int32_t (*get)(RuntimeObject*, int32_t);
    int32_t value;
    int32_t read;
  };
  // The size keeps 16 bits: 70000 - 65536 = 4464, and 32768 comes back as -32768 because its top
  // bit is the sign. For the Booleans 256 and 512 matter most, since their low byte is 0 and a
  // plain cut to one byte would store False.
  const Case cases[] = {
      {pushButtonTextSizeSetter, pushButtonTextSizeGetter, 70000, 4464},  // the low 16 bits
      {pushButtonTextSizeSetter, pushButtonTextSizeGetter, -1, -1},       // read back sign-extended
      {pushButtonTextSizeSetter, pushButtonTextSizeGetter, 32768, -32768},
      {pushButtonBoldSetter, pushButtonBoldGetter, 256, 1},  // a Boolean True whatever its low byte
      {pushButtonBoldSetter, pushButtonBoldGetter, 0, 0},
      {pushButtonItalicSetter, pushButtonItalicGetter, -1, 1},
      {pushButtonUnderlineSetter, pushButtonUnderlineGetter, 2, 1},
      {pushButtonDefaultSetter, pushButtonDefaultGetter, 512, 1},
      {pushButtonCancelSetter, pushButtonCancelGetter, 1, 1},
      {pushButtonCancelSetter, pushButtonCancelGetter, 0, 0},
  };
  // The cases run in order on one button, so a 0 after a True value also shows that the flag can
  // be cleared.
  for (const Case& c : cases) {
    c.set(button, 0, c.value);
    EXPECT_EQ(c.get(button, 0), c.read) << c.value;
  }
  // The stored bytes are the object's fields at their fixed places.
  pushButtonBoldSetter(button, 0, 1);
  pushButtonDefaultSetter(button, 0, 1);
  EXPECT_EQ(AsPushButton(button)->style.bold, 1);
  EXPECT_EQ(AsPushButton(button)->isDefault, 1);

  // Strings: the object holds one reference, each getter call hands out one.
  stringStorage* caption = string("&&Save &As").ExtractStringStorage();
  stringStorage* font = string("Serif").ExtractStringStorage();
  pushButtonTitleSetter(button, 0, caption);
  pushButtonTextFontSetter(button, 0, font);
  // One reference is the test's and one the button's; the setter takes its own instead of using up
  // the caller's.
  EXPECT_EQ(caption->refCount, 2);
  stringStorage* read = pushButtonTitleGetter(button, 0);
  EXPECT_EQ(read, caption);
  EXPECT_EQ(caption->refCount, 3);
  // Gives back the reference the getter handed out. Without this the count after the replacement
  // would be 2 and not 1.
  stringStorage::RemoveReference(read);
  stringStorage* replaced = string("Other").ExtractStringStorage();
  pushButtonTitleSetter(button, 0, replaced);
  EXPECT_EQ(caption->refCount, 1) << "the old caption was released";
  pushButtonPush(button);  // no pane: nothing happens

  // The destructor releases the strings and the receivers it holds.
  RuntimeObject* receiver = ObjectDefinition::NewInstance(GetPushButtonDefinition());
  pbAddActionNotificationReceiver(button, receiver);
  pbAddActionNotificationReceiver(button, receiver);
  // Adding the same receiver twice holds it twice and one removal takes back a single hold: 1 of
  // the test + 2 - 1 = 2.
  pbRemoveActionNotificationReceiver(button, receiver);
  EXPECT_EQ(receiver->refCount, 2);
  // Drops the last reference to the button, so its destructor runs now. The receiver and both
  // strings must fall back to 1, the test's own reference: a higher count would be a leak, a lower
  // one a release too many.
  RuntimeUnlockObject(button);
  EXPECT_EQ(receiver->refCount, 1);
  EXPECT_EQ(font->refCount, 1);
  EXPECT_EQ(replaced->refCount, 1);
  // The caption is already down to the test's reference since it was replaced, so all three are
  // let go in the same way.
  for (stringStorage* s : {caption, font, replaced}) stringStorage::RemoveReference(s);
  RuntimeUnlockObject(receiver);
}

}  // namespace push_button_class_test
