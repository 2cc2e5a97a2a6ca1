// The records of the 262 built-in global functions, in table order, written as
// constant rows so that the table is initialised data rather than code run at
// start-up; building it copies the rows and binds their codes. Each
// function's code is what the table of named entry points binds to its entry
// name: the function itself once its subsystem is part of the program, its
// placeholder until then. Class types are the registered built-in classes, or
// stand-ins carrying the class name while a class's subsystem is absent.
#include <cstring>
#include <initializer_list>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/globals/IntrinsicFunctions.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/RuntimeDebug.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// No bits at all, so this value cannot be tested for with a mask: a row marked with it is told
// apart by the absence of the console bits.
constexpr uint32_t kDesktop = 0;
constexpr uint32_t kConsole = kDescriptorConsole;
// Carries the plain console bit as well, so a test for kDescriptorConsole accepts these rows too.
constexpr uint32_t kConsoleOnly = kDescriptorConsole | kDescriptorConsoleOnly;
constexpr uint32_t kOldName = kDescriptorOldName;

// Being constexpr, it lets the addresses of the built-in types stand in rows that are fixed at
// compile time.
constexpr const TypeReference* T(BuiltinTypeIndex index) { return BuiltinType(index); }

// The helpers fill ParameterRecord by position: name, type, by-reference mark, optional mark,
// default value, parameter-array mark. A change in the order of its fields must be carried through
// all four helpers.
constexpr ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }
constexpr ParameterRecord ByRef(const char* name, const TypeReference* type) { return {name, type, 1, 0, 0, 0}; }
// The default is kept as a raw intptr_t, 0 unless given. A default that is an object cannot be
// written in a constant row; SetDelimiterDefaults stores such pointers afterwards.
constexpr ParameterRecord Optional(const char* name, const TypeReference* type, intptr_t value = 0) {
  return {name, type, 0, 1, value, 0};
}
constexpr ParameterRecord ParamArray(const char* name, const TypeReference* type) {
  return {name, type, 0, 0, 0, 1};
}

// Answers nil when no entry has that name. The record is added all the same, with its name, types
// and parameters but no code.
void* CodeOf(const char* entryName) {
  RelocEntry* entry = FindRelocEntryNamed(entryName);
  return entry ? entry->code : nullptr;
}

// The classes that appear as types.
struct ClassTypes {
  // Members are initialised in the order of their declaration, so the lookups run in that order
  // when BuildIntrinsicFunctionTable creates its one object of this type. A class used by a row
  // needs a member here and a matching slot in namespace cls.
  const TypeReference* appleEvent = ClassTypeNamed("AppleEvent");
  const TypeReference* appleEventTarget = ClassTypeNamed("AppleEventTarget");
  const TypeReference* application = ClassTypeNamed("Application");
  const TypeReference* consoleApplication = ClassTypeNamed("ConsoleApplication");
  const TypeReference* database = ClassTypeNamed("Database");
  const TypeReference* date = ClassTypeNamed("Date");
  const TypeReference* encodings = ClassTypeNamed("_Encodings");
  const TypeReference* endOfLine = ClassTypeNamed("EndOfLine");
  const TypeReference* folderItem = ClassTypeNamed("FolderItem");
  const TypeReference* graphics = ClassTypeNamed("Graphics");
  const TypeReference* keyboard = ClassTypeNamed("_Keyboard");
  const TypeReference* memoryBlock = ClassTypeNamed("MemoryBlock");
  const TypeReference* mouseCursor = ClassTypeNamed("MouseCursor");
  const TypeReference* movie = ClassTypeNamed("Movie");
  // This type and the runtime's come straight from their definitions instead of a lookup by name.
  const TypeReference* object = GetObjectDefinition();
  const TypeReference* objectSpecifier = ClassTypeNamed("AppleEventObjectSpecifier");
  const TypeReference* picture = ClassTypeNamed("Picture");
  const TypeReference* printerSetup = ClassTypeNamed("PrinterSetup");
  const TypeReference* registryItem = ClassTypeNamed("RegistryItem");
  const TypeReference* runtime = GetRuntimeDefinition();
  const TypeReference* runtimeException = ClassTypeNamed("RuntimeException");
  const TypeReference* screen = ClassTypeNamed("Screen");
  const TypeReference* specialFolder = ClassTypeNamed("SpecialFolder");
  const TypeReference* standardInputStream = ClassTypeNamed("StandardInputStream");
  const TypeReference* standardOutputStream = ClassTypeNamed("StandardOutputStream");
  const TypeReference* system = ClassTypeNamed("_SystemClass");
  const TypeReference* textConverter = ClassTypeNamed("TextConverter");
  const TypeReference* textEncoding = ClassTypeNamed("TextEncoding");
  const TypeReference* variant = ClassTypeNamed("Variant");
  const TypeReference* window = ClassTypeNamed("Window");
};

// A class type in a constant row: the member of ClassTypes that holds it, read
// when the row is added (the classes are still looked up once each, in the
// order above).
constexpr int32_t kClassSlotKind = -1;
// Deriving from TypeReference lets the address of a slot stand wherever a row expects a type. The
// kind is the mark by which Resolve knows that the object is really a ClassSlot and may be cast
// down, so no real type may use kClassSlotKind.
struct ClassSlot : TypeReference {
  const TypeReference* ClassTypes::*member;
};
// The inner braces initialise the base, whose first field is the kind; its other fields, if it has
// others, are zero. A slot is therefore no usable type until it has been resolved.
constexpr ClassSlot Slot(const TypeReference* ClassTypes::*member) { return {{kClassSlotKind}, member}; }
namespace cls {
// The slots live at namespace scope because constant rows hold their addresses, which must be
// those of objects with static storage.
constexpr ClassSlot appleEvent = Slot(&ClassTypes::appleEvent);
constexpr ClassSlot appleEventTarget = Slot(&ClassTypes::appleEventTarget);
constexpr ClassSlot application = Slot(&ClassTypes::application);
constexpr ClassSlot consoleApplication = Slot(&ClassTypes::consoleApplication);
constexpr ClassSlot database = Slot(&ClassTypes::database);
constexpr ClassSlot date = Slot(&ClassTypes::date);
constexpr ClassSlot encodings = Slot(&ClassTypes::encodings);
constexpr ClassSlot endOfLine = Slot(&ClassTypes::endOfLine);
constexpr ClassSlot folderItem = Slot(&ClassTypes::folderItem);
constexpr ClassSlot graphics = Slot(&ClassTypes::graphics);
constexpr ClassSlot keyboard = Slot(&ClassTypes::keyboard);
constexpr ClassSlot memoryBlock = Slot(&ClassTypes::memoryBlock);
constexpr ClassSlot mouseCursor = Slot(&ClassTypes::mouseCursor);
constexpr ClassSlot movie = Slot(&ClassTypes::movie);
constexpr ClassSlot object = Slot(&ClassTypes::object);
constexpr ClassSlot objectSpecifier = Slot(&ClassTypes::objectSpecifier);
constexpr ClassSlot picture = Slot(&ClassTypes::picture);
constexpr ClassSlot printerSetup = Slot(&ClassTypes::printerSetup);
constexpr ClassSlot registryItem = Slot(&ClassTypes::registryItem);
constexpr ClassSlot runtime = Slot(&ClassTypes::runtime);
constexpr ClassSlot runtimeException = Slot(&ClassTypes::runtimeException);
constexpr ClassSlot screen = Slot(&ClassTypes::screen);
constexpr ClassSlot specialFolder = Slot(&ClassTypes::specialFolder);
constexpr ClassSlot standardInputStream = Slot(&ClassTypes::standardInputStream);
constexpr ClassSlot standardOutputStream = Slot(&ClassTypes::standardOutputStream);
constexpr ClassSlot system = Slot(&ClassTypes::system);
constexpr ClassSlot textConverter = Slot(&ClassTypes::textConverter);
constexpr ClassSlot textEncoding = Slot(&ClassTypes::textEncoding);
constexpr ClassSlot variant = Slot(&ClassTypes::variant);
constexpr ClassSlot window = Slot(&ClassTypes::window);
}  // namespace cls

// One function as constant data; the parameters end at the first without a name.
constexpr int32_t kMostParameters = 4;
// Parameters left out of a row are zeroed, so their nil names mark the end of the list. A fifth
// parameter does not compile; kMostParameters has to grow first. A row that gives no flags gets
// kConsole, as the one for App does.
struct FunctionRow {
  const char* name;
  const TypeReference* result;
  ParameterRecord parameters[kMostParameters];
  const char* entryName;
  uint32_t flags = kConsole;
};

// Appends records to an array owned by the caller, turning class slots into the real types on the
// way. It keeps only a reference to the ClassTypes object, which must outlive the builder; the
// finished records hold copies of its pointers and do not need it.
class TableBuilder {
 public:
  TableBuilder(FunctionRecord* records, const ClassTypes& classes) : mRecords(records), mClasses(classes) {}

  // The list's backing array lasts only until the end of the calling statement, which is enough
  // because the private Add copies the parameters before it returns.
  FunctionRecord* Add(const char* name, const TypeReference* result, std::initializer_list<ParameterRecord> parameters,
                      const char* entryName, uint32_t flags = kConsole) {
    return Add(name, result, parameters.begin(), int32_t(parameters.size()), entryName, flags);
  }

  // Takes the number of rows from the array's type, so a row can be added to a table without
  // keeping a count in step.
  template <int32_t N>
  void AddRows(const FunctionRow (&rows)[N]) {
    AddRows(rows, N);
  }

  // A record whose entry name has no code of its own: compiled code reaches the
  // function through its static entry, or nothing provides it.
  FunctionRecord* AddWithoutCode(const char* name, std::initializer_list<ParameterRecord> parameters,
                                 const char* entryName, uint32_t flags) {
    // The result type is nil, and the final false leaves the code nil without a lookup. The entry
    // name is still recorded, so Find can locate such a record like the others.
    return Add(name, nullptr, parameters.begin(), int32_t(parameters.size()), entryName, flags, false);
  }

  // The method-call form of a function, on its first argument.
  __attribute__((noinline)) void AddExtendsForm(const FunctionRecord* plain) {
    // Find answers nil for an unknown entry name after reporting it. Skipping the form here leaves
    // the table one record short, which the count check at the end of the build then reports as
    // well.
    if (!plain) return;
    // The copy is shallow: both forms point at the same parameter array. A default stored later
    // through one record is therefore seen through the other, which SetDelimiterDefaults relies
    // on.
    FunctionRecord record = *plain;
    record.extendsMode = kExtendsFirst;
    Append(record);
  }

  // The first record with that entry name; nil when there is none. The first
  // bytes are compared before calling strcmp: most names differ there.
  __attribute__((noinline)) FunctionRecord* Find(const char* entryName) {
    // The search runs from the front, so where records share an entry name the oldest wins. The
    // method-call forms repeat the entry names of the plain ones but are appended after them, and
    // so the plain record is the one found.
    for (int32_t i = 0; i < mCount; ++i) {
      const char* name = mRecords[i].function.entryName;
      // The first byte is read without a test for nil, so every record must have an entry name,
      // including those added without code.
      if (name[0] == entryName[0] && std::strcmp(name, entryName) == 0) return &mRecords[i];
    }
    ReportFailedAssertion("IntrinsicFunctionTable", __LINE__, "entry name in the table");
    // Callers have to test for this nil.
    return nullptr;
  }

  int32_t Count() const { return mCount; }

 private:
  // Out of line like the steps below: the table is built once, and every
  // inlined copy would be more code to load and translate at start-up. Without
  // withCode the record's code is left nil rather than looked up.
  __attribute__((noinline)) FunctionRecord* Add(const char* name, const TypeReference* result,
                                                const ParameterRecord* parameters, int32_t count,
                                                const char* entryName, uint32_t flags, bool withCode = true) {
    // A function without parameters keeps a nil array and a count of 0. AddWithoutCode with an
    // empty list comes this way too, and its pointer is then not read.
    ParameterRecord* array = nullptr;
    if (count > 0) {
      // The array belongs to the record for the life of the program: the table is static, and a
      // method-call form may point at the same array, so it must not be deleted with one record.
      array = new ParameterRecord[count];
      for (int32_t i = 0; i < count; ++i) {
        array[i] = parameters[i];
        // The whole parameter is copied first and its type then replaced, so that no slot address
        // reaches the table. Code that reads the table could not tell a slot from a real type.
        array[i].parameterType = Resolve(parameters[i].parameterType);
      }
    }
    FunctionRecord record = {};
    record.name = name;
    // A nil result, the mark of a function that returns nothing, passes through Resolve unchanged.
    record.returnType = Resolve(result);
    record.parameters = array;
    record.parameterCount = count;
    // The code is bound now, while the table is built, and the entry name is kept beside it, since
    // Find and the method-call forms work from that name.
    record.function = {withCode ? CodeOf(entryName) : nullptr, entryName, 0, {0, 0, 0, 0}};
    record.extendsMode = kExtendsNone;
    record.flags = flags;
    // The pointer handed back leads to the stored record rather than the local one, so a caller
    // can still change it, as AddExtendsForms does with extendsMode.
    return Append(record);
  }

  // Out of line, so that the rows of every size share one loop.
  __attribute__((noinline)) void AddRows(const FunctionRow* rows, int32_t rowCount) {
    for (int32_t r = 0; r < rowCount; ++r) {
      const FunctionRow& row = rows[r];
      // Counts up to the first nil name. The row for Split names two parameters and gives 2;
      // GetRangeObjectDescriptor fills all four places, has no nil name to stop at, and ends at
      // the bound of 4.
      int32_t count = 0;
      while (count < kMostParameters && row.parameters[count].name) ++count;
      Add(row.name, row.result, row.parameters, count, row.entryName, row.flags);
    }
  }

  // Built-in types and nil come back as they are. For a slot, the stored member pointer picks the
  // field: &cls::picture carries &ClassTypes::picture and yields mClasses.picture. The kind must
  // be tested before the cast, as only a ClassSlot has that member.
  const TypeReference* Resolve(const TypeReference* type) const {
    if (!type || type->kind != kClassSlotKind) return type;
    return mClasses.*(static_cast<const ClassSlot*>(type)->member);
  }

  // Puts the record in the next free place and answers its address, which is never nil.
  __attribute__((noinline)) FunctionRecord* Append(const FunctionRecord& record) {
    if (mCount >= kIntrinsicFunctionCount) {
      ReportFailedAssertion("IntrinsicFunctionTable", __LINE__, "count < kIntrinsicFunctionCount");
      // A record beyond the limit goes into this spare one, so that a caller writing through the
      // result, as AddExtendsForms does, still has a place to write. Each further one overwrites
      // the last. The count stays at the limit, so this report, and not the final count check,
      // tells of the excess.
      static FunctionRecord overflow;
      return &(overflow = record);
    }
    mRecords[mCount] = record;
    return &mRecords[mCount++];
  }

  FunctionRecord* mRecords;
  const ClassTypes& mClasses;
  // Both the number of records added and the index of the next free one.
  int32_t mCount = 0;
};

// For runs of functions alike in result, parameters and flags, where only the two names differ;
// the loop that adds them supplies the rest.
struct NameAndEntry {
  const char* name;
  const char* entryName;
};

// For overloads of one function that differ only in the type of their parameter, each with an
// entry of its own.
struct TypedEntry {
  const TypeReference* type;
  const char* entryName;
};

void AddDesktopAndDebugFunctions(TableBuilder& b) {
  // The conversion from a slot to its base is done at compile time. The pointer still leads to the
  // slot, and Add resolves it.
  constexpr const TypeReference* specifier = &cls::objectSpecifier;
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  constexpr const TypeReference* f8 = T(kTypeDouble);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  constexpr const TypeReference* color = T(kTypeColor);

  // The order of the rows is the order of the records, so a row put in the middle moves every
  // later function to a higher index. Both forms of MsgBox share a name but not an entry name,
  // which keeps them apart for Find.
  static constexpr FunctionRow desktopRows[] = {
      {"OpenURLMovie", &cls::movie, {P("url", s)}, "openURLMovie", kDesktop},
      {"Speak", nullptr, {P("phrase", &cls::variant), Optional("interrupt", boolean)}, "RuntimeSpeak", kDesktop},
      {"Window", &cls::window, {P("index", i4)}, "getWindow", kDesktop},
      {"WatchCursor", &cls::mouseCursor, {}, "getWatchCursor", kDesktop},
      {"IBeamCursor", &cls::mouseCursor, {}, "getIBeamCursor", kDesktop},
      {"ArrowCursor", &cls::mouseCursor, {}, "getArrowCursor", kDesktop},
      {"App", &cls::application, {}, "getAppObject"},
      {"Screen", &cls::screen, {P("index", i4)}, "getScreen", kDesktop},
      {"_GetImplicitWindow", &cls::window, {P("Str", s)}, "RuntimeGetImplicitWindow", kDesktop},
      {"OpenPrinter", &cls::graphics, {Optional("printerSetup", &cls::printerSetup)}, "RuntimeOpenPrinter", kDesktop},
      {"OpenPrinterDialog", &cls::graphics,
       {Optional("printerSetup", &cls::printerSetup), Optional("window", &cls::window)}, "RuntimeOpenPrinterDialog",
       kDesktop},
      {"ScreenCount", i4, {}, "getScreenCount", kDesktop},
      {"GetNamedObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Name", s)},
       "getNamedObjectDescriptor", kDesktop},
      {"GetUniqueIDObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Name", s)},
       "getUniqueIDObjectDescriptor", kDesktop},
      {"GetIndexedObjectDescriptor", specifier, {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Index", i4)},
       "getIndexedObjectDescriptor", kDesktop},
      {"GetPropertyObjectDescriptor", specifier, {P("ObjectSpecifier", specifier), P("Name", s)},
       "getPropertyObjectDescriptor", kDesktop},
      {"GetOrdinalObjectDescriptor", specifier,
       {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("OrdinalKey", s)}, "getOrdinalObjectDescriptor",
       kDesktop},
      {"GetStringComparisonObjectDescriptor", specifier,
       {P("comparisonKey", s), P("comparisonForm", s), P("field", s), P("value", s)},
       "getStringComparisonObjectDescriptor", kDesktop},
      {"GetTestObjectDescriptor", specifier,
       {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("Comparison", specifier)}, "getTestObjectDescriptor",
       kDesktop},
      {"GetRangeObjectDescriptor", specifier,
       {P("DesiredClass", s), P("ObjectSpecifier", specifier), P("RangeStart", specifier), P("RangeEnd", specifier)},
       "getRangeObjectDescriptor", kDesktop},
      {"SelectColor", boolean, {ByRef("value", color), P("prompt", s)}, "selectColor", kDesktop},
      {"ExportPicture", boolean, {P("picture", &cls::picture)}, "exportPicture", kDesktop},
      {"Font", s, {P("index", i4)}, "getFontName", kDesktop},
      {"FontCount", i4, {}, "getFontCount", kDesktop},
      {"NewPicture", &cls::picture, {P("width", i4), P("height", i4), P("depth", i4)}, "newPicture", kDesktop},
      {"NewAppleEvent", &cls::appleEvent, {P("eventClass", s), P("eventID", s), P("target", s)}, "newAppleEventObject"},
      {"GetAppleEventTarget", &cls::appleEventTarget, {P("name", s)}, "getAppleEventTarget"},
      {"NewAppleEventTarget", &cls::appleEventTarget, {P("name", s)}, "newAppleEventTarget"},
      {"_RemoteDebuggerStartup", nullptr, {}, "RemoteDebuggerStartup"},
      {"MsgBox", nullptr, {P("message", s)}, "RuntimeMsgBox", kDesktop},
      {"MsgBox", i4, {P("message", s), Optional("buttons", i4), Optional("title", s)}, "VB_RuntimeMsgBox", kDesktop},
      {"Quit", nullptr, {Optional("status", i4)}, "VQ_ApplicationQuit"},
      {"Break", nullptr, {}, "RuntimeDebuggerBreak"},
      {"Rnd", f8, {}, "rnd"},
      {"Ticks", i4, {}, "RuntimeTicks"},
      {"Microseconds", f8, {}, "RuntimeMicroseconds"},
      {"Beep", nullptr, {}, "RuntimeBeep", kDesktop},
  };
  // These are the first records of the table, 37 of them, at indexes 0 to 36.
  b.AddRows(desktopRows);
}

// Adds 51 records in eight or fewer at a time where only names differ, and in rows otherwise. The
// loops and row tables alternate to keep the table order, so similar groups cannot be merged
// without moving records.
void AddFolderAndColourFunctions(TableBuilder& b) {
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  constexpr const TypeReference* color = T(kTypeColor);
  constexpr const TypeReference* f8 = T(kTypeDouble);

  static constexpr NameAndEntry oldFolders[] = {{"AppleMenuFolder", "getAppleMenuFolder"},
                                     {"ControlPanelsFolder", "getControlPanelsFolder"},
                                     {"ExtensionsFolder", "getExtensionsFolder"}};
  // The flags are combined here because the default of kConsole would lack the old-name mark.
  for (const NameAndEntry& f : oldFolders) b.Add(f.name, &cls::folderItem, {}, f.entryName, kConsole | kOldName);
  static constexpr FunctionRow folderRows[] = {
      {"DesktopFolder", &cls::folderItem, {}, "getDesktopFolder"},
      {"PreferencesFolder", &cls::folderItem, {}, "getPreferencesFolder"},
      {"Runtime", &cls::runtime, {}, "RuntimeDebugInstance"},
  };
  b.AddRows(folderRows);
  // The entry names are spelled out since they do not follow from the function names:
  // TemporaryFolder is bound to getTemporaryItemsFolder.
  static constexpr NameAndEntry folders[] = {{"StartupItemsFolder", "getStartupItemsFolder"},
                                  {"ShutdownItemsFolder", "getShutdownItemsFolder"},
                                  {"ApplicationSupportFolder", "getApplicationSupportFolder"},
                                  {"FontsFolder", "getFontsFolder"},
                                  {"TrashFolder", "getTrashFolder"},
                                  {"SystemFolder", "getSystemFolder"},
                                  {"TemporaryFolder", "getTemporaryItemsFolder"},
                                  {"DocumentsFolder", "GetDocumentsFolder"}};
  // With no flags given, Add supplies kConsole.
  for (const NameAndEntry& f : folders) b.Add(f.name, &cls::folderItem, {}, f.entryName);

  static constexpr FunctionRow userRows[] = {
      {"ShowURL", nullptr, {P("url", s)}, "GlobalShowURL", kDesktop},
      {"UserCancelled", boolean, {}, "getUserCancelled"},
  };
  b.AddRows(userRows);
  static constexpr NameAndEntry colours[] = {
      {"FrameColor", "getFrameColor"},         {"FillColor", "getFillColor"},
      {"TextColor", "getTextColor"},           {"LightTingeColor", "getLightTingeColor"},
      {"DarkTingeColor", "getDarkTingeColor"}, {"LightBevelColor", "getLightBevelColor"},
      {"DarkBevelColor", "getDarkBevelColor"}, {"DisabledTextColor", "GetDisabledTextColor"}};
  // The flags must be given, since Add would otherwise mark these as console functions.
  for (const NameAndEntry& f : colours) b.Add(f.name, color, {}, f.entryName, kDesktop);

  // IsCMMClick and IsContextualClick share one entry name and so one code. The first has kOldName
  // alone, without the console bit, unlike the old folder functions above. A search by that entry
  // name finds IsCMMClick, the earlier of the two.
  static constexpr FunctionRow serviceRows[] = {
      {"WindowCount", i4, {}, "getWindowCount", kDesktop},
      {"VolumeCount", i4, {}, "getVolumeCount"},
      {"IsCMMClick", boolean, {}, "IsCMMClick", kOldName},
      {"IsContextualClick", boolean, {}, "IsCMMClick", kDesktop},
      {"HighlightColor", color, {}, "getHilightColor", kDesktop},
      {"Keyboard", &cls::keyboard, {}, "getKeyboardObject"},
      {"System", &cls::system, {}, "getSystemObject"},
      {"ClearFocus", nullptr, {}, "clearFocus", kDesktop},
      {"EnableMenuItems", nullptr, {}, "enableMenuItems", kDesktop},
      {"DebugDumpObjects", nullptr, {P("Str", s)}, "debugDumpObjects"},
      {"GetTemporaryFolderItem", &cls::folderItem, {}, "getTemporaryFolderItem"},
      {"Encodings", &cls::encodings, {}, "GetEncodingsObject"},
      {"_ScriptExecute", nullptr, {P("script", s)}, "RuntimeScriptExecute"},
      {"_AddStringScriptParam", nullptr, {P("value", s)}, "RuntimeAddStringScriptParam"},
      {"_AddIntegerScriptParam", nullptr, {P("value", i4)}, "RuntimeAddIntegerScriptParam"},
      {"_CompleteParamScriptExecute", nullptr, {P("script", s)}, "RuntimeCompleteParamScriptExecute"},
      {"ReplaceLineEndings", s, {P("source", s), P("lineEnding", s)}, "RuntimeReplaceLineEndings"},
      {"EndOfLine", &cls::endOfLine, {}, "RuntimeGetEndOfLineObject"},
      {"SpecialFolder", &cls::specialFolder, {}, "systemGetSpecialFoldersClass"},
      {"GetFolderItem", &cls::folderItem, {P("path", s), Optional("pathMode", i4)}, "RuntimeGetFolderItem"},
      {"GetTrueFolderItem", &cls::folderItem, {P("path", s), Optional("pathMode", i4)}, "RuntimeGetTrueFolderItem"},
      {"GetOpenFolderItem", &cls::folderItem, {P("filter", s)}, "RuntimeGetOpenFolderItem", kDesktop},
      {"GetSaveFolderItem", &cls::folderItem, {P("filter", s), P("defaultName", s)},
       "RuntimeGetSaveFolderItem", kDesktop},
      {"SelectFolder", &cls::folderItem, {}, "RuntimeSelectFolder", kDesktop},
      {"RGB", color, {P("red", i4), P("green", i4), P("blue", i4)}, "RuntimeRGB"},
      {"HSV", color, {P("hue", f8), P("saturation", f8), P("value", f8)}, "RuntimeHSV"},
      {"CMY", color, {P("cyan", f8), P("magenta", f8), P("yellow", f8)}, "RuntimeCMY"},
  };
  b.AddRows(serviceRows);
}

// The string and number functions.
void AddStringAndNumberFunctions(TableBuilder& b) {
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  constexpr const TypeReference* f8 = T(kTypeDouble);
  constexpr const TypeReference* boolean = T(kTypeBoolean);
  // The digit counts bytes, as in i4 and f8: this is the 64-bit unsigned type. The one-byte type
  // is written out as T(kTypeUInt8) below.
  constexpr const TypeReference* u8 = T(kTypeUInt64);

  // Here the name ending in B is bound to the plain entry and the name without it to the DBCS one:
  // LeftB to StringLeft, Left to StringDBCSLeft. The replace and field functions further down keep
  // the B in the entry name instead, so an entry cannot be derived from a function's name by one
  // rule.
  static constexpr FunctionRow basicRows[] = {
      {"LeftB", s, {P("source", s), P("count", i4)}, "StringLeft"},
      {"Left", s, {P("source", s), P("count", i4)}, "StringDBCSLeft"},
      {"RightB", s, {P("source", s), P("count", i4)}, "StringRight"},
      {"Right", s, {P("source", s), P("count", i4)}, "StringDBCSRight"},
      {"LenB", i4, {P("source", s)}, "StringLen"},
      {"Len", i4, {P("source", s)}, "StringDBCSLen"},
      {"AscB", i4, {P("source", s)}, "StringAsc"},
      {"Asc", i4, {P("source", s)}, "StringDBCSAsc"},
      {"ChrB", s, {P("value", i4)}, "StringChr"},
      {"Chr", s, {P("value", i4)}, "StringDBCSChr"},
      {"Val", f8, {P("source", s)}, "StringVal"},
  };
  b.AddRows(basicRows);
  // Max and Min name two required values before the parameter array, so their records have a
  // parameter count of 3, and the array mark is on the last.
  static constexpr FunctionRow mathRows[] = {
      {"ACos", f8, {P("value", f8)}, "RuntimeACos"},
      {"ASin", f8, {P("value", f8)}, "RuntimeASin"},
      {"ATan", f8, {P("value", f8)}, "RuntimeATan"},
      {"ATan2", f8, {P("y", f8), P("x", f8)}, "RuntimeATan2"},
      {"Cos", f8, {P("value", f8)}, "RuntimeCos"},
      {"Exp", f8, {P("value", f8)}, "RuntimeExp"},
      {"Log", f8, {P("value", f8)}, "RuntimeLog"},
      {"Sin", f8, {P("value", f8)}, "RuntimeSin"},
      {"Pow", f8, {P("base", f8), P("exponent", f8)}, "RuntimePow"},
      {"Sqrt", f8, {P("value", f8)}, "RuntimeSqrt"},
      {"Tan", f8, {P("value", f8)}, "RuntimeTan"},
      {"Ceil", f8, {P("value", f8)}, "RuntimeCeil"},
      {"Floor", f8, {P("value", f8)}, "RuntimeFloor"},
      {"Round", f8, {P("value", f8)}, "RuntimeRound"},
      {"Abs", f8, {P("value", f8)}, "RuntimeAbs"},
      {"Sign", i4, {P("value", f8)}, "RuntimeSign"},
      {"Max", f8, {P("value1", f8), P("value2", f8), ParamArray("moreValues", f8)}, "RuntimeMax"},
      {"Min", f8, {P("value1", f8), P("value2", f8), ParamArray("moreValues", f8)}, "RuntimeMin"},
  };
  b.AddRows(mathRows);
  // Hex, Oct and Bin, by parameter type.
  static constexpr const TypeReference* radixTypes[] = {
      T(kTypeInt8), T(kTypeInt16), i4, T(kTypeInt64), T(kTypeUInt8), T(kTypeUInt16), T(kTypeUInt32), u8, T(kTypeSingle),
      f8, &cls::variant};
  // Each column belongs to the type at the same index in radixTypes, and each line to the name in
  // radixNames, so the three tables must change together. Column 2 is the plain Integer, whose
  // entries have no type suffix.
  static constexpr const char* radixEntries[3][11] = {
      {"RuntimeHexInt8", "RuntimeHexInt16", "RuntimeHex", "RuntimeHexInt64", "RuntimeHexUInt8", "RuntimeHexUInt16",
       "RuntimeHexUInt32", "RuntimeHexUInt64", "RuntimeHexSingle", "RuntimeHexDouble", "RuntimeHexVariant"},
      {"RuntimeOctInt8", "RuntimeOctInt16", "RuntimeOct", "RuntimeOctInt64", "RuntimeOctUInt8", "RuntimeOctUInt16",
       "RuntimeOctUInt32", "RuntimeOctUInt64", "RuntimeOctSingle", "RuntimeOctDouble", "RuntimeOctVariant"},
      {"RuntimeBinInt8", "RuntimeBinInt16", "RuntimeBin", "RuntimeBinInt64", "RuntimeBinUInt8", "RuntimeBinUInt16",
       "RuntimeBinUInt32", "RuntimeBinUInt64", "RuntimeBinSingle", "RuntimeBinDouble", "RuntimeBinVariant"}};
  static constexpr const char* radixNames[3] = {"Hex", "Oct", "Bin"};
  // All the types of one name come before the next name: of these 33 records Hex takes the first
  // 11, Oct the next and Bin the last. With radix 1 and t 9, Oct of a Double is bound to
  // RuntimeOctDouble.
  for (int radix = 0; radix < 3; ++radix)
    for (int t = 0; t < 11; ++t) b.Add(radixNames[radix], s, {P("value", radixTypes[t])}, radixEntries[radix][t]);

  static constexpr FunctionRow textRows[] = {
      {"Replace", s, {P("source", s), P("oldString", s), P("newString", s)}, "StringReplace"},
      {"ReplaceAll", s, {P("source", s), P("oldString", s), P("newString", s)}, "StringReplaceAll"},
      {"ReplaceB", s, {P("source", s), P("oldString", s), P("newString", s)}, "StringReplaceB"},
      {"ReplaceAllB", s, {P("source", s), P("oldString", s), P("newString", s)}, "StringReplaceAllB"},
      {"Uppercase", s, {P("source", s)}, "StringUCase"},
      {"Lowercase", s, {P("source", s)}, "StringLCase"},
      {"Titlecase", s, {P("source", s)}, "StringTitleCase"},
      {"Encoding", &cls::textEncoding, {P("Str", s)}, "StringGetEncoding"},
      {"DefineEncoding", s, {P("text", s), P("encoding", &cls::textEncoding)}, "StringSetEncoding"},
      {"ConvertEncoding", s, {P("text", s), P("newEncoding", &cls::textEncoding)}, "StringConvertEncoding"},
      {"CountFields", i4, {P("source", s), P("delimiter", s)}, "StringCountFields"},
      {"CountFieldsB", i4, {P("source", s), P("delimiter", s)}, "StringCountFieldsB"},
      {"NthField", s, {P("source", s), P("delimiter", s), P("fieldNumber", i4)}, "StringNthField"},
      {"NthFieldB", s, {P("source", s), P("delimiter", s), P("fieldNumber", i4)}, "StringNthFieldB"},
  };
  // Most of these functions also get a method-call form later, which is looked up by entry name;
  // renaming an entry here means changing kExtendedEntries too.
  b.AddRows(textRows);
  // The delimiters' default, one space, is stored once the table is complete.
  static constexpr FunctionRow splitRows[] = {
      {"Split", &kStringArrayType, {P("source", s), Optional("delimiter", s)}, "StringSplit"},
      {"SplitB", &kStringArrayType, {P("source", s), Optional("delimiter", s)}, "StringSplitB"},
      {"Join", s, {P("fields", &kStringArrayType), Optional("delimiter", s)}, "StringJoin"},
      {"StrComp", i4, {P("a", s), P("b", s), P("compareMode", i4)}, "StringStrCompare"},
      {"Format", s, {P("value", f8), P("format", s)}, "StringFormat"},
      {"NewMemoryBlock", &cls::memoryBlock, {P("bytes", i4)}, "newMemoryBlock"},
      {"Volume", &cls::folderItem, {P("index", i4)}, "getVolume"},
  };
  // Until SetDelimiterDefaults runs, the optional delimiters of Split, SplitB and Join hold the
  // default 0.
  b.AddRows(splitRows);
  static constexpr NameAndEntry bitwise[] = {
      {"BitwiseAnd", "BitwiseAnd"}, {"BitwiseOr", "BitwiseOr"}, {"BitwiseXor", "BitwiseXor"}};
  // Operands and result are all the 64-bit unsigned type, so one record serves each operation and
  // there are no overloads by width.
  for (const NameAndEntry& f : bitwise) b.Add(f.name, u8, {P("value", u8), P("value2", u8)}, f.entryName);
  // Rows marked kConsoleOnly stand among the others because position follows the table order and
  // not the kind of program. ParseDate returns whether it succeeded as its Boolean and takes the
  // date by reference.
  static constexpr FunctionRow valueRows[] = {
      {"CStr", s, {P("value", &cls::variant)}, "runCStr"},
      {"CDbl", f8, {P("str", s)}, "runCDbl"},
      {"CLong", T(kTypeInt64), {P("str", s)}, "runCLong"},
      {"Trim", s, {P("source", s)}, "runTrim"},
      {"LTrim", s, {P("source", s)}, "runLTrim"},
      {"RTrim", s, {P("source", s)}, "runRTrim"},
      {"VarType", i4, {P("value", &cls::variant)}, "VarType"},
      {"IsNumeric", boolean, {P("value", &cls::variant)}, "RuntimeIsNumeric"},
      {"_NumericType", i4, {P("text", s)}, "RuntimeTypeOfNumeric"},
      {"IsNull", boolean, {P("value", &cls::variant)}, "IsNull"},
      {"ParseDate", boolean, {P("text", s), ByRef("value", &cls::date)}, "parseDate"},
      {"GetTextEncoding", &cls::textEncoding, {P("base", i4), Optional("variant", i4), Optional("format", i4)},
       "getTextEncoding"},
      {"GetInternetTextEncoding", &cls::textEncoding, {P("Str", s)}, "getInternetTextEncoding"},
      {"GetFontTextEncoding", &cls::textEncoding, {P("Str", s)}, "getFontTextEncoding"},
      {"GetTextConverter", &cls::textConverter,
       {P("inputEncoding", &cls::textEncoding), P("outputEncoding", &cls::textEncoding)}, "getTextConverter"},
      {"GuessJapaneseEncoding", &cls::textEncoding, {P("Str", s)}, "guessJapaneseEncoding"},
      {"NewVORNDatabaseOldFormat", &cls::database, {P("file", &cls::folderItem)}, "newVORNDatabase"},
      {"OpenVORNDatabaseOldFormat", &cls::database, {P("file", &cls::folderItem)}, "openVORNDatabase"},
      {"GetApplicationRegistryItem", &cls::registryItem, {}, "RuntimeGetDefaultApplicationRegistryItem"},
      {"Print", nullptr, {P("message", s)}, "RuntimeConsolePrint", kConsoleOnly},
      {"Input", s, {}, "RuntimeConsoleInput", kConsoleOnly},
      {"stdin", &cls::standardInputStream, {}, "RuntimeGetStdIn", kConsoleOnly},
      {"stdout", &cls::standardOutputStream, {}, "RuntimeGetStdOut", kConsoleOnly},
      {"stderr", &cls::standardOutputStream, {}, "RuntimeGetStdErr", kConsoleOnly},
      {"_ScriptFunction", s, {P("script", s)}, "RuntimeScriptFunction"},
      {"_StartParamScript", nullptr, {}, "RuntimeStartParamScript"},
      {"_CompleteParamScriptFunction", s, {P("script", s)}, "RuntimeCompleteParamScriptFunction"},
  };
  b.AddRows(valueRows);
  // Twelve overloads of Str, one for each type. Their order differs from that of radixTypes and
  // fixes the order of the records, so the two lists cannot share one table of types.
  static constexpr TypedEntry strForms[] = {{f8, "StringStrDouble"},
                                 {T(kTypeSingle), "StringStrSingle"},
                                 {T(kTypeInt8), "StringStrInt8"},
                                 {T(kTypeUInt8), "StringStrUInt8"},
                                 {T(kTypeInt16), "StringStrInt16"},
                                 {T(kTypeUInt16), "StringStrUInt16"},
                                 {i4, "StringStrInt32"},
                                 {T(kTypeUInt32), "StringStrUInt32"},
                                 {T(kTypeInt64), "StringStrInt64"},
                                 {u8, "StringStrUInt64"},
                                 {&cls::variant, "StringStrVariant"},
                                 {T(kTypeCurrency), "StringStrCurrency"}};
  for (const TypedEntry& f : strForms) b.Add("Str", s, {P("value", f.type)}, f.entryName);

  // InStr has its optional start before the two required strings. That order does not suit a call
  // on the string itself, so AddExtendsForms gives the method form a record of its own. Mid and
  // MidB have no optional length; each is two overloads with separate entries, ending in 2 and 3
  // for the number of parameters.
  static constexpr FunctionRow positionRows[] = {
      {"InStr", i4, {Optional("start", i4), P("source", s), P("find", s)}, "StringInStr"},
      {"InStrB", i4, {Optional("start", i4), P("source", s), P("find", s)}, "StringInStrB"},
      {"Mid", s, {P("source", s), P("start", i4)}, "StringDBCSMid2"},
      {"Mid", s, {P("source", s), P("start", i4), P("length", i4)}, "StringDBCSMid3"},
      {"MidB", s, {P("source", s), P("start", i4)}, "StringMid2"},
      {"MidB", s, {P("source", s), P("start", i4), P("length", i4)}, "StringMid3"},
  };
  b.AddRows(positionRows);
}

// Adds seven records, four with code looked up and three without.
void AddCompilerFunctions(TableBuilder& b) {
  constexpr const TypeReference* s = T(kTypeString);
  static constexpr FunctionRow compilerRows[] = {
      {"_SetProperties", nullptr, {P("Target", &cls::object), P("Values", s)}, "RuntimeMassPropertySetter"},
      {"_UnhandledException", T(kTypeBoolean), {P("error", &cls::runtimeException)}, "RuntimeUnhandledException"},
      {"_InstallInstanceEventHandler", nullptr,
       {P("target", &cls::object), P("eventName", s), P("handler", T(kTypePtr))}, "RuntimeInstallInstanceEventHandler"},
      {"_RuntimeRun", nullptr, {}, "RuntimeRun"},
  };
  b.AddRows(compilerRows);
  // These go through AddWithoutCode because a lookup by entry name is not wanted for them: their
  // code stays nil whatever the table of named entry points holds.
  b.AddWithoutCode("_RuntimeRegisterAppObject", {P("app", &cls::application)}, "RuntimeRegisterAppObject", kDesktop);
  b.AddWithoutCode("_RuntimeRegisterConsoleAppObject",
                   {P("app", &cls::consoleApplication), P("service", T(kTypeBoolean))},
                   "RuntimeRegisterConsoleAppObject", kConsoleOnly);
  b.AddWithoutCode("_InitPluginEntrypoints", {}, "_InitPluginEntrypoints", kConsole);
}

// The method-call forms, on their first argument, of the functions with these
// entry names, in this order.
const char* const kExtendedEntries[] = {
    "StringDBCSMid2",    "StringDBCSMid3",  "StringMid2",        "StringMid3",         "runTrim",
    "runLTrim",          "runRTrim",        "runCDbl",           "runCLong",           "StringReplace",
    "StringReplaceAll",  "StringReplaceB",  "StringReplaceAllB", "StringUCase",        "StringLCase",
    "StringTitleCase",   "StringGetEncoding", "StringSetEncoding", "StringConvertEncoding", "StringCountFields",
    "StringCountFieldsB", "StringNthField", "StringNthFieldB",   "StringLeft",         "StringDBCSLeft",
    "StringRight",       "StringDBCSRight", "StringLen",         "StringDBCSLen",      "StringAsc",
    "StringDBCSAsc",     "StringVal",       "StringSplit",       "StringSplitB"};

// Has to follow the functions that add the plain forms, because Find sees only records already in
// the table. It adds 36 records: 34 copies and the two written out below.
void AddExtendsForms(TableBuilder& b) {
  // A copy keeps the name, entry name, code, flags and parameters of the plain form, and only
  // extendsMode differs. For "StringDBCSMid2" this yields a second Mid with source as the value it
  // is called on.
  for (const char* entryName : kExtendedEntries) b.AddExtendsForm(b.Find(entryName));
  constexpr const TypeReference* s = T(kTypeString);
  constexpr const TypeReference* i4 = T(kTypeInteger);
  // Copying the plain record would make start the value the method is called on. Here source comes
  // first, and because the order of arguments differs, so does the entry. The write through the
  // result needs no test, as Append answers an address even when the table is full.
  b.Add("InStr", i4, {P("source", s), Optional("start", i4), P("find", s)}, "StringExtendsInStr")->extendsMode =
      kExtendsFirst;
  b.Add("InStrB", i4, {P("source", s), Optional("start", i4), P("find", s)}, "StringExtendsInStrB")->extendsMode =
      kExtendsFirst;
}

// The default delimiter of Split, SplitB and Join: their second parameter,
// shared with their method-call forms.
void SetDelimiterDefaults(TableBuilder& b) {
  // The default is created at run time, so it cannot be part of a constant row. One string serves
  // all three functions.
  stringStorage* space = string(" ").ExtractStringStorage();
  for (const char* entryName : {"StringSplit", "StringSplitB", "StringJoin"}) {
    // Finds the plain record, and through it the array that the method-call forms of Split and
    // SplitB also use. Join has no such form.
    FunctionRecord* record = b.Find(entryName);
    if (!record) continue;
    // One reference for each parameter array that keeps the pointer, not for each record: the
    // method-call form shares the array and so needs none of its own.
    stringStorage::AddReference(space);
    // Index 1 is the delimiter in all three rows. Putting another parameter before it would send
    // the default to the wrong place.
    record->parameters[1].defaultValue = reinterpret_cast<intptr_t>(space);
  }
  // Gives up this function's own reference. With all three records found, three were added and one
  // is dropped, so the string lives on for the table.
  stringStorage::RemoveReference(space);
}

}  // namespace

// Fills the table on the first call and answers the same static array on every later one, so
// pointers to its records stay valid for the life of the program.
FunctionRecord* BuildIntrinsicFunctionTable() {
  static FunctionRecord records[kIntrinsicFunctionCount];
  static bool built = false;
  if (built) return records;
  // Set before the work starts, so a call that arrives during the build gets the array as it
  // stands instead of filling it a second time.
  built = true;
  ClassTypes classes;
  TableBuilder b(records, classes);
  // The order of these five calls is the table order. They add 37, 51, 131, 7 and 36 records, 262
  // in all.
  AddDesktopAndDebugFunctions(b);
  AddFolderAndColourFunctions(b);
  AddStringAndNumberFunctions(b);
  AddCompilerFunctions(b);
  AddExtendsForms(b);
  // Catches a table that came out short, for example when a row was removed without lowering the
  // constant or a method-call form was skipped. The unfilled records at the end would be all zero,
  // with nil names.
  if (b.Count() != kIntrinsicFunctionCount)
    ReportFailedAssertion("IntrinsicFunctionTable", __LINE__, "count == kIntrinsicFunctionCount");
  // Runs last because it looks its records up by entry name; by then the method-call forms exist
  // and see the default through the shared arrays.
  SetDelimiterDefaults(b);
  return records;
}
