// Object definitions: signature codes and keys, declaration texts, property
// numbering, interface method codes, and the descriptor converters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "definition_builder.h"
#include "support/AlertCapture.h"

namespace {

using namespace test_definitions;

// Gives gtest a standard string to compare and print by its characters.
std::string Text(const string& s) { return s.CString(); }

// Built-in type records named as the signature table spells other names.
BuiltinTypeDescriptor Named(const char* name) { return {{kBuiltinTypeKind}, name, nullptr, nullptr, nullptr, nullptr}; }

// These two serve as code addresses to be stored and compared; different return values keep the
// two bodies distinct.
int Handler1() { return 1; }
int Handler2() { return 2; }

TEST(TypeSignatureCodeTest, CodesOfTypes) {
  // The code follows from the name in the record: Int32 shares i4 with Integer, Byte and UInt8
  // share u1, and the lower-case spelling of string still gives s.
  static const BuiltinTypeDescriptor int32 = Named("Int32"), byte = Named("Byte"), lower = Named("string"),
                                     uint8 = Named("UInt8");
  // An array code is the letter a, the number of dimensions and the element's code, so two
  // dimensions of Double give a2f8.
  static const ArrayTypeReference doubles2 = {{kArrayTypeKind}, BuiltinType(kTypeDouble), 2};
  static ObjectDefinition* folderItem = NewDefinition("FolderItem");
  struct Case {
    const TypeReference* type;
    const char* code;
  };
  const Case cases[] = {
      {BuiltinType(kTypeInteger), "i4"},
      {&int32, "i4"},
      {&byte, "u1"},
      {&uint8, "u1"},
      {&lower, "s"},
      {BuiltinType(kTypeCurrency), "e"},
      {BuiltinType(kTypeShort), "i2"},
      {BuiltinType(kTypeColor), "c"},
      {BuiltinType(kTypeUInt32), "u4"},
      {&kStringArrayType, "a1s"},
      {&doubles2, "a2f8"},
      {folderItem, "o<FolderItem>"},
      {nullptr, ""},
  };
  // The second pass answers the built-in table's types from the codes kept by the first.
  for (int pass = 0; pass < 2; ++pass)
    for (const Case& c : cases) EXPECT_EQ(Text(TypeSignatureCode(c.type)), c.code) << c.code << " pass " << pass;
  // The type name is the declared spelling, with parentheses for an array, in contrast to the
  // compact code above.
  EXPECT_EQ(Text(TypeName(&kStringArrayType)), "String()");
  EXPECT_EQ(Text(TypeName(folderItem)), "FolderItem");
}

TEST(TypeSignatureCodeTest, TypesWithoutACodeAreReported) {
  // Asked twice: a type without a code is reported every time, never kept as empty.
  for (BuiltinTypeIndex type : {kTypeOSType, kTypeForm, kTypeOSType}) {
    // A new capture for each request, so that the repeated type must produce its own report the
    // second time.
    AlertCapture alerts;
    EXPECT_EQ(Text(TypeSignatureCode(BuiltinType(type))), "");
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.reports()[0].condition, "0");
    // The message ends with the name held by the type record, which tells a maintainer which type
    // lacks a code.
    EXPECT_EQ(alerts.reports()[0].message, std::string("Unknown type name: ") + BuiltinType(type)->name);
    EXPECT_EQ(alerts.reports()[0].code, kErrorFailedAssertion);
  }
}

TEST(SignatureTextTest, KeysOfMethods) {
  static ObjectDefinition* window = NewDefinition("Window");
  static ObjectDefinition* socket = NewDefinition("TCPSocket");
  static ObjectDefinition* block = NewDefinition("MemoryBlock");
  const TypeReference* boolean = BuiltinType(kTypeBoolean);
  const TypeReference* integer = BuiltinType(kTypeInteger);
  // No return type: the key keeps both percent signs with nothing between them.
  ObjectMethod* show = AddMethod(window, "Show", nullptr);
  ObjectMethod* writeError = AddMethod(socket, "WriteError", boolean);
  ObjectMethod* booleanValue = AddMethod(block, "BooleanValue", boolean, {Param("offset", integer)});
  ObjectMethod* byRef =
      AddMethod(block, "Swap", nullptr, {{"value", integer, 1, 0, 0, 0}, Param("s", &kStringArrayType)});
  ObjectMethod* aliased = AddMethod(block, "Operator_Add", BuiltinType(kTypeString), {Param("other", block)});
  // The alias takes the place of the method's name in the key, which therefore begins with Add and
  // not Operator_Add.
  aliased->alias = string("Add");

  struct Case {
    const ObjectMethod* method;
    const ObjectDefinition* definition;
    bool setter;
    const char* key;
  };
  // A key is name, return code and parameter codes separated by percent signs, the owner's type
  // leading the parameters. Without a definition the owner is left out. A by-reference parameter
  // gets an ampersand before its code. The setter form starts with an equals sign, has no return
  // code and appends the value's type: BooleanValue with an i4 offset becomes
  // =BooleanValue%%o<MemoryBlock>i4b.
  const Case cases[] = {
      {show, window, false, "Show%%o<Window>"},
      {writeError, socket, false, "WriteError%b%o<TCPSocket>"},
      {booleanValue, block, false, "BooleanValue%b%o<MemoryBlock>i4"},
      {booleanValue, block, true, "=BooleanValue%%o<MemoryBlock>i4b"},
      {booleanValue, nullptr, false, "BooleanValue%b%i4"},
      {byRef, block, false, "Swap%%o<MemoryBlock>&i4a1s"},
      {aliased, block, false, "Add%s%o<MemoryBlock>o<MemoryBlock>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(ObjectMethod::SignatureText(c.method, c.definition, c.setter)), c.key);
}

TEST(SignatureTextTest, ParameterWithoutTypeIsReported) {
  static ObjectDefinition* definition = NewDefinition("UntypedParameterProbe");
  ObjectMethod* method =
      AddMethod(definition, "Broken", nullptr, {Param("x", nullptr), Param("y", BuiltinType(kTypeInteger))});
  AlertCapture alerts;
  // The parameter without a type adds nothing to the key, while the one after it is still written,
  // so a single gap does not cut the text short.
  EXPECT_EQ(Text(ObjectMethod::SignatureText(method, nullptr, false)), "Broken%%i4");
  ASSERT_EQ(alerts.count(), 1u);
  EXPECT_EQ(alerts.reports()[0].condition, "param->parameterType");
  // The report names the method, not the parameter.
  EXPECT_EQ(alerts.reports()[0].message, "Broken has a null parameter type ptr");
}

TEST(ParameterListTextTest, DeclarationsWithDefaultsAndModes) {
  static ObjectDefinition* definition = NewDefinition("ParameterTextProbe");
  // The default value below holds the raw storage pointer as an integer, so the string has to stay
  // alive as long as the parameter records that refer to it.
  static string quoted("hi");
  const TypeReference* color = BuiltinType(kTypeColor);
  // The default is one integer whose meaning depends on the parameter's type: string storage, a
  // truth value, a colour, a null object or a plain number. The flag before it says whether there
  // is a default at all, which is how a default of 0 can still be written out as False or Nil.
  ObjectMethod* defaults =
      AddMethod(definition, "Defaults", nullptr,
                {{"s", BuiltinType(kTypeString), 0, 1, reinterpret_cast<intptr_t>(quoted.Storage()), 0},
                 {"flag", BuiltinType(kTypeBoolean), 0, 1, 1, 0},
                 {"off", BuiltinType(kTypeBoolean), 0, 1, 0, 0},
                 {"c", color, 0, 1, 0x00FF00, 0},
                 {"owner", definition, 0, 1, 0, 0},
                 {"n", BuiltinType(kTypeInteger), 0, 1, -5, 0}});
  ObjectMethod* modes = AddMethod(definition, "Modes", nullptr,
                                  {Param("target", BuiltinType(kTypeInteger)),
                                   {"more", BuiltinType(kTypeDouble), 0, 0, 0, 1},
                                   {"out", BuiltinType(kTypeInteger), 1, 0, 0, 0},
                                   Param("fields", &kStringArrayType)});
  // This single mode marks both ends of the list: the first parameter is written with Extends and
  // the last with Assigns.
  modes->record.extendsMode = kExtendsAndAssigns;
  ObjectMethod* stored = AddMethod(definition, "Stored", nullptr);
  // The method has no parameter records; the stored text alone supplies the declaration.
  stored->parameterListText = string("x As Integer");
  stored->returnTypeText = string("Variant");

  // The colour 0x00FF00 is padded to eight hexadecimal digits, and the string default is put in
  // quotes.
  EXPECT_EQ(Text(ObjectMethod::ParameterListText(defaults)),
            "s As String=\"hi\", flag As Boolean=True, off As Boolean=False, c As Color=&h0000FF00, "
            "owner As ParameterTextProbe=Nil, n As Integer=-5");
  // For an array the parentheses follow the parameter's name, whereas a return type carries them
  // after the type name.
  EXPECT_EQ(Text(ObjectMethod::ParameterListText(modes)),
            "Extends target As Integer, ParamArray more As Double, ByRef out As Integer, Assigns fields() As String");
  EXPECT_EQ(Text(ObjectMethod::ParameterListText(stored)), "x As Integer");
  EXPECT_EQ(Text(ObjectMethod::ReturnTypeText(stored)), "Variant");
  EXPECT_EQ(Text(ObjectMethod::ReturnTypeText(AddMethod(definition, "R", &kStringArrayType))), "String()");
}

TEST(PropertyNumberingTest, SubclassPropertiesFollowTheSupers) {
  ObjectDefinition* base = NewDefinition("NumberingBase");
  InstanceVariable* a = AddProperty(base, "A", BuiltinType(kTypeInteger), nullptr, nullptr, 24);
  InstanceVariable* hidden = AddProperty(base, "Hidden", BuiltinType(kTypeInteger), nullptr, nullptr, 0);
  // Set before the numbering runs, since the kind decides whether a property takes a place in the
  // table.
  hidden->kind = kNotInPropertyTable;
  InstanceVariable* b = AddProperty(base, "B", BuiltinType(kTypeInteger), nullptr, nullptr, 28);
  ObjectDefinition* derived = NewDefinition("NumberingDerived", base);
  InstanceVariable* c = AddProperty(derived, "C", BuiltinType(kTypeInteger), nullptr, nullptr, 32);

  // Only the subclass is passed in; the super must be numbered along with it, as its size is where
  // the subclass's numbers begin.
  ObjectDefinition::AssignPropertyIndexes(derived);
  EXPECT_EQ(a->mPropertyTableIndex, 0);
  // A property outside the table keeps -1.
  EXPECT_EQ(hidden->mPropertyTableIndex, -1);
  // The hidden property uses up no number, so B directly follows A.
  EXPECT_EQ(b->mPropertyTableIndex, 1);
  EXPECT_EQ(c->mPropertyTableIndex, 2);
  EXPECT_EQ(base->mPropertyTableSize, 2);
  // The size includes the inherited part: two from the super and one of its own.
  EXPECT_EQ(derived->mPropertyTableSize, 3);
}

TEST(InterfaceMethodCodesTest, ImplementationsAreFoundInTheSupers) {
  ObjectDefinition* readable = NewDefinition("CodesReadable");
  readable->isInterface = true;
  AddMethod(readable, "Read", BuiltinType(kTypeString));
  AddMethod(readable, "EOF", BuiltinType(kTypeBoolean));
  ObjectDefinition* base = NewDefinition("CodesBase");
  // The name differs in case from the interface's EOF and must still be accepted as its
  // implementation.
  AddMethod(base, "eof", BuiltinType(kTypeBoolean), {}, reinterpret_cast<void*>(&Handler1));
  ObjectDefinition* stream = NewDefinition("CodesStream", base);
  AddMethod(stream, "Read", BuiltinType(kTypeString), {}, reinterpret_cast<void*>(&Handler2));
  // The stream itself has Read but not EOF, so the search must go on into the super to complete
  // the interface.
  ObjectDefinition::AddInterface(stream, readable);

  EXPECT_TRUE(ObjectDefinition::BuildInterfaceMethodIndexes(stream));
  const ImplementedInterface* node = stream->interfaces;
  ASSERT_NE(node, nullptr);
  // Two interface methods need three places, because place 0 stays null and the codes start at 1.
  ASSERT_EQ(node->codeCount, 3);
  EXPECT_EQ(node->codes[0], nullptr);
  // The codes stand in the order in which the interface declares its methods, not the order in
  // which the classes implement them: Read from the stream, then EOF from the base.
  EXPECT_EQ(node->codes[1], reinterpret_cast<void*>(&Handler2));
  EXPECT_EQ(node->codes[2], reinterpret_cast<void*>(&Handler1));
  EXPECT_TRUE(ObjectDefinition::InheritsFrom(stream, base));
  // Inheritance goes one way: the super does not inherit from its subclass.
  EXPECT_FALSE(ObjectDefinition::InheritsFrom(base, stream));
}

TEST(InterfaceMethodCodesTest, MissingImplementationIsAnInvalidClassDefinition) {
  ObjectDefinition* writeable = NewDefinition("MissingWriteable");
  writeable->isInterface = true;
  AddMethod(writeable, "Write", nullptr);
  ObjectDefinition* sink = NewDefinition("MissingSink");
  // The sink takes on the interface without adding a Write method, and it has no super that could
  // supply one.
  ObjectDefinition::AddInterface(sink, writeable);
  AlertCapture alerts;
  // Failure shows twice, in the false result and in a single report, so a caller can stop on the
  // result alone.
  EXPECT_FALSE(ObjectDefinition::BuildInterfaceMethodIndexes(sink));
  ASSERT_EQ(alerts.count(), 1u);
  EXPECT_EQ(alerts.reports()[0].code, kErrorInvalidClassDefinition);
  EXPECT_EQ(alerts.reports()[0].sourceFile, "ObjectDefinition");
}

TEST(DescriptorConversionTest, PropertyFlagsAndReadOnly) {
  void* getter = reinterpret_cast<void*>(&Handler1);
  void* setter = reinterpret_cast<void*>(&Handler2);
  // The rows differ in the mask, which conversion turns into target flags and item flags, and the
  // last has no setter. The offsets step by 4 so that a value taken from the wrong row is noticed.
  PropertyDescriptor descriptors[] = {
      {0x4, "Console", BuiltinType(kTypeInteger), getter, "g", setter, "s", 24, 7},
      {0x8, "Second", BuiltinType(kTypeInteger), getter, "g", setter, "s", 28, 0},
      {0x804, "ConsoleOnly", BuiltinType(kTypeInteger), getter, "g", setter, "s", 32, 0},
      {0x800, "OnlyTheHighBit", BuiltinType(kTypeInteger), getter, "g", setter, "s", 36, 0},
      {0x4000, "Restricted", BuiltinType(kTypeInteger), getter, "g", setter, "s", 40, 0},
      {0x10000, "AlsoRestricted", BuiltinType(kTypeInteger), getter, "g", setter, "s", 44, 0},
      {0x2000, "Further", BuiltinType(kTypeInteger), getter, "g", nullptr, nullptr, 48, 0},
  };
  struct Expected {
    TargetFlags target;
    uint32_t flags;
    uint32_t userFlags;
  };
  // Bit 0x4 sets the console target and 0x8 the second one. Bit 0x800 counts only together with a
  // target bit: 0x804 gives console and consoleOnly, 0x800 alone gives nothing. Either 0x4000 or
  // 0x10000 gives item flags 0x21. The row with mask 0x2000 and no setter gives 0x10 and is
  // read-only for the user.
  const Expected expected[] = {
      {{1, 0, 0}, 0, 0},
      {{0, 1, 0}, 0, 0},
      {{1, 0, 1}, 0, 0},
      {{0, 0, 0}, 0, 0},
      {{0, 0, 0}, 0x21, 0},
      {{0, 0, 0}, 0x21, 0},
      {{0, 0, 0}, 0x10, kUserReadOnly},
  };
  // A count of zero makes an empty list, even though the array pointer is valid.
  EXPECT_EQ(ConvertPropertyDescriptors(descriptors, 0), nullptr);
  InstanceVariable* list = ConvertPropertyDescriptors(descriptors, CountOf(descriptors));
  ObjectDefinition* owner = NewDefinition("PropertyFlagsProbe");
  ObjectDefinition::SetInstanceVariables(owner, list);
  int i = 0;
  // The list keeps the order of the descriptors, which lets one index walk the list and both
  // arrays.
  for (InstanceVariable* p = ObjectDefinition::FirstInstanceVariable(owner); p; p = p->next, ++i) {
    // Stops a list that is too long before the index runs past the arrays; the count after the
    // loop catches one that is too short.
    ASSERT_LT(i, CountOf(descriptors));
    EXPECT_EQ(Text(p->name), descriptors[i].name);
    EXPECT_EQ(p->name.Encoding(), kEncodingASCII);
    EXPECT_EQ(p->targetFlags.console, expected[i].target.console) << i;
    EXPECT_EQ(p->targetFlags.second, expected[i].target.second) << i;
    EXPECT_EQ(p->targetFlags.consoleOnly, expected[i].target.consoleOnly) << i;
    EXPECT_EQ(p->flags, expected[i].flags) << i;
    EXPECT_EQ(p->userFlags, expected[i].userFlags) << i;
    EXPECT_EQ(p->parameter, descriptors[i].parameter);
    // Conversion does not number properties; that is left to AssignPropertyIndexes.
    EXPECT_EQ(p->mPropertyTableIndex, -1);
    // The mask is also kept as it was, next to the flags derived from it.
    EXPECT_EQ(p->mask, descriptors[i].mask);
  }
  EXPECT_EQ(i, CountOf(descriptors));
}

TEST(DescriptorConversionTest, EventsAreNumberedAfterEveryAncestorsEvents) {
  ObjectDefinition* base = NewDefinition("EventsBase");
  DeclareEvents(base, {"A", "B", "C"});
  ObjectDefinition* middle = NewDefinition("EventsMiddle", base);
  // Eleven events in one call, so the numbering is checked over a longer run than a handful.
  std::vector<ObjectHook*> hooks =
      DeclareEvents(middle, {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10", "E11"});
  ObjectDefinition* last = NewDefinition("EventsLast", middle);
  std::vector<ObjectHook*> lastHooks = DeclareEvents(last, {"Z"});

  ASSERT_EQ(hooks.size(), 11u);
  for (size_t i = 0; i < hooks.size(); ++i) {
    ASSERT_NE(hooks[i], nullptr);
    // The base takes 0 to 2, so these run from 3 to 13.
    EXPECT_EQ(hooks[i]->eventIndex, int32_t(3 + i));
    EXPECT_EQ(hooks[i]->flags, 0x21u);
  }
  // The definition's list begins with the first event declared, so the order of declaration is
  // kept.
  EXPECT_EQ(middle->hooks, hooks[0]);
  // Two levels up count as well: three events of the base and eleven of the middle class put the
  // next at 14.
  EXPECT_EQ(lastHooks[0]->eventIndex, 14);
}

TEST(DescriptorConversionTest, ClassFunctionsArePushedAtTheHead) {
  ObjectDefinition* definition = NewDefinition("ClassFunctionProbe");
  ClassFunctionDescriptor descriptors[] = {{"A", {reinterpret_cast<void*>(&Handler1), "h1", 0, {0, 0, 0, 0}}},
                                           {"B", {reinterpret_cast<void*>(&Handler2), "h2", 0, {0, 0, 0, 0}}}};
  ConvertClassFunctionDescriptors(definition, descriptors, CountOf(descriptors));
  ASSERT_NE(definition->hookInstances, nullptr);
  // Each descriptor goes in front of those before it, so the list comes out reversed: B, then A.
  // Properties and events, by contrast, keep their order.
  EXPECT_EQ(Text(definition->hookInstances->eventName), "B");
  ASSERT_NE(definition->hookInstances->next, nullptr);
  EXPECT_EQ(Text(definition->hookInstances->next->eventName), "A");
  EXPECT_EQ(definition->hookInstances->next->next, nullptr);
}

TEST(DescriptorConversionTest, MethodsKeepTheirRecordAndTexts) {
  ObjectDefinition* definition = NewDefinition("MethodTextProbe");
  // Static because the method record keeps this pointer and does not copy the parameters, as the
  // comparison of addresses below shows.
  static ParameterRecord parameters[] = {{"count", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  MethodDescriptor descriptors[] = {
      {"Read",
       BuiltinType(kTypeString),
       parameters,
       1,
       {reinterpret_cast<void*>(&Handler1), "probeRead", 0, {}},
       {},
       kExtendsNone,
       0x804,
       3},
  };
  ConvertMethodDescriptors(definition, descriptors, CountOf(descriptors));
  ObjectMethod* m = definition->methods;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->next, nullptr);
  EXPECT_EQ(Text(m->name), "Read");
  // No text was stored for this method, so the declaration is built from its parameter records.
  EXPECT_EQ(Text(ObjectMethod::ParameterListText(m)), "count As Integer");
  EXPECT_EQ(Text(ObjectMethod::ReturnTypeText(m)), "String");
  EXPECT_EQ(m->record.parameters, parameters);
  EXPECT_STREQ(m->record.function.entryName, "probeRead");
  // The mask 0x804 is read for methods as it is for properties: a target bit together with 0x800.
  EXPECT_EQ(m->targetFlags.consoleOnly, 1);
}

// Descriptor names are shared between definitions made from the same text,
// but a descriptor whose name storage has since taken another text gets that
// text, for properties, methods and events alike.
TEST(DescriptorConversionTest, NamesFollowTheCurrentTextOfTheirDescriptor) {
  // Writable arrays instead of literals, so that the text can change while the descriptors go on
  // pointing at the same address.
  char name[16] = "Alpha";
  char parameters[16] = "x As Integer";
  PropertyDescriptor property = {0, name, BuiltinType(kTypeInteger), nullptr, nullptr, nullptr, nullptr, 0, 0};
  MethodDescriptor method = {name, nullptr, nullptr, 0, {}, {}, kExtendsNone, 0, 0};
  EventDescriptor event = {0, name, parameters, nullptr, nullptr, 0};
  ObjectDefinition* first = NewDefinition("NameProbeFirst");
  ObjectDefinition* second = NewDefinition("NameProbeSecond");
  InstanceVariable* before = ConvertPropertyDescriptors(&property, 1);
  ConvertMethodDescriptors(first, &method, 1);
  ConvertEventDescriptors(first, &event, 1);
  // The address stays the same and only the characters change. A name looked up by address alone
  // would come back as Alpha.
  strcpy(name, "Omega");
  strcpy(parameters, "y As Double");
  InstanceVariable* after = ConvertPropertyDescriptors(&property, 1);
  ConvertMethodDescriptors(second, &method, 1);
  ConvertEventDescriptors(second, &event, 1);
  // Items converted earlier keep the text they were made with; the overwritten buffer must not
  // show through.
  EXPECT_EQ(Text(before->name), "Alpha");
  EXPECT_EQ(Text(after->name), "Omega");
  EXPECT_EQ(Text(first->methods->name), "Alpha");
  EXPECT_EQ(Text(second->methods->name), "Omega");
  EXPECT_EQ(Text(first->hooks->name), "Alpha");
  EXPECT_EQ(Text(first->hooks->parameterText), "x As Integer");
  EXPECT_EQ(Text(second->hooks->name), "Omega");
  EXPECT_EQ(Text(second->hooks->parameterText), "y As Double");
  // The event descriptor has a null return type text, which becomes an empty string.
  EXPECT_TRUE(second->hooks->returnTypeText.IsEmpty());
  // These two lists were not given to a definition, so the test has to delete them itself.
  delete before;
  delete after;
}

// Properties, methods and events are carved from shared blocks and reused
// once deleted: no live item may overlap another, of its kind or not.
TEST(DefinitionItemsTest, LiveItemsNeverShareStorage) {
  std::vector<InstanceVariable*> properties;
  std::vector<ObjectMethod*> methods;
  std::vector<ObjectHook*> hooks;
  // Makes one item of each kind per number and writes that number into it. Creating the three
  // kinds in turn mixes their allocations, so an overlap between kinds would show as well.
  auto fill = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      properties.push_back(new InstanceVariable);
      properties.back()->parameter = i;
      methods.push_back(new ObjectMethod);
      methods.back()->record.parameterCount = i;
      hooks.push_back(new ObjectHook);
      hooks.back()->eventIndex = i;
    }
  };
  fill(0, 500);
  // Freed places lie between live neighbours, so an item remade with the wrong size or position
  // would damage a number that is checked later.
  for (size_t i = 0; i < properties.size(); i += 2) {  // every other one freed, then made again
    delete properties[i];
    delete methods[i];
    delete hooks[i];
    properties[i] = new InstanceVariable;
    properties[i]->parameter = int32_t(i);
    methods[i] = new ObjectMethod;
    methods[i]->record.parameterCount = int32_t(i);
    hooks[i] = new ObjectHook;
    hooks[i]->eventIndex = int32_t(i);
  }
  // Further growth after reuse, to show that new items do not land on places already handed out
  // again.
  fill(500, 1000);
  for (size_t i = 0; i < properties.size(); ++i) {
    EXPECT_EQ(properties[i]->parameter, int32_t(i));
    // These fields were not written after construction, so they must hold their initial values
    // even where the storage held an earlier item.
    EXPECT_EQ(properties[i]->mPropertyTableIndex, -1) << i;
    EXPECT_EQ(methods[i]->record.parameterCount, int32_t(i));
    EXPECT_TRUE(methods[i]->name.IsEmpty()) << i;
    EXPECT_EQ(hooks[i]->eventIndex, int32_t(i));
    // A new event starts out restricted, without any conversion having set its flags.
    EXPECT_EQ(hooks[i]->flags, uint32_t(kItemRestricted)) << i;
  }
  for (InstanceVariable* p : properties) delete p;
  for (ObjectMethod* m : methods) delete m;
  for (ObjectHook* h : hooks) delete h;
}

}  // namespace
