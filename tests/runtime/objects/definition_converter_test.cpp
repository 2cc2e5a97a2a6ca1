// The definition converter and the class lookup: built-in classes laid out as
// the application image lays out its own, and found by name.
#include <gtest/gtest.h>

#include <string>

#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/EventHandlers.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/ObjectDefinition.h"
#include "definition_builder.h"
#include "support/AlertCapture.h"

namespace {

using namespace test_definitions;

// Copies the characters into a std::string, so EXPECT_EQ compares contents rather than record
// addresses and a failure prints both texts.
std::string Text(stringStorage* s) { return stringStorage::CString(s); }
std::string Text(const string& s) { return s.CString(); }

// The tests compare the addresses of these three functions. The different return values keep the
// bodies distinct, so a linker that folds identical functions cannot give two of them one address.
int First(RuntimeObject*) { return 1; }
int Second(RuntimeObject*) { return 2; }
int Third(RuntimeObject*) { return 3; }
// Method records and class tables hold code as void*, so an expected address has to take the same
// form before it can be compared.
void* Code(int (*f)(RuntimeObject*)) { return reinterpret_cast<void*>(f); }

// The lookup takes a string record. The local key owns that record and keeps it alive until the
// lookup has returned.
RuntimeClass* Lookup(const char* name) {
  string key(name);
  return RuntimeLookupClass(key.Storage());
}

// Counts the hooks declared by this definition alone; the caller adds the super class's event
// count to get the size of the whole event table.
int32_t CountOwnHooks(const ObjectDefinition* d) {
  int32_t n = 0;
  for (const ObjectHook* h = d->hooks; h; h = h->next) ++n;
  return n;
}

// The class of a converted definition against the definition, the layout the
// application image relies on.
void ExpectClassMatchesDefinition(ObjectDefinition* definition) {
  // Names the class in failures reported below, which matters because one test runs this helper
  // over a whole list of classes.
  SCOPED_TRACE(Text(definition->className));
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(definition);
  // A fatal assertion here leaves this helper but not the calling test, so a loop over several
  // definitions goes on to the next one.
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(definition->className.Compare(string(cls->name)), 0);
  EXPECT_EQ(cls->instanceSize, definition->objectSize);
  EXPECT_EQ(reinterpret_cast<void*>(cls->initializer), definition->initializer.toc);
  EXPECT_EQ(reinterpret_cast<void*>(cls->destructor), definition->finalizer.toc);
  RuntimeClass* superClass = cls->super;
  // Compares pointers, not contents: converting the super's definition again must give the very
  // class that the subclass was linked to.
  EXPECT_EQ(superClass, definition->super ? ObjectDefinition::GetRuntimeClass(definition->super) : nullptr);
  int32_t superEvents = superClass ? superClass->eventCount : 0;
  EXPECT_EQ(cls->eventCount, superEvents + CountOwnHooks(definition));
  for (const ObjectHook* h = definition->hooks; h; h = h->next) {
    // The index is used to read the table three lines down, so a bad one has to stop the helper
    // first. With two super events and one own hook, the hook's index must be at least 2 and below
    // 3.
    ASSERT_LT(h->eventIndex, cls->eventCount);
    EXPECT_GE(h->eventIndex, superEvents);
    EXPECT_EQ(Text(cls->eventTable[h->eventIndex].name), Text(h->name));
  }
  // The table starts with the super's entries, so the definition's own properties are expected
  // from the super's count onward, in declaration order.
  int32_t property = superClass ? superClass->propertyCount : 0;
  for (const InstanceVariable* p = definition->instanceVariables; p; p = p->next) {
    // A property of this kind takes no slot, so the running index must not move for it.
    if (p->kind == kNotInPropertyTable) continue;
    ASSERT_LT(property, cls->propertyCount);
    const RuntimeProperty& entry = cls->properties[property++];
    // An entry's name carries the type code between percent signs: an Integer property Value
    // becomes Value%i4%.
    EXPECT_EQ(Text(entry.name), Text(p->name) + "%" + Text(TypeSignatureCode(p->varType)) + "%");
    EXPECT_EQ(entry.parameter, p->parameter);
    EXPECT_EQ(entry.getter, p->getter);
    EXPECT_EQ(entry.setter, p->setter);
  }
  // The walk has to end exactly at the class's count; a larger count would mean entries that no
  // definition in the chain explains.
  EXPECT_EQ(property, cls->propertyCount);
  // Named methods follow the same rule as properties: inherited entries first, then the
  // definition's own in declaration order.
  int32_t named = superClass ? superClass->namedMethodCount : 0;
  for (const ObjectMethod* m = definition->methods; m; m = m->next) {
    // A method declared without code gets no slot. One with both code and a setter takes two
    // neighbouring slots, the plain form first.
    if (m->record.function.toc) {
      ASSERT_LT(named, cls->namedMethodCount);
      EXPECT_EQ(cls->namedMethods[named].code, m->record.function.toc);
      // The index advances here, after the code address in the same slot has been compared;
      // swapping the two checks would compare the code of the following slot.
      EXPECT_EQ(Text(cls->namedMethods[named++].signature), Text(ObjectMethod::SignatureText(m, definition, false)));
    }
    if (m->record.setter.toc) {
      ASSERT_LT(named, cls->namedMethodCount);
      EXPECT_EQ(Text(cls->namedMethods[named++].signature), Text(ObjectMethod::SignatureText(m, definition, true)));
    }
  }
  EXPECT_EQ(named, cls->namedMethodCount);
  // methodCount is separate from the named methods: conversion adds nothing to it, so it equals
  // the super's count, or 0 for a class without a super.
  EXPECT_EQ(cls->methodCount, superClass ? superClass->methodCount : 0);
}

// The built-in definitions have to be registered before they can be found by name. Each one found
// is then converted and compared field by field with its class, including the part it inherits.
TEST(DefinitionConverterTest, EveryRegisteredBuiltinClassConverts) {
  InitIntrinsicClasses();
  const char* const builtins[] = {"Runtime",
                                  "ObjectCursor",
                                  "RuntimeException",
                                  "NilObjectException",
                                  "NoOpenTransportException",
                                  "RegistryAccessErrorException",
                                  "ServiceNotAvailableException",
                                  "IllegalCastException",
                                  "InvalidParentException",
                                  "StackOverflowException",
                                  "TypeMismatchException",
                                  "OutOfBoundsException",
                                  "OutOfMemoryException",
                                  "KeyNotFoundException",
                                  "EndException",
                                  "UnsupportedFormatException",
                                  "KeyChainException",
                                  "OLEException",
                                  "FunctionNotFoundException",
                                  "IllegalLockingException",
                                  "ThreadAlreadyRunningException",
                                  "ThreadEndException"};
  for (const char* name : builtins) {
    ObjectDefinition* definition = FindIntrinsicClass(string(name));
    ASSERT_NE(definition, nullptr) << name;
    ExpectClassMatchesDefinition(definition);
  }
}

// The base declares E1 and E2, which take indexes 0 and 1, so the derived class's E3 takes index 2
// and its table has three entries. A handler for an inherited event belongs to the derived class's
// table alone.
TEST(DefinitionConverterTest, SubclassEventsAndInheritedHandlers) {
  ObjectDefinition* base = NewDefinition("ConverterEventsBase");
  DeclareEvents(base, {"E1", "E2"});
  ObjectDefinition* derived = NewDefinition("ConverterEventsDerived", base);
  // The base's events are declared before this call, because E3 is numbered after them.
  std::vector<ObjectHook*> own = DeclareEvents(derived, {"E3"});
  // The event was declared as E1; the lower-case name shows that handlers are matched to events
  // without regard to case.
  AddHandler(derived, "e1", Code(First));

  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(derived);
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->eventCount, 3);
  EXPECT_EQ(own[0]->eventIndex, 2);
  EXPECT_EQ(Text(cls->eventTable[0].name), "E1");
  EXPECT_EQ(Text(cls->eventTable[2].name), "E3");
  EXPECT_EQ(cls->eventTable[0].vector, Code(First));
  EXPECT_EQ(cls->eventTable[1].vector, nullptr);
  // The base has its own table, so the handler added to the derived class must not show up in the
  // base's slot 0.
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(base)->eventTable[0].vector, nullptr);
  ExpectClassMatchesDefinition(derived);

  // The same answers must come from the definition side, where code is found by event index
  // without an object; a null definition answers null.
  EXPECT_EQ(RuntimeFindHookCode(derived, 0), Code(First));
  EXPECT_EQ(RuntimeFindHookCode(derived, 1), nullptr);
  EXPECT_EQ(RuntimeFindHookCode(nullptr, 0), nullptr);

  RuntimeObject* object = ObjectDefinition::NewInstance(derived);
  // The hook comes from the base but the object is of the derived class. The hook supplies index 0
  // and the object's class supplies the table, so the derived handler is found.
  EXPECT_EQ(GetEventHandler(object, base->hooks), Code(First));
  EXPECT_EQ(GetEventHandler(object, own[0]), nullptr);
  ObjectHook beyond;
  // The table has indexes 0 to 2, so 3 is the first one outside it and has to answer null rather
  // than read past the end.
  beyond.eventIndex = 3;
  EXPECT_EQ(GetEventHandler(object, &beyond), nullptr);
  EXPECT_EQ(GetEventHandler(object, nullptr), nullptr);
  // NewInstance hands the caller one reference, which is given back here.
  RuntimeUnlockObject(object);
}

// Three methods are declared and three slots result, but not one for one: BooleanValue fills slots
// 0 and 1 with its code and its setter, Declared has no code and fills none, and Size fills slot
// 2.
TEST(DefinitionConverterTest, NamedMethodsIncludeTheSetterForm) {
  ObjectDefinition* block = NewDefinition("ConverterBlockShape");
  AddMethod(block, "BooleanValue", BuiltinType(kTypeBoolean), {Param("offset", BuiltinType(kTypeInteger))}, Code(First),
            Code(Second));
  AddMethod(block, "Declared", nullptr);
  AddMethod(block, "Size", BuiltinType(kTypeInteger), {}, Code(Third));
  AddProperty(block, "Value", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&intGetter),
              reinterpret_cast<void*>(&intSetter), 24);
  AddProperty(block, "Name", BuiltinType(kTypeString), reinterpret_cast<void*>(&stringGetter), nullptr, 28);

  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(block);
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->namedMethodCount, 3);
  EXPECT_EQ(cls->namedMethods[0].code, Code(First));
  // A signature reads name, result code, then the object's own type followed by the parameter
  // codes: b for the Boolean result, i4 for the Integer offset.
  EXPECT_EQ(Text(cls->namedMethods[0].signature), "BooleanValue%b%o<ConverterBlockShape>i4");
  EXPECT_EQ(cls->namedMethods[1].code, Code(Second));
  // The setter form starts with an equals sign, leaves the result code blank and puts the assigned
  // value's type last, so b follows the offset's i4.
  EXPECT_EQ(Text(cls->namedMethods[1].signature), "=BooleanValue%%o<ConverterBlockShape>i4b");
  EXPECT_EQ(Text(cls->namedMethods[2].signature), "Size%i4%o<ConverterBlockShape>");
  ASSERT_EQ(cls->propertyCount, 2);
  EXPECT_EQ(Text(cls->properties[0].name), "Value%i4%");
  EXPECT_EQ(Text(cls->properties[1].name), "Name%s%");
  EXPECT_EQ(cls->properties[1].setter, nullptr);
  // The search goes by code address. Second was given as BooleanValue's setter, so the setter form
  // of the signature comes back.
  EXPECT_EQ(Text(ObjectDefinition::SignatureOfCode(Code(Second), block)), "=BooleanValue%%o<ConverterBlockShape>i4b");
  EXPECT_EQ(Text(ObjectDefinition::SignatureOfCode(nullptr, block)), "");
}

TEST(DefinitionConverterTest, ConvertedOnceAndCached) {
  ObjectDefinition* definition = NewDefinition("ConverterCacheProbe");
  RuntimeClass* first = ObjectDefinition::GetRuntimeClass(definition);
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(definition), first);
  // A newly made class goes to the head of the class list. This must be checked before anything
  // else creates a class.
  EXPECT_EQ(GetClassListHead(), first);
  RuntimeObject* object = ObjectDefinition::NewInstance(definition);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->classPtr, first);
  EXPECT_EQ(object->refCount, 1);
  RuntimeUnlockObject(object);
}

// A class that already carries the definition's name is used in place of a new conversion. The two
// names differ in case, so the match ignores it.
TEST(DefinitionConverterTest, AClassTheImageMadeStandsForTheDefinition) {
  RuntimeClass* imageClass = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
  // The class keeps a string record, not a string object, so the record is extracted together with
  // its reference. The name must be in place before the definition is resolved, since it is what
  // the match goes by.
  imageClass->name = string("ImageMadeProbe").ExtractStringStorage();
  ObjectDefinition* definition = NewDefinition("imagemadeprobe");
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(definition), imageClass);
}

TEST(DefinitionConverterTest, NilDefinitionsAreReported) {
  // Reports are collected while this object exists, so it has to be created before the calls
  // below.
  AlertCapture alerts;
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(nullptr), nullptr);
  EXPECT_EQ(ObjectDefinition::NewInstance(nullptr), nullptr);
  EXPECT_EQ(ConvertDefinitionToClass(nullptr), nullptr);
  // All three calls answer null, but they leave two reports between them.
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"defn", "defn"}));
  EXPECT_EQ(alerts.reports()[0].sourceFile, "ObjectDefinitionConverter");
}

// The super's class comes from the image with fewer properties than the super's
// definition lists: the numbering disagrees, is reported, and nothing is written
// outside the new class's table.
TEST(DefinitionConverterTest, OutdatedPropertyNumberingIsReportedAndStaysInTheTable) {
  RuntimeClass* imageBase = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
  // The matching name makes the base definition resolve to this class, which has no properties,
  // although the definition is about to list A and B.
  imageBase->name = string("OutdatedBase").ExtractStringStorage();
  ObjectDefinition* base = NewDefinition("OutdatedBase");
  AddProperty(base, "A", BuiltinType(kTypeInteger), nullptr, nullptr, 24);
  AddProperty(base, "B", BuiltinType(kTypeInteger), nullptr, nullptr, 28);
  ObjectDefinition* derived = NewDefinition("OutdatedDerived", base);
  AddProperty(derived, "C", BuiltinType(kTypeInteger), nullptr, nullptr, 32);

  // Capture starts once the definitions are built, so the reports checked below come from the
  // conversion.
  AlertCapture alerts;
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(derived);
  ASSERT_NE(cls, nullptr);
  // By the definitions C is the third property, after A and B. By the image's class it is the
  // first, as that class contributes none. The three conditions are reported in this order.
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"item->mPropertyTableIndex == propertyCount",
                                                           "propertyCount == defn->mPropertyTableSize",
                                                           "propertyCtr == ivar->mPropertyTableIndex"}));
  EXPECT_EQ(alerts.reports()[0].message, "Manifest file outdated? OutdatedDerived");
  // The table has room for one entry, so C must be at index 0; an index counted from the
  // definitions would lie beyond its end.
  ASSERT_EQ(cls->propertyCount, 1);
  EXPECT_EQ(Text(cls->properties[0].name), "C%i4%");
}

// The interface lists Read before EOF and the class declares them the other way round. The table
// must follow the interface's order, so implementations have to be matched by method rather than
// by position.
TEST(DefinitionConverterTest, InterfaceTablesHoldTheImplementations) {
  ObjectDefinition* readable = NewDefinition("ConverterReadable");
  readable->isInterface = true;
  AddMethod(readable, "Read", BuiltinType(kTypeString), {Param("count", BuiltinType(kTypeInteger))});
  AddMethod(readable, "EOF", BuiltinType(kTypeBoolean));
  ObjectDefinition* stream = NewDefinition("ConverterStream");
  AddMethod(stream, "EOF", BuiltinType(kTypeBoolean), {}, Code(First));
  AddMethod(stream, "Read", BuiltinType(kTypeString), {Param("count", BuiltinType(kTypeInteger))}, Code(Second));
  // The interface has to be added before the class is first asked for, because the converted class
  // is cached.
  ObjectDefinition::AddInterface(stream, readable);

  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(stream);
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->interfaceCount, 1);
  const InterfaceEntry& entry = cls->Interfaces()[0];
  RuntimeClass* interfaceClass = ObjectDefinition::GetRuntimeClass(readable);
  EXPECT_EQ(entry.interfaceClass, interfaceClass);
  EXPECT_EQ(interfaceClass->isAnInterface, 1);
  ASSERT_EQ(entry.methodCount, 2);
  // Read is the interface's first method, so slot 0 holds Second, although Read is the class's
  // second method.
  EXPECT_EQ(entry.methods[0].code, Code(Second));
  // The object type in the signature is the implementing class, not the interface.
  EXPECT_EQ(Text(entry.methods[0].signature), "Read%s%o<ConverterStream>i4");
  EXPECT_EQ(entry.methods[1].code, Code(First));

  RuntimeObject* object = ObjectDefinition::NewInstance(stream);
  EXPECT_TRUE(RuntimeObjectIsa(object, interfaceClass));
  // Compares pointers: the lookup hands out the entry's own method table, not a copy.
  EXPECT_EQ(RuntimeLookupInterfaceVtable(object, interfaceClass), entry.methods);
  RuntimeUnlockObject(object);
}

// The first lookup converts the registered definition; a later one in another case must give the
// same class, which is also the one the definition itself resolves to. A null name answers null.
TEST(ClassLookupTest, NamesIgnoreCaseAndAreCached) {
  ObjectDefinition* definition = NewDefinition("LookupProbe");
  RegisterIntrinsicClass(definition);
  RuntimeClass* cls = Lookup("LOOKUPPROBE");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls, ObjectDefinition::GetRuntimeClass(definition));
  EXPECT_EQ(Lookup("lookupprobe"), cls);
  EXPECT_EQ(RuntimeLookupClass(nullptr), nullptr);
}

// The first lookup fails because nothing is registered yet. If that failure were remembered, the
// second lookup would still answer null after the registration.
TEST(ClassLookupTest, UnknownNamesAreNotCached) {
  EXPECT_EQ(Lookup("LateRegistrationProbe"), nullptr);
  ObjectDefinition* definition = NewDefinition("LateRegistrationProbe");
  RegisterIntrinsicClass(definition);
  EXPECT_EQ(Lookup("LateRegistrationProbe"), ObjectDefinition::GetRuntimeClass(definition));
}

// Compiled code registers a class record it built with a built-in class's name;
// the lookup by name answers that record instead of converting the definition.
TEST(ClassLookupTest, AClassRegisteredByCompiledCodeWins) {
  // Static, because the registered record stays known to the runtime after the test returns. Zero
  // initialization leaves its counts at 0 and its table pointers null.
  static RuntimeClass record = {};
  record.name = string("CompiledWinsProbe").ExtractStringStorage();
  // The size of the bare object header: this class adds no fields of its own.
  record.instanceSize = int32_t(sizeof(RuntimeObject));
  RuntimeRegisterClass(&record);
  RegisterIntrinsicClass(NewDefinition("CompiledWinsProbe"));
  EXPECT_EQ(Lookup("compiledwinsprobe"), &record);
}

}  // namespace
