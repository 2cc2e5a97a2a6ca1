/* The classes of other platforms called by name from compiled code: every
   entry of the event, resource-fork and automation classes answers its
   neutral value whatever it is given (rows of entry and answer), an
   AppleEvent keeps its Timeout, Send is False, the application's ResourceFork
   is new on each read and empty, the object-descriptor functions answer nil,
   automation calls raise OLEException (1, the message), an OLEContainer with a
   ProgramID creates nothing, and an OLEParameter tells whether its array or
   its value is to be passed. Win32InstallPlugins, kept for images built for
   another platform, is called with them. */
#include "vqruntime.h"

/* Declared by hand, so each prototype here has to match the runtime's own definition; the linker
   compares names, not parameter lists. */
extern int printf(const char* format, ...);
extern int Guard(void* method, void* argument);
extern struct Object* getAppObject(void);
extern int intGetter(struct Object* o, int offset);
extern void intSetter(struct Object* o, int offset, int value);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
extern struct Object* appResourceForkGetter(struct Object* app, int parameter);
/* The variadic tail carries one bound for each dimension: CreateArray(2, 4, 2, 3) in Automation
   asks for two dimensions of kind 4 with the bounds 2 and 3. */
extern void* CreateArray(int dimensions, int kind, ...);
extern void RuntimeUnlockArray(void* array);
extern struct Object* Int32ToVariant(int value);

/* The rows: each entry point with the answer it must give, called as compiled
   code calls members (object first) with arguments that would matter to a
   real implementation. */
#define ZERO_ENTRIES(X)                                                                                          \
  X(appleEventReplyStringGetter) X(appleEventReplyBooleanGetter) X(appleEventReplyIntegerGetter)                 \
  X(appleEventReply4CharCodeGetter) X(appleEventReplyFolderItemGetter) X(appleEventReplyObjSpecGetter)           \
  X(appleEventReplyDescListGetter) X(appleEventReplyRecordGetter) X(appleEventPtrGetter) X(appleEventGetIntParam) \
  X(appleEventGetBooleanParam) X(appleEventGetStringParam) X(appleEventGetMacTypeParam)                          \
  X(appleEventGetEnumeratedParam) X(appleEventGetFolderItemParam) X(appleEventGetDescListParam)                  \
  X(appleEventGetDescParam) X(appleEventGetRecordParam) X(appleEventSend) X(appleEventDescListCount)             \
  X(appleEventDescListGetIntItem) X(appleEventDescListGetStrItem) X(appleEventDescListGetFolderItemItem)         \
  X(appleEventDescListGetRecordItem) X(appleEventDescListGetBooleanItem) X(appleEventDescListGetDescListItem)    \
  X(appleEventDescListGetObjSpecItem) X(aeTargetRemoteGetter) X(aeTargetNameGetter) X(aeTargetZoneGetter)        \
  X(aeTargetComputerGetter) X(aeTargetPortTypeGetter) X(aeTargetNewAppleEvent) X(getNamedObjectDescriptor)       \
  X(getUniqueIDObjectDescriptor) X(getIndexedObjectDescriptor) X(getPropertyObjectDescriptor)                    \
  X(getOrdinalObjectDescriptor) X(getStringComparisonObjectDescriptor) X(getTestObjectDescriptor)                \
  X(getRangeObjectDescriptor) X(resourceForkTypeCount) X(resourceForkResourceType) X(resourceForkGetResource)    \
  X(resourceForkGetNamedResource) X(resourceForkResourceCount) X(resourceForkResourceID)                         \
  X(resourceForkResourceName) X(resourceForkGetPicture) X(resourceForkGetNamedPicture) X(resourceForkGetCicn)    \
  X(resourceForkGetIcl) X(resourceForkGetIcs) X(resourceForkGetCursor) X(resourceForkGetSound)                   \
  X(resourceForkGetHandle) X(resourceForkGetLocked) X(resourceForkGetProtected) X(resourceForkGetPreload)        \
  X(resourceForkGetPurgeable) X(resourceForkGetSysHeap) X(OLEObjectTypeName)
/* Kept apart from the rows above because the answer is a double. Common 64-bit calling conventions
   return a double in a floating-point register, so a row listed under the wrong macro would have
   an unrelated register compared with zero. */
#define REAL_ENTRIES(X) \
  X(appleEventReplySingleGetter) X(appleEventReplyDoubleGetter) X(appleEventGetSingleParam) X(appleEventGetDoubleParam)
/* These rows are called for their effect on the receiver and the program, not for an answer:
   whatever comes back is ignored, so a row here counts as called but can never count as not
   neutral. */
#define NOTHING_ENTRIES(X)                                                                                      \
  X(appleEventReplyStringSetter) X(appleEventReplyBooleanSetter) X(appleEventReplyIntegerSetter)                \
  X(appleEventReply4CharCodeSetter) X(appleEventReplySingleSetter) X(appleEventReplyDoubleSetter)               \
  X(appleEventReplyFolderItemSetter) X(appleEventReplyObjSpecSetter) X(appleEventSetIntParam)                   \
  X(appleEventSetSingleParam) X(appleEventSetDoubleParam) X(appleEventSetBooleanParam) X(appleEventSetStringParam) \
  X(appleEventSetMacTypeParam) X(appleEventSetEnumeratedParam) X(appleEventSetFolderItemParam)                  \
  X(appleEventSetDescParam) X(appleEventSetNullParam) X(appleEventLoadFromTemplate) X(appleEventDestructor)     \
  X(appleEventRecordConstructor) X(appleEventDescListConstructor) X(appleEventItemDestructor)                   \
  X(appleEventTemplateDestructor) X(appleEventDescListAppendInteger) X(appleEventDescListAppendString)          \
  X(appleEventDescListAppendFolderItem) X(appleEventDescListAppendRecord) X(appleEventDescListAppendBoolean)    \
  X(aeTemplateSetIntParam) X(aeTemplateSetStringParam) X(aeTemplateSetFolderItemParam) X(resourceForkClose)     \
  X(resourceForkAddResource) X(resourceForkRemoveResource) X(resourceForkAddPicture) X(resourceForkReleaseHandle) \
  X(resourceForkSetLocked) X(resourceForkSetProtected) X(resourceForkSetPreload) X(resourceForkSetPurgeable)    \
  X(resourceForkSetSysHeap) X(ResourceForkDestructor) X(OLEObjectConstructor) X(OLEObjectDestructor)            \
  X(OLEObjectProgramIDConstructor) X(OLEObjectNewInstanceConstructor) X(OLEContainerShowPropertyPages)          \
  X(OLEContainerShow) X(Win32InstallPlugins)

/* Gives each row the same four parameters, whatever the entry itself makes of them. The semicolon
   belongs to the macro because the lists separate their rows by spaces alone. Entries that answer
   an object or a string are read as an int too, where nil is 0. */
#define DECLARE_WORD(name) extern int name(struct Object*, stringStorage*, int, stringStorage*);
#define DECLARE_REAL(name) extern double name(struct Object*, stringStorage*, int, stringStorage*);
ZERO_ENTRIES(DECLARE_WORD)
NOTHING_ENTRIES(DECLARE_WORD)
REAL_ENTRIES(DECLARE_REAL)

extern struct Object* OLEObjectInvoke(struct Object* o, stringStorage* name);
extern void OLEContainerDestructor(struct Object* o);
extern int OLEContainerCreateObject(struct Object* o, int show);
extern struct Object* OLEContainerContentGetter(struct Object* o, int parameter);
extern void OLEParameterValueSetter(struct Object* o, struct Object* value);
extern void OLEParameterValueArraySetter(struct Object* o, void* array);

/* The header comes first so that the struct Object* in gCaught can be cast to this type. Number
   and message are read straight from memory, so order and types must follow the runtime's own
   layout. */
struct Exception {
  struct Object header;
  int errorNumber;
  /* May be nil; Automation then prints an empty text instead of reading through it. */
  stringStorage* message;
};

/* The first four are class names, resolved at run time by RuntimeLookupClass; a misspelt one would
   show up there and not when linking. */
VQ_STRING(kAppleEvent, "AppleEvent");
VQ_STRING(kOLEObject, "OLEObject");
VQ_STRING(kOLEContainer, "OLEContainer");
VQ_STRING(kOLEParameter, "OLEParameter");
/* Passed by EveryEntry as both string arguments of every row. It has the four characters of an
   AppleEvent keyword, so an entry that did look at its arguments would find a well-formed one. */
VQ_STRING(kKeyword, "----");
VQ_STRING(kType, "TEXT");
VQ_STRING(kProgramID, "Excel.Application");
VQ_STRING(kMethod, "Quit");

/* The last exception handed to KeepCaught, or nil while nothing has been raised. This variable
   owns one reference, which ImageMain drops at the end. */
static struct Object* gCaught;
/* Valid only within Automation, from its creation until it is released after the Invoke line; the
   pointer is not cleared then. */
static struct Object* gOLEObject;

/* Takes over the caller's reference to e without adding one, and lets go of the exception kept
   before. The first call passes nil to RuntimeUnlockObject, so that function has to accept nil. It
   is not static because it has to be found by name when linking. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* Counters of one EveryEntry pass, at file level so that Odd can add to them; each pass sets both
   back to 0. */
static int gCalls, gOdd;

/* Prints at once, so the names of failing entries stand above the summary line of their pass. */
static void Odd(const char* name) {
  printf("  not neutral: %s\n", name);
  ++gOdd;
}

/* Expands the three lists into direct calls on one receiver, which may be nil. A pass makes 62 + 4
   + 50 = 116 calls, and a row added to a list is declared, called and counted without any change
   here. */
static void EveryEntry(struct Object* receiver, const char* label) {
  gCalls = gOdd = 0;
  stringStorage* k = VQ_STR(kKeyword);
/* Expands to two statements without braces, so it works only where a list stands as a statement of
   its own, not as the body of an if. The # turns the row into the text that Odd prints. */
#define CALL_ZERO(name)                                      \
  ++gCalls;                                                  \
  if (name(receiver, k, 128, k) != 0) Odd(#name);
#define CALL_REAL(name)                                      \
  ++gCalls;                                                  \
  if (name(receiver, k, 128, k) != 0.0) Odd(#name);
#define CALL_NOTHING(name) \
  ++gCalls;                \
  name(receiver, k, 128, k);
  /* The rows that may write come last, after the answers were checked. Constructors and
     destructors of several classes are among them, all given the same receiver, and AppleEvents
     still releases that object afterwards, so they must leave it intact. */
  ZERO_ENTRIES(CALL_ZERO)
  REAL_ENTRIES(CALL_REAL)
  NOTHING_ENTRIES(CALL_NOTHING)
  printf("%s: %d entries called, %d not neutral\n", label, gCalls, gOdd);
}

/* Guard hands over a single pointer, so the method name is supplied here. The 0 is reached only if
   OLEObjectInvoke returns instead of raising. */
static int Invoke(void* o) {
  OLEObjectInvoke((struct Object*)o, VQ_STR(kMethod));
  return 0;
}

static void AppleEvents(void) {
  struct Object* event = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kAppleEvent)));
  /* The accessors find a property by its byte offset in the object: 24 is the Timeout, so the 30
     stored here has to be read back by intGetter below. */
  intSetter(event, 24, 30);
  /* The 7 has to vanish: the getter in the next statement answers 0 if the setter kept nothing. */
  appleEventReplyIntegerSetter(event, 0, 7, 0);
  printf("AppleEvent Timeout after 30: %d, ReplyInteger after 7: %d, Send: %d\n", intGetter(event, 24),
         appleEventReplyIntegerGetter(event, 0, 0, 0), appleEventSend(event, 0, 0, 0));
  EveryEntry(event, "With an object");
  /* The same rows again without an object: an entry that read a field of its receiver would fail
     here although it passed above. */
  EveryEntry(0, "With nil");
  printf("GetNamedObjectDescriptor: %s\n", getNamedObjectDescriptor(0, VQ_STR(kKeyword), 0, VQ_STR(kKeyword)) ? "object" : "nil");
  RuntimeUnlockObject(event);
}

static void ResourceForks(void) {
  struct Object* app = getAppObject();
  struct Object* a = appResourceForkGetter(app, 0);
  /* Both objects are held until the comparison is printed. Were a released first, b could be given
     the same memory and look like the same object. */
  struct Object* b = appResourceForkGetter(app, 0);
  printf("Application ResourceFork: %s, new on each read %d, TypeCount %d, GetResource %s\n",
         a ? VQ_TEXT(a->cls->name) : "nil", a != b, resourceForkTypeCount(a, 0, 0, 0),
         resourceForkGetResource(a, VQ_STR(kType), 128, 0) ? "text" : "empty");
  RuntimeUnlockObject(b);
  RuntimeUnlockObject(a);
}

static void Automation(void) {
  gOLEObject = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kOLEObject)));
  /* Called directly on the finished object, with the ProgramID as the first argument after it; the
     two zeros only fill the common four parameters. */
  OLEObjectProgramIDConstructor(gOLEObject, VQ_STR(kProgramID), 0, 0);
  /* gCaught is still nil if nothing was raised since the program began, so making the object is
     shown to be silent before Invoke is tried. */
  printf("OLEObject(\"Excel.Application\") made, raised: %s\n", gCaught ? "yes" : "nothing");
  int result = Guard(Invoke, gOLEObject);
  /* A borrowed pointer: gCaught keeps the exception alive until ImageMain ends. It is nil if
     nothing was raised, hence the tests in the next statement. */
  struct Exception* e = (struct Exception*)gCaught;
  printf("Invoke: result %d, %s %d \"%s\"\n", result, e ? VQ_TEXT(e->header.cls->name) : "nothing",
         e ? e->errorNumber : 0, e && e->message ? VQ_TEXT(e->message) : "");
  RuntimeUnlockObject(gOLEObject);

  struct Object* container = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kOLEContainer)));
  /* Offset 124 holds the container's ProgramID. It is set before Content is read and Create is
     called, so both answer for a container that has something to create. */
  stringSetter(container, 124, VQ_STR(kProgramID));
  struct Object* content = OLEContainerContentGetter(container, 0);
  printf("OLEContainer with a ProgramID: Create %d, Content %s\n", OLEContainerCreateObject(container, 1),
         content ? "object" : "nil");
  RuntimeUnlockObject(container);

  struct Object* parameter = RuntimeNewObject(RuntimeLookupClass(VQ_STR(kOLEParameter)));
  /* Stands for an array argument of two dimensions; only the fact that it is an array matters to
     the byte checked below. */
  void* grid = CreateArray(2, 4, 2, 3);
  struct Object* value = Int32ToVariant(5);
  OLEParameterValueArraySetter(parameter, grid);
  /* Byte 25 of the object says whether the array or the value is passed. It is copied now because
     the Value setter that follows changes it, and both states go into one line. */
  unsigned char afterArray = ((unsigned char*)parameter)[25];
  OLEParameterValueSetter(parameter, value);
  printf("OLEParameter array byte: after ValueArray(,) %d, after Value %d\n", afterArray,
         ((unsigned char*)parameter)[25]);
  RuntimeUnlockObject(value);
  RuntimeUnlockArray(grid);
  RuntimeUnlockObject(parameter);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  /* Has to come before ResourceForks, which asks getAppObject for the application whose
     ResourceFork it reads. */
  RuntimeRegisterAppObject(0);
  AppleEvents();
  ResourceForks();
  Automation();
  /* Releases the exception kept by the last KeepCaught call, or passes nil if there was none. */
  RuntimeUnlockObject(gCaught);
  return 0;
}
