// The inter-application event classes of another platform (AppleEvent,
// AppleEventRecord, AppleEventDescList, AppleEventObjectSpecifier,
// AppleEventTemplate, AppleEventTarget) and the eight global object-descriptor
// functions, registered with their whole vocabulary so that images naming them
// load and bind. Nothing is sent or received here: every entry point answers
// neutrally (0, 0.0, False, nil, empty), ignores assignments and raises
// nothing; only an AppleEvent's Timeout is kept.
#pragma once

#include "runtime/objects/InertEntries.h"
#include "runtime/objects/ObjectDefinition.h"

// Registers the six classes in the order above.
void RegisterAppleEventClasses();

// The entry points behind this class keep nothing but Timeout: the parameter setters are Nothing
// entries and the getters Zero or Real ones, so a parameter that was set reads back as 0, 0.0 or
// nil. The global newAppleEventObject answers nil as well.
ObjectDefinition* GetAppleEventDefinition();
// Records asked of an event, its reply or a list come from Zero entries, so the caller gets nil
// and not an empty record.
ObjectDefinition* GetAppleEventRecordDefinition();
// Appending and counting are not connected: after three appends appleEventDescListCount still
// answers 0, so a loop from the first item to the count does not run.
ObjectDefinition* GetAppleEventDescListDefinition();
ObjectDefinition* GetAppleEventObjectSpecifierDefinition();
// The template's setters drop their values and appleEventLoadFromTemplate does nothing, so no
// parameter passes from a template to an event.
ObjectDefinition* GetAppleEventTemplateDefinition();
// The globals getAppleEventTarget and newAppleEventTarget both answer nil, and
// aeTargetNewAppleEvent is a Zero entry, so a target does not yield an event either.
ObjectDefinition* GetAppleEventTargetDefinition();

// An AppleEvent: Timeout is the one field any member touches.
struct AppleEventObject {
  // Must stay the first member: a RuntimeObject pointer can be cast to AppleEventObject only while
  // the header lies at offset 0.
  RuntimeObject header;
  // Timeout has no getter or setter in the list below, because an inert setter would drop the
  // value and an inert getter would answer 0 whatever was assigned.
  int32_t timeout;
};

// Each pair gives an entry point's name and the kind of its answer: Zero for integers, Booleans,
// strings and objects, Real for floating-point results, Nothing for entries without a result. Real
// has to be separate because common calling conventions return floating-point values in another
// register than integers, so a Single getter marked Zero would leave its caller reading a stale
// value. Every line but the last needs its closing backslash, and a line comment inside the list
// would swallow the pairs after it, since lines are joined before comments are removed.
#define VQ_APPLE_EVENT_ENTRIES(X)                                                                                  \
  X(appleEventReplyStringGetter, Zero) X(appleEventReplyStringSetter, Nothing)                                     \
  X(appleEventReplyBooleanGetter, Zero) X(appleEventReplyBooleanSetter, Nothing)                                   \
  X(appleEventReplyIntegerGetter, Zero) X(appleEventReplyIntegerSetter, Nothing)                                   \
  X(appleEventReply4CharCodeGetter, Zero) X(appleEventReply4CharCodeSetter, Nothing)                               \
  X(appleEventReplySingleGetter, Real) X(appleEventReplySingleSetter, Nothing)                                     \
  X(appleEventReplyDoubleGetter, Real) X(appleEventReplyDoubleSetter, Nothing)                                     \
  X(appleEventReplyFolderItemGetter, Zero) X(appleEventReplyFolderItemSetter, Nothing)                             \
  X(appleEventReplyObjSpecGetter, Zero) X(appleEventReplyObjSpecSetter, Nothing)                                   \
  X(appleEventReplyDescListGetter, Zero) X(appleEventReplyRecordGetter, Zero) X(appleEventPtrGetter, Zero)         \
  X(appleEventGetIntParam, Zero) X(appleEventSetIntParam, Nothing)                                                 \
  X(appleEventGetSingleParam, Real) X(appleEventSetSingleParam, Nothing)                                           \
  X(appleEventGetDoubleParam, Real) X(appleEventSetDoubleParam, Nothing)                                           \
  X(appleEventGetBooleanParam, Zero) X(appleEventSetBooleanParam, Nothing)                                         \
  X(appleEventGetStringParam, Zero) X(appleEventSetStringParam, Nothing)                                           \
  X(appleEventGetMacTypeParam, Zero) X(appleEventSetMacTypeParam, Nothing)                                         \
  X(appleEventGetEnumeratedParam, Zero) X(appleEventSetEnumeratedParam, Nothing)                                   \
  X(appleEventGetFolderItemParam, Zero) X(appleEventSetFolderItemParam, Nothing)                                   \
  X(appleEventGetDescListParam, Zero) X(appleEventGetDescParam, Zero) X(appleEventGetRecordParam, Zero)            \
  X(appleEventSetDescParam, Nothing) X(appleEventSetNullParam, Nothing) X(appleEventSend, Zero)                    \
  X(appleEventLoadFromTemplate, Nothing) X(appleEventDestructor, Nothing) X(appleEventRecordConstructor, Nothing)  \
  X(appleEventDescListConstructor, Nothing) X(appleEventItemDestructor, Nothing)                                   \
  X(appleEventTemplateDestructor, Nothing)                                                                         \
  X(appleEventDescListCount, Zero) X(appleEventDescListGetIntItem, Zero) X(appleEventDescListGetStrItem, Zero)     \
  X(appleEventDescListGetFolderItemItem, Zero) X(appleEventDescListGetRecordItem, Zero)                            \
  X(appleEventDescListGetBooleanItem, Zero) X(appleEventDescListGetDescListItem, Zero)                             \
  X(appleEventDescListGetObjSpecItem, Zero) X(appleEventDescListAppendInteger, Nothing)                            \
  X(appleEventDescListAppendString, Nothing) X(appleEventDescListAppendFolderItem, Nothing)                        \
  X(appleEventDescListAppendRecord, Nothing) X(appleEventDescListAppendBoolean, Nothing)                           \
  X(aeTemplateSetIntParam, Nothing) X(aeTemplateSetStringParam, Nothing) X(aeTemplateSetFolderItemParam, Nothing)  \
  X(aeTargetRemoteGetter, Zero) X(aeTargetNameGetter, Zero) X(aeTargetZoneGetter, Zero)                            \
  X(aeTargetComputerGetter, Zero) X(aeTargetPortTypeGetter, Zero) X(aeTargetNewAppleEvent, Zero)                   \
  X(getNamedObjectDescriptor, Zero) X(getUniqueIDObjectDescriptor, Zero) X(getIndexedObjectDescriptor, Zero)       \
  X(getPropertyObjectDescriptor, Zero) X(getOrdinalObjectDescriptor, Zero)                                         \
  X(getStringComparisonObjectDescriptor, Zero) X(getTestObjectDescriptor, Zero) X(getRangeObjectDescriptor, Zero)

// Applies the declaring macro to each pair, so that X(appleEventSend, Zero) becomes
// VQ_DECLARE_INERT_ENTRY(appleEventSend, Zero). A pair added to the list is declared here without
// another edit, and the same list can be expanded again with a different macro. No semicolons
// stand between the pairs, so the macro has to end its own declaration.
VQ_APPLE_EVENT_ENTRIES(VQ_DECLARE_INERT_ENTRY)
