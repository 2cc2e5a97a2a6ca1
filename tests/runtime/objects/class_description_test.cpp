// Built-in classes defined from their descriptor tables: the flag bits every
// item kind reads, property numbering with placeholders and read-only entries,
// event numbering across the chain, native handlers of inherited events, and
// getters that build once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Two overloads let the checks below read a text field the same way whether it is held as a string
// or as a bare stringStorage pointer. The result is a std::string, so EXPECT_EQ compares contents,
// not addresses. The pointer form releases no reference: the record stays with the definition or
// class it came from.
std::string DescriptionText(const string& s) { return s.CString(); }
std::string DescriptionText(stringStorage* s) { return stringStorage::CString(s); }

// The tests tell handlers apart by address alone. Their different return values give the two
// functions different bodies, so a linker that folds identical code cannot merge them into one
// address.
extern "C" int descriptionHandlerA(RuntimeObject*) { return 1; }
extern "C" int descriptionHandlerB(RuntimeObject*) { return 2; }
void* Code(int (*f)(RuntimeObject*)) { return reinterpret_cast<void*>(f); }
// One getter and one setter serve all the Integer properties here. What differs is the number
// after the accessor names in each descriptor, which reaches the runtime property as its
// parameter.
void* IntGetter() { return reinterpret_cast<void*>(&intGetter); }
void* IntSetter() { return reinterpret_cast<void*>(&intSetter); }

// A description with its name, super and size; the tables are added by the caller.
ClassDescription Describe(const char* name, ObjectDefinition* (*super)() = nullptr, int32_t objectSize = 24) {
  // Empty braces zero the whole description, so a table the caller does not add stays a null
  // pointer with a count of 0.
  ClassDescription c = {};
  c.className = name;
  c.superGetter = super;
  c.objectSize = objectSize;
  return c;
}

// One property, one method and one event per flags word, each with its own mask,
// in one class built the way every getter builds.
TEST(ClassDescriptionTest, EveryItemKindReadsTheFlagBitsAndCopiesTheMask) {
  struct Case {
    uint32_t flags;
    TargetFlags target;
    uint32_t propertyAttributes;
    uint32_t methodUserWord;
  };
  // Bits combine: 0x6004 is 0x2000, 0x4000 and 0x4 together, so the property gets 0x10 | 0x21 =
  // 0x31, the method only 0x21, and the target is that of 0x4 alone. 0x800 sets nothing by itself
  // but adds the last target flag beside 0x4. The bits 0x1, 0x40 and 0x80 leave all the checked
  // words at zero.
  const Case cases[] = {
      {0x0, {0, 0, 0}, 0, 0},          {0x4, {1, 0, 0}, 0, 0},          {0x8, {0, 1, 0}, 0, 0},
      {0x804, {1, 0, 1}, 0, 0},        {0x800, {0, 0, 0}, 0, 0},        {0x2000, {0, 0, 0}, 0x10, 0},
      {0x4000, {0, 0, 0}, 0x21, 0x21}, {0x10000, {0, 0, 0}, 0x21, 0x21}, {0x1 | 0x40 | 0x80, {0, 0, 0}, 0, 0},
      {0xC, {1, 1, 0}, 0, 0},          {0x6004, {1, 0, 0}, 0x31, 0x21},
  };
  constexpr int kCases = sizeof(cases) / sizeof(cases[0]);
  static PropertyDescriptor properties[kCases];
  static MethodDescriptor methods[kCases];
  static EventDescriptor events[kCases];
  static std::vector<std::string> names;
  // All names are pushed before the next loop takes the first c_str(). A push_back that
  // reallocates moves the strings, and short ones such as "Item0" keep their characters inside the
  // string object, so pointers taken earlier would dangle.
  for (int i = 0; i < kCases; ++i) names.push_back("Item" + std::to_string(i));
  for (int i = 0; i < kCases; ++i) {
    // Each index has its own mask, 0x100 for the first and 0x10A for the eleventh, so an item that
    // picked up a neighbour's mask would show.
    uint32_t mask = 0x100u + uint32_t(i);
    properties[i] = {cases[i].flags, names[size_t(i)].c_str(), BuiltinType(kTypeInteger), IntGetter(), "intGetter",
                     IntSetter(), "intSetter", 24, mask};
    methods[i] = {names[size_t(i)].c_str(), nullptr, nullptr, 0, {}, {}, kExtendsNone, cases[i].flags, mask};
    // The hook field, the null before the mask, is an output: defining the class writes the
    // ObjectHook made for this event back into the descriptor. The table therefore cannot be
    // const.
    events[i] = {cases[i].flags, names[size_t(i)].c_str(), nullptr, nullptr, nullptr, mask};
  }
  // Static because a defined class stays linked in the global definition list, the one TimesListed
  // walks, after the test body has returned.
  static ObjectDefinition d;
  ClassDescription description = Describe("FlagBitsProbe", nullptr, 28);
  SetMemberTables(description, properties, methods, events);
  DefineBuiltinClass(d, description);

  auto expectTarget = [](const TargetFlags& got, const TargetFlags& want, const char* kind, int i) {
    EXPECT_EQ(got.console, want.console) << kind << " " << i;
    EXPECT_EQ(got.second, want.second) << kind << " " << i;
    EXPECT_EQ(got.consoleOnly, want.consoleOnly) << kind << " " << i;
  };
  // The three lists keep table order, so one index follows them in step: node i of each was made
  // from cases[i]. The assertion in the loop stops the test before a list that is too short is
  // dereferenced.
  const InstanceVariable* p = d.instanceVariables;
  const ObjectMethod* m = d.methods;
  const ObjectHook* h = d.hooks;
  for (int i = 0; i < kCases; ++i, p = p->next, m = m->next, h = h->next) {
    ASSERT_TRUE(p && m && h) << i;
    uint32_t mask = 0x100u + uint32_t(i);
    expectTarget(p->targetFlags, cases[i].target, "property", i);
    expectTarget(m->targetFlags, cases[i].target, "method", i);
    expectTarget(h->targetFlags, cases[i].target, "event", i);
    // The same descriptor bits land in differently named words: a property's go to flags, a
    // method's to userFlags.
    EXPECT_EQ(p->flags, cases[i].propertyAttributes) << i;
    EXPECT_EQ(m->userFlags, cases[i].methodUserWord) << i;
    EXPECT_EQ(p->mask, mask);
    EXPECT_EQ(m->record.mask, mask);
    EXPECT_EQ(h->mask, mask);
    EXPECT_EQ(h, events[i].hook);
    // With no super in this class, event numbers start at 0 and equal the table index.
    EXPECT_EQ(h->eventIndex, i);
  }
  // All three lists must end exactly here, which rules out extra items after the expected ones.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(h, nullptr);
}

// A placeholder without accessors takes its place in the property table, a
// property without a setter is read-only, and the table goes on after the super's.
TEST(ClassDescriptionTest, PlaceholdersKeepTheirIndexAndPropertiesFollowTheSuper) {
  static PropertyDescriptor baseProperties[] = {
      {0, "Left", BuiltinType(kTypeInteger), IntGetter(), "intGetter", IntSetter(), "intSetter", 24, 0},
      {0, "__vqf_mPane", BuiltinType(kTypeInteger), nullptr, nullptr, nullptr, nullptr, 0, 0},
  };
  static ObjectDefinition base;
  static ObjectDefinition derived;
  // The super getter is a plain function pointer, so the lambda passed as one further down may
  // capture nothing. It can still call getBase, and getBase can still reach base and
  // baseProperties, because all of them have static storage.
  static auto getBase = [] {
    ClassDescription c = Describe("PlaceholderBase", nullptr, 32);
    c.properties = baseProperties;
    c.propertyCount = 2;
    return DefineBuiltinClass(base, c);
  };
  static PropertyDescriptor ownProperties[] = {
      {0, "__vqf_mHidden", BuiltinType(kTypeInteger), nullptr, nullptr, nullptr, nullptr, 0, 0},
      {0, "Count", BuiltinType(kTypeInteger), IntGetter(), "intGetter", nullptr, nullptr, 32, 0},
      {0, "Value", BuiltinType(kTypeInteger), IntGetter(), "intGetter", IntSetter(), "intSetter", 36, 0},
  };
  ClassDescription c = Describe("PlaceholderDerived", [] { return getBase(); }, 40);
  c.properties = ownProperties;
  c.propertyCount = 3;
  DefineBuiltinClass(derived, c);
  ASSERT_EQ(derived.super, &base);

  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(&derived);
  ASSERT_NE(cls, nullptr);
  // The runtime table holds the super's 2 properties and then the 3 of the class itself;
  // placeholders count like the others.
  ASSERT_EQ(cls->propertyCount, 5);
  // The runtime name is the declared name with the type's suffix, "%i4%" for Integer, and
  // placeholders get it too.
  const char* const keys[] = {"Left%i4%", "__vqf_mPane%i4%", "__vqf_mHidden%i4%", "Count%i4%", "Value%i4%"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(DescriptionText(cls->properties[i].name), keys[i]) << i;
  EXPECT_EQ(cls->properties[2].getter, nullptr);
  EXPECT_EQ(cls->properties[2].setter, nullptr);
  EXPECT_EQ(cls->properties[3].getter, IntGetter());
  EXPECT_EQ(cls->properties[3].setter, nullptr);
  EXPECT_EQ(cls->properties[4].parameter, 36);

  // Left and __vqf_mPane take indexes 0 and 1, so the derived class's own properties are numbered
  // 2, 3 and 4.
  int32_t index = 2;
  for (const InstanceVariable* p = derived.instanceVariables; p; p = p->next) EXPECT_EQ(p->mPropertyTableIndex, index++);
  // The first own property is the placeholder __vqf_mHidden, so the one after it is Count, whose
  // null setter is what sets the read-only bit. Value, next in the list, has a setter and must not
  // carry it.
  const InstanceVariable* count = derived.instanceVariables->next;
  EXPECT_EQ(count->userFlags & kUserReadOnly, kUserReadOnly);
  EXPECT_EQ(count->next->userFlags & kUserReadOnly, 0u);
}

// A super with 3 events, a class with 11 of its own and native handlers for two
// inherited ones, and a subclass of it: numbering runs on along the chain and
// the handlers sit at their events' indexes, in every instance's event table.
struct EventChain {
  static constexpr int kOwnEvents = 11;
  static EventDescriptor baseEvents[3];
  static EventDescriptor ownEvents[kOwnEvents];
  static EventDescriptor leafEvents[1];
  // The definitions are static members so that a repeated getter call passes the same object
  // again. The test relies on this when it calls Middle() and Base() after Leaf() has already
  // built the chain.
  static ObjectDefinition base, middle, leaf;

  static ObjectDefinition* Base() {
    ClassDescription c = Describe("EventChainBase");
    c.events = baseEvents;
    c.eventCount = 3;
    return DefineBuiltinClass(base, c);
  }
  static ObjectDefinition* Middle() {
    // The last two install nothing: E1 is the class's own event, and no
    // ancestor declares Missing.
    static const ClassFunctionDescriptor handlers[] = {{"open", VQ_FUNCTION_REF(descriptionHandlerA)},
                                                       {"Close", VQ_FUNCTION_REF(descriptionHandlerB)},
                                                       {"E1", VQ_FUNCTION_REF(descriptionHandlerA)},
                                                       {"Missing", VQ_FUNCTION_REF(descriptionHandlerA)}};
    ClassDescription c = Describe("EventChainMiddle", Base);
    c.events = ownEvents;
    c.eventCount = kOwnEvents;
    c.classFunctions = handlers;
    c.classFunctionCount = 4;
    return DefineBuiltinClass(middle, c);
  }
  static ObjectDefinition* Leaf() {
    ClassDescription c = Describe("EventChainLeaf", Middle);
    c.events = leafEvents;
    c.eventCount = 1;
    return DefineBuiltinClass(leaf, c);
  }
};
EventDescriptor EventChain::baseEvents[3] = {
    {0, "Open", nullptr, nullptr, nullptr, 0},
    {0, "Paint", "g As Graphics", nullptr, nullptr, 0},
    {0, "Close", nullptr, "Boolean", nullptr, 0},
};
// These follow the base's three events, so E1 gets index 3 and E11 gets 13; the leaf's Z then gets
// 14.
EventDescriptor EventChain::ownEvents[kOwnEvents] = {
    {0, "E1", nullptr, nullptr, nullptr, 0}, {0, "E2", nullptr, nullptr, nullptr, 0},
    {0, "E3", nullptr, nullptr, nullptr, 0}, {0, "E4", nullptr, nullptr, nullptr, 0},
    {0, "E5", nullptr, nullptr, nullptr, 0}, {0, "E6", nullptr, nullptr, nullptr, 0},
    {0, "E7", nullptr, nullptr, nullptr, 0}, {0, "E8", nullptr, nullptr, nullptr, 0},
    {0, "E9", nullptr, nullptr, nullptr, 0}, {0, "E10", nullptr, nullptr, nullptr, 0},
    {0, "E11", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
};
EventDescriptor EventChain::leafEvents[1] = {{0, "Z", nullptr, nullptr, nullptr, 0}};
ObjectDefinition EventChain::base, EventChain::middle, EventChain::leaf;

TEST(ClassDescriptionTest, EventsNumberAlongTheChainAndHandlersSitAtTheInheritedIndex) {
  // Building the leaf builds its ancestors first through the super getters, so all three event
  // tables have their hooks from here on.
  ObjectDefinition* leaf = EventChain::Leaf();
  ObjectDefinition* middle = EventChain::Middle();
  ASSERT_EQ(leaf->super, middle);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(EventChain::baseEvents[i].hook->eventIndex, i);
  for (int i = 0; i < EventChain::kOwnEvents; ++i) EXPECT_EQ(EventChain::ownEvents[i].hook->eventIndex, 3 + i);
  EXPECT_EQ(EventChain::leafEvents[0].hook->eventIndex, 14);
  EXPECT_EQ(DescriptionText(EventChain::ownEvents[10].hook->parameterText), "X As Integer, Y As Integer");
  EXPECT_EQ(DescriptionText(EventChain::ownEvents[10].hook->returnTypeText), "Boolean");

  // The handler list is in reverse table order, with the last descriptor at its head. It keeps all
  // four entries, including the two that install nothing; whether a name matches an inherited
  // event shows only in the runtime event table.
  std::vector<std::string> handlerOrder;
  for (const ObjectHookInstance* h = middle->hookInstances; h; h = h->next) handlerOrder.push_back(DescriptionText(h->eventName));
  EXPECT_EQ(handlerOrder, (std::vector<std::string>{"Missing", "E1", "Close", "open"}));

  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(leaf);
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->eventCount, 15);
  EXPECT_EQ(DescriptionText(cls->eventTable[14].name), "Z");
  EXPECT_EQ(DescriptionText(cls->eventTable[13].name), "E11");
  RuntimeObject* object = ObjectDefinition::NewInstance(leaf);
  ASSERT_NE(object, nullptr);
  // The descriptor says "open" and the event is named "Open": handler names are matched without
  // regard to case.
  EXPECT_EQ(GetEventHandler(object, EventChain::baseEvents[0].hook), Code(descriptionHandlerA));
  EXPECT_EQ(GetEventHandler(object, EventChain::baseEvents[1].hook), nullptr);
  EXPECT_EQ(GetEventHandler(object, EventChain::baseEvents[2].hook), Code(descriptionHandlerB));
  EXPECT_EQ(GetEventHandler(object, EventChain::ownEvents[0].hook), nullptr);
  EXPECT_EQ(GetEventHandler(object, EventChain::leafEvents[0].hook), nullptr);
  // Apart from Open at 0 and Close at 2, each slot must be empty, so a handler written at a wrong
  // index is caught wherever it lands.
  for (int i = 0; i < cls->eventCount; ++i)
    if (i != 0 && i != 2) EXPECT_EQ(cls->eventTable[i].vector, nullptr) << i;
  RuntimeUnlockObject(object);
  // The base itself has no handlers.
  RuntimeObject* plain = ObjectDefinition::NewInstance(EventChain::Base());
  // Middle's handlers go into the tables of Middle and its subclasses, not back into the table of
  // the class that declares the event.
  EXPECT_EQ(GetEventHandler(plain, EventChain::baseEvents[0].hook), nullptr);
  RuntimeUnlockObject(plain);
}

// The getter pattern: tables filled once, the same definition from every call,
// made once and listed once, and the hooks written back by the first call still
// valid after the second. The subclass describes itself as one constant.
int gTableFills = 0;
// At namespace scope so that the test can read the hook the getter has written back.
EventDescriptor gOnceEvents[] = {{0, "Fired", nullptr, nullptr, nullptr, 0}};

ObjectDefinition* GetOnceProbeDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // The language runs this initializer on the first call only, so gTableFills counts real fills.
  // The inner table is static as well, which keeps the returned pointer valid after the lambda
  // ends.
  static PropertyDescriptor* properties = [] {
    ++gTableFills;
    static PropertyDescriptor table[] = {
        {0, "Value", BuiltinType(kTypeInteger), IntGetter(), "intGetter", IntSetter(), "intSetter", 24, 0}};
    return table;
  }();
  // The description is a local rebuilt on each call. Once the class is defined, a later call
  // returns the existing definition and leaves its lists and the written-back hook alone.
  ClassDescription c = Describe("OnceProbe", nullptr, 28);
  c.properties = properties;
  c.propertyCount = 1;
  c.events = gOnceEvents;
  c.eventCount = 1;
  return DefineBuiltinClass(d, c);
}

ObjectDefinition* GetOnceProbeChildDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // The values are matched to members by position, the leading 32 being the object size.
  // Reordering or inserting members in ClassDescription shifts what each value here means.
  static const ClassDescription description = {
      {32, {}, {}, nullptr, 0, nullptr, 0},
      "OnceProbeChild", GetOnceProbeDefinition, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(d, description);
}

int TimesListed(const ObjectDefinition* definition) {
  int n = 0;
  // Counts by address, so 0 means not listed and 2 would mean the definition was linked twice.
  for (const ObjectDefinition* d = GetDefinitionListHead(); d; d = d->nextDefinition) n += d == definition;
  return n;
}

TEST(ClassDescriptionTest, TheGetterBuildsOnceAndItsHooksStayValid) {
  // The child is asked for first, so its super getter is what defines OnceProbe; the direct call
  // after it must find that same definition.
  ObjectDefinition* child = GetOnceProbeChildDefinition();
  ObjectDefinition* first = GetOnceProbeDefinition();
  EXPECT_EQ(child->super, first);
  EXPECT_EQ(GetOnceProbeChildDefinition(), child);
  EXPECT_EQ(DescriptionText(child->className), "OnceProbeChild");
  EXPECT_EQ(child->objectSize, 32);
  EXPECT_EQ(TimesListed(child), 1);
  EXPECT_EQ(TimesListed(first), 1);
  // The hook and property pointers are saved before the second call. Equal names afterwards would
  // not reveal a rebuild, but changed addresses would.
  ObjectHook* hook = gOnceEvents[0].hook;
  const InstanceVariable* property = first->instanceVariables;
  ObjectDefinition* second = GetOnceProbeDefinition();
  EXPECT_EQ(first, second);
  EXPECT_EQ(gTableFills, 1);
  EXPECT_EQ(gOnceEvents[0].hook, hook);
  EXPECT_EQ(first->hooks, hook);
  EXPECT_EQ(first->instanceVariables, property);
  EXPECT_EQ(DescriptionText(first->className), "OnceProbe");
  EXPECT_TRUE(first->intrinsic);

  // Compiled code's subclass implements the event at the converted index; the
  // written-back hook finds it.
  RuntimeClass* builtin = ObjectDefinition::GetRuntimeClass(second);
  // The subclass is made with the built-in class's own counts, so the hook's event index, 0 here,
  // is a valid slot in its event table.
  RuntimeClass* sub = RuntimeNewClass(builtin, builtin->methodCount, 0, builtin->eventCount, 0, builtin->propertyCount);
  // The instance size is not among the arguments above, so it has to be set before the first
  // object is created from the class.
  sub->instanceSize = builtin->instanceSize;
  sub->eventTable[hook->eventIndex].vector = Code(descriptionHandlerB);
  RuntimeObject* object = RuntimeNewObject(sub);
  EXPECT_EQ(GetEventHandler(object, gOnceEvents[0].hook), Code(descriptionHandlerB));
  RuntimeUnlockObject(object);
}

}  // namespace
