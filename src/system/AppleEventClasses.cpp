// The inert inter-application event classes: member tables over the entry
// points of VQ_APPLE_EVENT_ENTRIES, and the one stored field, Timeout.
#include "system/AppleEventClasses.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

// Builds the definitions of six built-in classes from constant tables that pair member names and
// types with entry points, which the macro here expands first so that the tables can refer to
// them. Each definition getter starts a ClassDescription with Describe, adds its initializer,
// finalizer and member tables as needed, and hands it to DefineBuiltinClass. The tables are static
// because the descriptions point into them after the getter returns. AppleEvent and
// AppleEventRecord draw on one method table, so a change to it reaches both.
// RegisterAppleEventClasses runs the six getters and registers what they return.
VQ_APPLE_EVENT_ENTRIES(VQ_DEFINE_INERT_ENTRY)

namespace {

// The selectors of the shared four-character-code accessors: the codes 'enum'
// and 'type' as big-endian 32-bit values.
constexpr int32_t kEnumSelector = 0x656E756D;
// The bytes 74 79 70 65 are the letters t, y, p, e, with the first letter in the highest byte. The
// value sits in the property row's selector column, which is what tells ReplyMacType from
// ReplyEnumerated: both rows name the same getter and setter.
constexpr int32_t kTypeSelector = 0x74797065;

// Used in two places that must agree: the first column of the property rows and, through Describe,
// the flags of the class itself.
constexpr uint32_t kConsole = kDescriptorConsole;

// Constexpr, so that a table row using it stays a constant initializer. It serves the built-in
// types only; a class type is named by the address of its own TypeReference, as with
// &kFolderItemClass.
constexpr const TypeReference* T(BuiltinTypeIndex index) { return BuiltinType(index); }

// Shared by the parameter methods: plain arrays, so that the tables naming them
// are constant data.
ParameterRecord gAppleEventKeyword[] = {{"Keyword", T(kTypeString), 0, 0, 0, 0}};
// Shared by the seven item readers of AppleEventDescList, each of which declares a parameter count
// of 1 to match this single record. A change here changes the signature of all seven.
ParameterRecord gAppleEventIndex[] = {{"Index", T(kTypeInteger), 0, 0, 0, 0}};

// The thirteen parameter methods and Send, shared by AppleEvent and (without
// Send) AppleEventRecord. The first eleven are assignable.
const MethodDescriptor* AppleEventMethods(int32_t* count) {
  constexpr const TypeReference* text = T(kTypeString);
  constexpr const TypeReference* descList = &kAppleEventDescListClass;
  // Static like the table below, which refers to it and outlives this call.
  static ParameterRecord templateParameter[] = {{"Template", &kAppleEventTemplateClass, 0, 0, 0, 0}};
  // A row with two function references is assignable: the first reads, the second takes the
  // assigned value. DescListParam, ObjectSpecifierParam and RecordParam each have their own reader
  // but share appleEventSetDescParam for assignment. The row name "Send" is also a key:
  // GetAppleEventRecordDefinition finds the row to drop by comparing that text.
  static const MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("IntegerParam", T(kTypeInteger), gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetIntParam),
                    VQ_FUNCTION_REF(appleEventSetIntParam)),
      VQ_CONSOLE_METHOD("SingleParam", T(kTypeSingle), gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetSingleParam),
                    VQ_FUNCTION_REF(appleEventSetSingleParam)),
      VQ_CONSOLE_METHOD("DoubleParam", T(kTypeDouble), gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetDoubleParam),
                    VQ_FUNCTION_REF(appleEventSetDoubleParam)),
      VQ_CONSOLE_METHOD("BooleanParam", T(kTypeBoolean), gAppleEventKeyword, 1,
          VQ_FUNCTION_REF(appleEventGetBooleanParam),
                    VQ_FUNCTION_REF(appleEventSetBooleanParam)),
      VQ_CONSOLE_METHOD("StringParam", text, gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetStringParam),
                    VQ_FUNCTION_REF(appleEventSetStringParam)),
      VQ_CONSOLE_METHOD("MacTypeParam", text, gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetMacTypeParam),
                    VQ_FUNCTION_REF(appleEventSetMacTypeParam)),
      VQ_CONSOLE_METHOD("EnumeratedParam", text, gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetEnumeratedParam),
                    VQ_FUNCTION_REF(appleEventSetEnumeratedParam)),
      VQ_CONSOLE_METHOD("FolderItemParam", &kFolderItemClass, gAppleEventKeyword, 1,
                    VQ_FUNCTION_REF(appleEventGetFolderItemParam), VQ_FUNCTION_REF(appleEventSetFolderItemParam)),
      VQ_CONSOLE_METHOD("DescListParam", descList, gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventGetDescListParam),
                    VQ_FUNCTION_REF(appleEventSetDescParam)),
      VQ_CONSOLE_METHOD("ObjectSpecifierParam", &kAppleEventObjectSpecifierClass, gAppleEventKeyword, 1,
                    VQ_FUNCTION_REF(appleEventGetDescParam), VQ_FUNCTION_REF(appleEventSetDescParam)),
      VQ_CONSOLE_METHOD("RecordParam", &kAppleEventRecordClass, gAppleEventKeyword, 1,
                    VQ_FUNCTION_REF(appleEventGetRecordParam), VQ_FUNCTION_REF(appleEventSetDescParam)),
      VQ_CONSOLE_METHOD("SetNullParam", nullptr, gAppleEventKeyword, 1, VQ_FUNCTION_REF(appleEventSetNullParam)),
      VQ_CONSOLE_METHOD("Send", T(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(appleEventSend)),
      VQ_CONSOLE_METHOD("LoadFromTemplate", nullptr, templateParameter, 1, VQ_FUNCTION_REF(appleEventLoadFromTemplate)),
  };
  *count = CountOf(methods);
  // The count is 14 here: eleven assignable methods, then SetNullParam, Send and LoadFromTemplate.
  // The pointer stays valid after the return because the table is static.
  return methods;
}

// The default size is that of a bare RuntimeObject, which suits a class that keeps no field of its
// own. AppleEvent is the one caller that passes a larger structure.
ClassDescription Describe(const char* name, int32_t objectSize = int32_t(sizeof(RuntimeObject))) {
  // Starts from an empty description, so whatever a getter does not set stays empty;
  // AppleEventTarget, for one, sets neither an initializer nor a finalizer.
  ClassDescription description = {};
  description.className = name;
  description.objectSize = objectSize;
  description.flags = kConsole;
  return description;
}

}  // namespace

ObjectDefinition* GetAppleEventDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = T(kTypeString);
  constexpr const TypeReference* integer = T(kTypeInteger);
  constexpr const TypeReference* objectSpecifier = &kAppleEventObjectSpecifierClass;
  // An accessor macro fills two columns, which is why a read-only row such as Ptr writes nullptr
  // twice where the setter would stand. The integer after the accessors means what the row's
  // accessor takes it to mean: a four-character code for the two shared code accessors, the
  // field's byte offset for Timeout with the generic intGetter and intSetter, and 0 or 1 to tell
  // Ptr from ReplyPtr, which share one getter. ReplyObjectSpecifier, ReplyDescList and ReplyRecord
  // also share a setter.
  static PropertyDescriptor properties[] = {
      {kConsole, "ReplyString", text, VQ_INERT_ACCESSOR(appleEventReplyStringGetter),
       VQ_INERT_ACCESSOR(appleEventReplyStringSetter), 0, 0},
      {kConsole, "ReplyBoolean", T(kTypeBoolean), VQ_INERT_ACCESSOR(appleEventReplyBooleanGetter),
       VQ_INERT_ACCESSOR(appleEventReplyBooleanSetter), 0, 0},
      {kConsole, "ReplyInteger", integer, VQ_INERT_ACCESSOR(appleEventReplyIntegerGetter),
       VQ_INERT_ACCESSOR(appleEventReplyIntegerSetter), 0, 0},
      {kConsole, "ReplyEnumerated", text, VQ_INERT_ACCESSOR(appleEventReply4CharCodeGetter),
       VQ_INERT_ACCESSOR(appleEventReply4CharCodeSetter), kEnumSelector, 0},
      {kConsole, "ReplyMacType", text, VQ_INERT_ACCESSOR(appleEventReply4CharCodeGetter),
       VQ_INERT_ACCESSOR(appleEventReply4CharCodeSetter), kTypeSelector, 0},
      {kConsole, "ReplySingle", T(kTypeSingle), VQ_INERT_ACCESSOR(appleEventReplySingleGetter),
       VQ_INERT_ACCESSOR(appleEventReplySingleSetter), 0, 0},
      {kConsole, "ReplyDouble", T(kTypeDouble), VQ_INERT_ACCESSOR(appleEventReplyDoubleGetter),
       VQ_INERT_ACCESSOR(appleEventReplyDoubleSetter), 0, 0},
      {kConsole, "ReplyFolderItem", &kFolderItemClass, VQ_INERT_ACCESSOR(appleEventReplyFolderItemGetter),
       VQ_INERT_ACCESSOR(appleEventReplyFolderItemSetter), 0, 0},
      {kConsole, "ReplyObjectSpecifier", objectSpecifier, VQ_INERT_ACCESSOR(appleEventReplyObjSpecGetter),
       VQ_INERT_ACCESSOR(appleEventReplyObjSpecSetter), 0, 0},
      {kConsole, "ReplyDescList", &kAppleEventDescListClass,
       VQ_INERT_ACCESSOR(appleEventReplyDescListGetter), VQ_INERT_ACCESSOR(appleEventReplyObjSpecSetter), 0, 0},
      {kConsole, "ReplyRecord", &kAppleEventRecordClass, VQ_INERT_ACCESSOR(appleEventReplyRecordGetter),
       VQ_INERT_ACCESSOR(appleEventReplyObjSpecSetter), 0, 0},
      {kConsole, "Timeout", integer, VQ_INERT_ACCESSOR(intGetter), VQ_INERT_ACCESSOR(intSetter),
       int32_t(offsetof(AppleEventObject, timeout)), 0},
      {kConsole, "Ptr", integer, VQ_INERT_ACCESSOR(appleEventPtrGetter), nullptr, nullptr, 0, 0},
      {kConsole, "ReplyPtr", integer, VQ_INERT_ACCESSOR(appleEventPtrGetter), nullptr, nullptr, 1, 0},
  };
  // The instance must be as large as AppleEventObject, because the Timeout row reads and writes
  // inside it by offset.
  ClassDescription description = Describe("AppleEvent", int32_t(sizeof(AppleEventObject)));
  description.finalizer = VQ_FUNCTION_REF(appleEventDestructor);
  SetMemberTables(description, properties);
  // The methods arrive as a pointer and a count instead of an array, so they are set by hand; the
  // call fills methodCount through its argument and returns the table.
  description.methods = AppleEventMethods(&description.methodCount);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetAppleEventRecordDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  int32_t count = 0;
  const MethodDescriptor* all = AppleEventMethods(&count);
  // Must equal the shared table's row count less Send: 14 - 1 = 13. The copy below does not check
  // the bound, so a row added to AppleEventMethods needs this number raised too, or the copy runs
  // past the end; a row removed there would leave an empty descriptor at the tail.
  static MethodDescriptor methods[13];
  // Keeps the order of the shared table. Running the getter again writes the same rows into the
  // same slots.
  std::copy_if(all, all + count, methods,
               [](const MethodDescriptor& m) { return std::strcmp(m.name, "Send") != 0; });
  ClassDescription description = Describe("AppleEventRecord");
  // Unlike AppleEvent, the record class names an initializer; the finalizer is the one AppleEvent
  // uses.
  description.initializer = VQ_FUNCTION_REF(appleEventRecordConstructor);
  description.finalizer = VQ_FUNCTION_REF(appleEventDestructor);
  SetMemberTables(description, methods);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetAppleEventDescListDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = T(kTypeInteger);
  constexpr const TypeReference* text = T(kTypeString);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  constexpr const TypeReference* folderItem = &kFolderItemClass;
  constexpr const TypeReference* record = &kAppleEventRecordClass;
  constexpr const TypeReference* descList = &kAppleEventDescListClass;
  constexpr const TypeReference* objectSpecifier = &kAppleEventObjectSpecifierClass;
  static PropertyDescriptor properties[] = {
      {kConsole, "Count", integer, VQ_INERT_ACCESSOR(appleEventDescListCount), nullptr, nullptr, 0, 0},
  };
  // One record for each value type, since the type is part of the record and the append methods
  // cannot share one as the item readers do.
  static ParameterRecord integerValue[] = {{"Value", integer, 0, 0, 0, 0}};
  static ParameterRecord textValue[] = {{"Value", text, 0, 0, 0, 0}};
  static ParameterRecord folderItemValue[] = {{"Value", folderItem, 0, 0, 0, 0}};
  static ParameterRecord recordValue[] = {{"Value", record, 0, 0, 0, 0}};
  static ParameterRecord booleanValue[] = {{"b", boolean, 0, 0, 0, 0}};
  static ParameterRecord descListValue[] = {{"Value", descList, 0, 0, 0, 0}};
  static ParameterRecord objectSpecifierValue[] = {{"Value", objectSpecifier, 0, 0, 0, 0}};
  // Seven readers by index, then seven appenders by value. The rows carry a single function
  // reference, so no item can be assigned in place. AppendRecord, AppendDescList and
  // AppendObjectSpecifier lead to the same entry point and differ only in the parameter type they
  // declare.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("IntegerItem", integer, gAppleEventIndex, 1, VQ_FUNCTION_REF(appleEventDescListGetIntItem)),
      VQ_CONSOLE_METHOD("StringItem", text, gAppleEventIndex, 1, VQ_FUNCTION_REF(appleEventDescListGetStrItem)),
      VQ_CONSOLE_METHOD("FolderItemItem", folderItem, gAppleEventIndex, 1,
          VQ_FUNCTION_REF(appleEventDescListGetFolderItemItem)),
      VQ_CONSOLE_METHOD("RecordItem", record, gAppleEventIndex, 1, VQ_FUNCTION_REF(appleEventDescListGetRecordItem)),
      VQ_CONSOLE_METHOD("BooleanItem", boolean, gAppleEventIndex, 1, VQ_FUNCTION_REF(appleEventDescListGetBooleanItem)),
      VQ_CONSOLE_METHOD("DescListItem", descList, gAppleEventIndex, 1,
          VQ_FUNCTION_REF(appleEventDescListGetDescListItem)),
      VQ_CONSOLE_METHOD("ObjectSpecifierItem", objectSpecifier, gAppleEventIndex, 1,
                    VQ_FUNCTION_REF(appleEventDescListGetObjSpecItem)),
      VQ_CONSOLE_METHOD("AppendInteger", nullptr, integerValue, 1, VQ_FUNCTION_REF(appleEventDescListAppendInteger)),
      VQ_CONSOLE_METHOD("AppendString", nullptr, textValue, 1, VQ_FUNCTION_REF(appleEventDescListAppendString)),
      VQ_CONSOLE_METHOD("AppendFolderItem", nullptr, folderItemValue, 1,
                    VQ_FUNCTION_REF(appleEventDescListAppendFolderItem)),
      VQ_CONSOLE_METHOD("AppendRecord", nullptr, recordValue, 1, VQ_FUNCTION_REF(appleEventDescListAppendRecord)),
      VQ_CONSOLE_METHOD("AppendBoolean", nullptr, booleanValue, 1, VQ_FUNCTION_REF(appleEventDescListAppendBoolean)),
      VQ_CONSOLE_METHOD("AppendDescList", nullptr, descListValue, 1, VQ_FUNCTION_REF(appleEventDescListAppendRecord)),
      VQ_CONSOLE_METHOD("AppendObjectSpecifier", nullptr, objectSpecifierValue, 1,
                    VQ_FUNCTION_REF(appleEventDescListAppendRecord)),
  };
  ClassDescription description = Describe("AppleEventDescList");
  description.initializer = VQ_FUNCTION_REF(appleEventDescListConstructor);
  // Shared with AppleEventObjectSpecifier, and distinct from the finalizer of AppleEvent and
  // AppleEventRecord.
  description.finalizer = VQ_FUNCTION_REF(appleEventItemDestructor);
  SetMemberTables(description, properties, methods);
  return DefineBuiltinClass(definition, description);
}

// Has no members of its own: it serves as the type that ObjectSpecifierParam, ReplyObjectSpecifier
// and the list's object specifier methods pass around.
ObjectDefinition* GetAppleEventObjectSpecifierDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  ClassDescription description = Describe("AppleEventObjectSpecifier");
  description.finalizer = VQ_FUNCTION_REF(appleEventItemDestructor);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetAppleEventTemplateDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  // Assign-only methods: the reading slot holds an empty FunctionRef and only the second reference
  // is filled. The names match those of AppleEvent, but the entry points are the template's own.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("IntegerParam", T(kTypeInteger), gAppleEventKeyword, 1, FunctionRef(),
                    VQ_FUNCTION_REF(aeTemplateSetIntParam)),
      VQ_CONSOLE_METHOD("StringParam", T(kTypeString), gAppleEventKeyword, 1, FunctionRef(),
                    VQ_FUNCTION_REF(aeTemplateSetStringParam)),
      VQ_CONSOLE_METHOD("FolderItemParam", &kFolderItemClass, gAppleEventKeyword, 1, FunctionRef(),
                    VQ_FUNCTION_REF(aeTemplateSetFolderItemParam)),
  };
  ClassDescription description = Describe("AppleEventTemplate");
  description.finalizer = VQ_FUNCTION_REF(appleEventTemplateDestructor);
  SetMemberTables(description, methods);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetAppleEventTargetDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = T(kTypeString);
  // Each row has an empty setter pair, so a target's properties can be read but not assigned.
  static PropertyDescriptor properties[] = {
      {kConsole, "Remote", T(kTypeBoolean), VQ_INERT_ACCESSOR(aeTargetRemoteGetter), nullptr, nullptr, 0, 0},
      {kConsole, "Name", text, VQ_INERT_ACCESSOR(aeTargetNameGetter), nullptr, nullptr, 0, 0},
      {kConsole, "Zone", text, VQ_INERT_ACCESSOR(aeTargetZoneGetter), nullptr, nullptr, 0, 0},
      {kConsole, "Computer", text, VQ_INERT_ACCESSOR(aeTargetComputerGetter), nullptr, nullptr, 0, 0},
      {kConsole, "PortType", text, VQ_INERT_ACCESSOR(aeTargetPortTypeGetter), nullptr, nullptr, 0, 0},
  };
  ClassDescription description = Describe("AppleEventTarget");
  SetMemberTables(description, properties);
  return DefineBuiltinClass(definition, description);
}

void RegisterAppleEventClasses() {
  // Calling a getter is what builds its definition, so the classes are defined and registered one
  // by one in this order. A new class in this file needs its getter added to the list to be
  // registered here.
  for (ObjectDefinition* (*getter)() :
       {GetAppleEventDefinition, GetAppleEventRecordDefinition, GetAppleEventDescListDefinition,
        GetAppleEventObjectSpecifierDefinition, GetAppleEventTemplateDefinition, GetAppleEventTargetDefinition})
    RegisterIntrinsicClass(getter());
}
